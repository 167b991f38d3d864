#include "PluginCore/URI.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <typeinfo>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

namespace FB {
namespace {

bool isKeptAsIs(unsigned char c) {
  if (std::isalnum(c) && c < 0x80) return true;
  switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case '_': return true;
    default: return false;
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSchemeText(const std::string& scheme) {
  for (unsigned char c : scheme) {
    if (!(std::isalnum(c) && c < 0x80)) return false;
  }
  return true;
}

// A whole decimal number from 0 to 65535. One beyond is refused as a word
// is: wrapped into 16 bits it would name another port than the browser's
// (65617 would become 81), and a site or package check could then be told
// one port while the browser connects to another.
uint16_t parsePort(const std::string& text) {
  const int32_t port = boost::lexical_cast<int32_t>(text);
  if (port < 0 || port > 65535)
    throw boost::bad_lexical_cast(typeid(std::string), typeid(uint16_t));
  return static_cast<uint16_t>(port);
}

// Takes the authority off the front of `rest` and fills user, host and port.
void parseAuthority(std::string* rest, URI* uri) {
  // The authority also ends where a query or fragment begins, so that
  // "http://h?q=1" keeps its query instead of folding it into the host name.
  const size_t end = rest->find_first_of("/\\?#");
  std::string authority = rest->substr(0, end);
  if (end == std::string::npos) {
    *rest = "/";
  } else {
    *rest =
        (*rest)[end] == '?' || (*rest)[end] == '#' ? "/" + rest->substr(end) : rest->substr(end);
  }

  const size_t at = authority.find('@');
  if (at != std::string::npos) {
    uri->userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
  }
  // The port is split off at the first ":" after the user information, when
  // there is one, so a URL with both keeps a clean host name.
  const size_t colon = authority.find(':');
  if (colon == std::string::npos) {
    uri->hostName = authority;
  } else {
    uri->hostName = authority.substr(0, colon);
    uri->port = parsePort(authority.substr(colon + 1));
  }
  boost::algorithm::to_lower(uri->hostName);
}

void parseQuery(const std::string& text, URI* uri) {
  std::vector<std::string> pieces;
  boost::algorithm::split(pieces, text, [](char c) { return c == '&'; });
  for (const std::string& piece : pieces) {
    std::vector<std::string> parts;
    boost::algorithm::split(parts, piece, [](char c) { return c == '='; });
    const std::string value = parts.size() > 1 ? percentDecode(parts[1]) : std::string();
    uri->query[percentDecode(parts[0])] = value;
  }
}

}  // namespace

std::string percentEncode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isKeptAsIs(c)) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      snprintf(escaped, sizeof(escaped), "%%%.2x", c);
      out += escaped;
    }
  }
  return out;
}

std::string percentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

URI parseUri(const std::string& text) {
  URI uri;
  std::string rest = text;
  const size_t separator = rest.find("://");
  if (separator != std::string::npos) {
    uri.scheme = boost::algorithm::to_lower_copy(rest.substr(0, separator));
    rest = rest.substr(separator + 3);
  }
  if (!isSchemeText(uri.scheme))
    throw std::runtime_error("URI: invalid characters in protocol part");
  if (uri.scheme != "file") parseAuthority(&rest, &uri);

  const size_t hash = rest.find('#');
  if (hash != std::string::npos) {
    uri.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  const size_t question = rest.find('?');
  if (question != std::string::npos) {
    parseQuery(rest.substr(question + 1), &uri);
    rest = rest.substr(0, question);
  }
  uri.path = percentDecode(rest);
  return uri;
}

std::string uriText(const URI& uri, bool with_authority) {
  std::string text;
  if (with_authority) {
    text = uri.scheme + "://";
    if (!uri.userInfo.empty()) text += uri.userInfo + "@";
    text += uri.hostName;
    if (uri.port != 0) text += ":" + std::to_string(uri.port);
  }
  text += percentEncode(uri.path);
  const char* separator = "?";
  for (const auto& entry : uri.query) {
    text += separator + percentEncode(entry.first) + "=" + percentEncode(entry.second);
    separator = "&";
  }
  if (!uri.fragment.empty()) text += "#" + uri.fragment;
  return text;
}

}  // namespace FB
