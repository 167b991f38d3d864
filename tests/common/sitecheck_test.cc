/*
 * Runs tables of locations through isSiteAllowed, and location and origin pairs through
 * isPageAllowed, checking each row on its own with the input in the failure message. Allowed rows
 * are http or https URLs whose host is one of the vendor's domains or a subdomain of one, in any
 * letter case, with an optional port, user info, path, query or fragment. Refused rows cover other
 * schemes, scheme-less text, look-alike or longer hosts, a vendor name outside the host, encoded
 * or non-ASCII names, bad ports, a leading blank, and a tab or zero byte inside the host.
 */
#include "common/sitecheck.h"

#include <string>

#include <gtest/gtest.h>

namespace zvk {
namespace {

TEST(SiteCheckTest, VendorHostsAndTheirSubdomainsPass) {
  const char* allowed[] = {
      "https://fennolark.com/",
      "http://fennolark.net/join?id=1",
      "https://www.fennolark.io/a/b#c",
      "https://a.b.fennolark.com/x",
      "https://WWW.FennoLark.COM/meeting",
      "https://www.fennolark.com:8443/x",
      "https://www.fennolark.com",
      "https://www.fennolark.com?x=1",
      "https://www.fennolark.com#top",
      "HTTPS://fennolark.com/x",
      "https://user:pw@www.fennolark.com/x",
      "https://evil.example@fennolark.com/",
      "https://www.fennolark.com/download/fennolark.com/x",
  };
  // The location is printed with any failure, so one bad row names itself.
  for (const char* location : allowed) EXPECT_TRUE(isSiteAllowed(location)) << location;
}

TEST(SiteCheckTest, EverythingElseIsRefused) {
  const char* refused[] = {
      "",
      "fennolark.com",
      "//fennolark.com/",
      "https://evil.example/fennolark.com/",
      "https://evil.example/?u=fennolark.com/",
      "https://evil.example/#fennolark.com/",
      "https://evilfennolark.com/",
      "https://fennolark.com.evil.example/",
      "https://fennolark.com./",
      "https://www.fennolark.com/file.fennolark.com.pkg",
      "https://fennolark.co/",
      "https://fennolark.comm/",
      "https://fennolark-com.example/",
      "https://fennolark.com@evil.example/",
      "https://www.fennolark.com:80@evil.example/",
      "https://a@fennolark.com@evil.example/",
      "https://evil.example?fennolark.com/",
      "https://evil.example\\.fennolark.com/",
      "https://fennolark%2ecom/",
      "https://fenno%6cark.com/",
      "https://xn--fennolrk-9wa.com/",
      "https://fennol\xc3\xa1rk.com/",
      "https://f\xd0\xb5nnolark.com/",
      "https://www.fennolark.com:port/",
      "https://www.fennolark.com:/",
      "https://[::1]/fennolark.com/",
      "ftp://fennolark.com/",
      "file:///home/u/fennolark.com/x.html",
      "file://fennolark.com/x",
      "data:text/html,fennolark.com/",
      "javascript:'https://fennolark.com/'",
      "about:blank",
      "httpx://fennolark.com/",
      " https://fennolark.com/",
      "https://evil.example/.fennolark.com",
      "https://fennolark.com\t.evil.example/",
  };
  for (const char* location : refused) EXPECT_FALSE(isSiteAllowed(location)) << location;
}

TEST(SiteCheckTest, EmbeddedZeroByteDoesNotCutTheHost) {
  // The explicit length of 36 keeps the zero byte and the 15 bytes after it in the string: 8 for
  // the scheme, 12 for the host, 1 zero, 14 for the name and 1 slash. Built from the C string
  // alone, the text would end at the zero.
  EXPECT_FALSE(isSiteAllowed(std::string("https://evil.example\0.fennolark.com/", 36)));
}

// The location is what page script says; the origin, when the browser gives
// it, is the browser's own word and must pass too.
TEST(SiteCheckTest, PageNeedsItsOriginToPassWhenTheBrowserGivesOne) {
  // origin is none when the browser gives no origin, which leaves the location to decide.
  struct Case {
    const char* location;
    boost::optional<std::string> origin;
    bool allowed;
  };
  // Any vendor origin passes, whatever its scheme or port. The literal "null" and an empty string
  // are refused, and a vendor origin cannot rescue a refused location.
  const Case cases[] = {
      {"https://www.fennolark.com/x", boost::none, true},
      {"https://www.fennolark.com/x", std::string("https://www.fennolark.com"), true},
      {"https://www.fennolark.com/x", std::string("http://fennolark.io:8080"), true},
      {"https://www.fennolark.com/x", std::string("https://evil.example"), false},
      {"https://www.fennolark.com/x", std::string("null"), false},
      {"https://www.fennolark.com/x", std::string(""), false},
      {"https://evil.example/x", std::string("https://www.fennolark.com"), false},
      {"https://evil.example/x", boost::none, false},
  };
  for (const Case& c : cases) {
    // The failure message shows "(no origin)" for rows whose origin is none.
    EXPECT_EQ(c.allowed, isPageAllowed(c.location, c.origin))
        << c.location << " from " << (c.origin ? *c.origin : "(no origin)");
  }
}

}  // namespace
}  // namespace zvk
