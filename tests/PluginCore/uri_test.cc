#include "PluginCore/URI.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/lexical_cast.hpp>

namespace FB {
namespace {

TEST(PercentCodingTest, EncodeKeepsOnlyTheSafeSet) {
  EXPECT_EQ("azAZ09!$'()*+,-./_", percentEncode("azAZ09!$'()*+,-./_"));
  EXPECT_EQ("a%20b%7e%3f%26%3d%23%25%3a%40", percentEncode("a b~?&=#%:@"));
  EXPECT_EQ("%c3%a9%00%ff", percentEncode(std::string("\xc3\xa9\0\xff", 4)));
}

TEST(PercentCodingTest, DecodeTakesOnlyTwoHexDigits) {
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"a%20b", "a b"},   {"%2F%2f", "//"}, {"%", "%"},     {"%4", "%4"},
      {"%zz%41", "%zzA"}, {"100%", "100%"}, {"%%41", "%A"}, {"%00x", std::string("\0x", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, percentDecode(c.in)) << c.in;
}

TEST(UriTest, FullUrlIsNormalised) {
  URI uri = parseUri("HTTPS://WWW.Fennolark.COM:8443/get/my%20file.pkg?z=a%2Fb&b=2#Top");
  EXPECT_EQ("https", uri.scheme);
  EXPECT_EQ("www.fennolark.com", uri.hostName);
  EXPECT_EQ(8443, uri.port);
  EXPECT_EQ("/get/my file.pkg", uri.path);
  EXPECT_EQ("a/b", uri.query["z"]);
  EXPECT_EQ("Top", uri.fragment);
  EXPECT_EQ("https://www.fennolark.com:8443/get/my%20file.pkg?b=2&z=a/b#Top", uriText(uri, true));
  EXPECT_EQ("/get/my%20file.pkg?b=2&z=a/b#Top", uriText(uri, false));
}

// Parse, then print with authority.
TEST(UriTest, RoundTripTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"http://h/p?flag", "http://h/p?flag="},
      {"http://h/p?b=1&", "http://h/p?=&b=1"},
      {"http://h/p?a=1&a=2", "http://h/p?a=2"},
      {"http://h/p?a=1=2", "http://h/p?a=1"},
      {"http://h/p?k%20y=v w&%7e=%2f", "http://h/p?k%20y=v%20w&%7e=/"},
      {"www.example.org/x", "://www.example.org/x"},
      {"http://h", "http://h/"},
      {"http://h?q=1", "http://h/?q=1"},
      {"http://h:8080#top", "http://h:8080/#top"},
      {"http://h\\p", "http://h%5cp"},
      {"http://h/~user/", "http://h/%7euser/"},
      {"file:///tmp/a/b.txt", "file:///tmp/a/b.txt"},
      {"FILE://C:/x y", "file://C%3a/x%20y"},
      {"http://h:0/", "http://h/"},
      {"http://h:+80/", "http://h:80/"},
      {"http://h:65535/", "http://h:65535/"},
      {"http://ann:pw@H:81/", "http://ann:pw@h:81/"},
      {"http://a@b@c/", "http://a@b@c/"},
      {"http://h/p#f?g#h", "http://h/p#f?g#h"},
      {"abc123://h/", "abc123://h/"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, uriText(parseUri(c.in), true)) << c.in;
}

TEST(UriTest, UserInfoAndPortAreBothSplitOff) {
  URI uri = parseUri("http://ann:secret@Host.example:8080/p");
  EXPECT_EQ("ann:secret", uri.userInfo);
  EXPECT_EQ("host.example", uri.hostName);
  EXPECT_EQ(8080, uri.port);
}

TEST(UriTest, BadInputRaisesTheNamedErrors) {
  for (const char* bad_scheme : {"ht_tp://h/", "ht-tp://h/", "h t://x/", "\xc3\xa9://h/"}) {
    try {
      parseUri(bad_scheme);
      ADD_FAILURE() << bad_scheme;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("URI: invalid characters in protocol part", e.what());
    }
  }
  for (const char* bad_port :
       {"http://h:/", "http://h:80a/", "http://h:4294967296/", "http://h: 80/",
        // Out of a port's range: refused rather than wrapped into another port.
        "http://h:65536/", "http://h:65617/", "http://h:-1/", "http://h:-65455/"}) {
    try {
      parseUri(bad_port);
      ADD_FAILURE() << bad_port;
    } catch (const boost::bad_lexical_cast& e) {
      EXPECT_STREQ("bad lexical cast: source type value could not be interpreted as target",
                   e.what());
    }
  }
}

}  // namespace
}  // namespace FB
