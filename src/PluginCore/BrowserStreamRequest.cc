/*
 * Builds stream requests from URL text or a URI, and parses a response's header block into name
 * and value pairs.
 */
#include "PluginCore/BrowserStreamRequest.h"

#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace FB {

BrowserStreamRequest::BrowserStreamRequest(const std::string& url, const std::string& method)
    : uri(parseUri(url)), method(method) {}

BrowserStreamRequest::BrowserStreamRequest(const URI& uri, const std::string& method)
    : uri(uri), method(method) {}

ResponseHeaders parseHeaders(const std::string& text) {
  ResponseHeaders headers;
  std::vector<std::string> lines;
  // Each \r and each \n splits on its own, so "\r\n" leaves an empty piece between them, dropped
  // below.
  boost::split(lines, text, boost::is_any_of("\r\n"));
  for (const std::string& raw : lines) {
    const std::string line = boost::trim_copy(raw);
    const size_t colon = line.find(':');
    if (line.empty() || colon == std::string::npos) continue;
    // Only the first colon splits: "Host: a:80" gives the name "Host" and the value "a:80".
    headers.insert(std::make_pair(boost::trim_copy(line.substr(0, colon)),
                                  boost::trim_copy(line.substr(colon + 1))));
  }
  return headers;
}

}  // namespace FB
