#ifndef TOOLS_HTTPSERVER_REQUEST_H_
#define TOOLS_HTTPSERVER_REQUEST_H_

#include <map>
#include <string>
#include <vector>

namespace zvk {
namespace httpserver {

struct Request {
  std::string method;
  std::string path;  // percent-decoded, always starting with '/'
  // The host of a whole-URL target (a request sent to a proxy), in lower
  // case and without port; empty for a path target.
  std::string host;
  std::map<std::string, std::string> query;    // percent-decoded
  std::map<std::string, std::string> headers;  // names in lower case
  long long contentLength = 0;
};

// Parses the request line and headers (everything before the blank line).
// The target may be a path ("/a/b?x=1") or a whole URL ("http://host/a/b"),
// as sent to a proxy. False for anything malformed.
bool parseRequestHead(const std::string& head, Request* request);

// True when host is one of the domains or a subdomain of one
// ("www.example.com" is in "example.com"; "badexample.com" is not).
bool hostInDomains(const std::string& host, const std::vector<std::string>& domains);

// "%41b+c" -> "Ab c" when plusIsSpace (query), "Ab+c" otherwise (path).
// False for a broken escape.
bool percentDecode(const std::string& text, bool plusIsSpace, std::string* out);

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_REQUEST_H_
