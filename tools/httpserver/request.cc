/*
 * Turns the raw text of a request head into a Request. It splits the lines, reads the request
 * line, reduces a whole-URL target to its path and host, decodes the path and query, and collects
 * the headers with a parsed Content-Length. The helpers in the unnamed namespace are the steps of
 * parseRequestHead, and the caller's Request is written only when every step succeeds.
 */
#include "tools/httpserver/request.h"

#include <boost/algorithm/string.hpp>
#include <boost/lexical_cast.hpp>
#include <vector>

namespace zvk {
namespace httpserver {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "http://host:port/path?q" -> "/path?q" and "host"; a path stays as it is.
bool originForm(const std::string& target, std::string* out, std::string* host) {
  if (boost::starts_with(target, "/")) {
    *out = target;
    return true;
  }
  const size_t scheme = target.find("://");
  // A target that is neither a path nor a URL with a scheme, such as "*" or "host:443", is
  // refused.
  if (scheme == std::string::npos) return false;
  const size_t slash = target.find('/', scheme + 3);
  *out = slash == std::string::npos ? "/" : target.substr(slash);
  std::string authority = target.substr(scheme + 3, slash - (scheme + 3));
  authority = authority.substr(authority.rfind('@') + 1);  // npos + 1 == 0
  *host = boost::to_lower_copy(authority.substr(0, authority.find(':')));
  return !host->empty();
}

bool parseQuery(const std::string& text, std::map<std::string, std::string>* query) {
  std::vector<std::string> pairs;
  boost::split(pairs, text, boost::is_any_of("&"));
  for (const std::string& pair : pairs) {
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    std::string name, value;
    // A pair without "=" becomes a name with an empty value. A later pair with the same name
    // replaces an earlier one.
    if (!percentDecode(pair.substr(0, equals), true, &name)) return false;
    if (equals != std::string::npos && !percentDecode(pair.substr(equals + 1), true, &value))
      return false;
    (*query)[name] = value;
  }
  return true;
}

bool parseHeaders(const std::vector<std::string>& lines, Request* request) {
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const size_t colon = lines[i].find(':');
    if (colon == std::string::npos) return false;
    // Names are trimmed and lower-cased so that lookups ignore case. A repeated header keeps only
    // its last value.
    const std::string name = boost::to_lower_copy(boost::trim_copy(lines[i].substr(0, colon)));
    request->headers[name] = boost::trim_copy(lines[i].substr(colon + 1));
  }
  const auto length = request->headers.find("content-length");
  if (length == request->headers.end()) return true;
  try {
    // lexical_cast refuses anything but a whole number, so "12abc" fails. A negative length fails
    // below.
    request->contentLength = boost::lexical_cast<long long>(length->second);
  } catch (const boost::bad_lexical_cast&) {
    return false;
  }
  return request->contentLength >= 0;
}

}  // namespace

bool hostInDomains(const std::string& host, const std::vector<std::string>& domains) {
  for (const std::string& domain : domains) {
    // Matching on "." + domain keeps "badexample.com" out of "example.com". Both sides are lower
    // case, since originForm lowers host and setProxyDomains lowers the domains.
    if (host == domain || boost::ends_with(host, "." + domain)) return true;
  }
  return false;
}

bool percentDecode(const std::string& text, bool plusIsSpace, std::string* out) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' && plusIsSpace) {
      result += ' ';
    } else if (text[i] != '%') {
      result += text[i];
    } else {
      // An escape needs two characters after the %, so "%4" at the end of text fails because i + 2
      // equals its size.
      if (i + 2 >= text.size()) return false;
      const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      result += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  *out = result;
  return true;
}

bool parseRequestHead(const std::string& head, Request* request) {
  std::vector<std::string> lines;
  // Each line loses a trailing CR, so bare LF line ends are accepted too. split always yields at
  // least one element, so lines[0] exists.
  boost::split(lines, head, boost::is_any_of("\n"));
  for (std::string& line : lines) boost::trim_right_if(line, boost::is_any_of("\r"));
  std::vector<std::string> words;
  boost::split(words, lines[0], boost::is_any_of(" "), boost::token_compress_on);
  if (words.size() != 3 || !boost::starts_with(words[2], "HTTP/")) return false;
  std::string target;
  Request parsed;
  if (!originForm(words[1], &target, &parsed.host)) return false;
  // The target is split on "?", and the query on "&" and "=", before decoding, so an encoded "%26"
  // or "%3F" stays inside its name or value.
  const size_t question = target.find('?');
  parsed.method = words[0];
  if (!percentDecode(target.substr(0, question), false, &parsed.path)) return false;
  if (question != std::string::npos && !parseQuery(target.substr(question + 1), &parsed.query))
    return false;
  if (!parseHeaders(lines, &parsed)) return false;
  *request = parsed;
  return true;
}

}  // namespace httpserver
}  // namespace zvk
