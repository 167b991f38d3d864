/*
 * Checks that DomainMapper matches only http and https URLs whose host is one of its domains or a
 * subdomain of one, ignoring case and a trailing dot. It also checks that map() moves such a URL
 * onto the target server's origin, keeping path and query but dropping user info and fragment, and
 * that a mapper without a target matches nothing.
 */
#include "tools/browser/domain_mapper.h"

#include <gtest/gtest.h>

namespace zvk {
namespace browser {
namespace {

TEST(DomainMapperTest, MatchesDomainsAndSubdomainsOnly) {
  const DomainMapper mapper({"example.com", "Example.NET."}, QUrl("http://127.0.0.1:8080"));
  const struct {
    const char* url;
    bool matches;
  } cases[] = {
      {"http://example.com/", true},     {"https://www.example.com/a", true},
      {"http://a.b.example.net/", true}, {"http://EXAMPLE.com./x", true},
      {"http://badexample.com/", false}, {"http://example.com.evil.org/", false},
      {"http://example.org/", false},    {"ftp://example.com/", false},
      {"file:///example.com", false},
  };
  // Lookalike hosts such as badexample.com or example.com.evil.org must fail, so matching is by
  // whole labels from the right and not by substring.
  for (const auto& c : cases) EXPECT_EQ(c.matches, mapper.matches(QUrl(c.url))) << c.url;
}

TEST(DomainMapperTest, MapKeepsPathAndQueryAndTakesTheServersOrigin) {
  const DomainMapper mapper({"example.com"}, QUrl("http://127.0.0.1:8080"));
  EXPECT_EQ(QUrl("http://127.0.0.1:8080/a/b.html?x=1&y=%20"),
            mapper.map(QUrl("https://user:pw@www.example.com/a/b.html?x=1&y=%20#frag")));
}

TEST(DomainMapperTest, NothingMatchesWithoutATarget) {
  // An empty target URL turns off matching even for an exact listed domain.
  const DomainMapper mapper({"example.com"}, QUrl());
  EXPECT_FALSE(mapper.matches(QUrl("http://example.com/")));
}

}  // namespace
}  // namespace browser
}  // namespace zvk
