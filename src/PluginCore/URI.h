#ifndef PLUGINCORE_URI_H_
#define PLUGINCORE_URI_H_

#include <cstdint>
#include <map>
#include <string>

namespace FB {

// A URL taken apart. What the browser is asked for is always a URL after one
// parseUri and one uriText, which normalises it: scheme and host lower-cased,
// the path re-encoded, the query sorted by key with one value per key.
struct URI {
  std::string scheme;                        // lower case; empty when the text had no "://"
  std::string userInfo;                      // the text before "@" in the authority, as given
  std::string hostName;                      // lower case
  uint16_t port = 0;                         // 0 = none
  std::string path;                          // percent-decoded
  std::map<std::string, std::string> query;  // percent-decoded keys and values
  std::string fragment;                      // the text after "#", as given
};

// Throws std::runtime_error "URI: invalid characters in protocol part" for a
// scheme that is not all letters and digits, and boost::bad_lexical_cast for a
// port that is not a whole number.
URI parseUri(const std::string& text);

std::string uriText(const URI& uri, bool with_authority);

// Letters, digits and ! $ ' ( ) * + , - . / _ stay; every other byte becomes
// "%" and two lower-case hexadecimal digits.
std::string percentEncode(const std::string& text);
// "%" with two hexadecimal digits becomes that byte; anything else is copied.
std::string percentDecode(const std::string& text);

}  // namespace FB

#endif  // PLUGINCORE_URI_H_
