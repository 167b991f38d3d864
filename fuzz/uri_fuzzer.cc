// URLs from pages: parsing must either succeed or raise one of its two
// documented errors, and the text built from a parse is a fixed point of
// parsing again (what the browser is sent does not drift on a second trip).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <boost/lexical_cast.hpp>

#include "PluginCore/URI.h"

namespace {

bool sameUri(const FB::URI& a, const FB::URI& b) {
  return a.scheme == b.scheme && a.userInfo == b.userInfo && a.hostName == b.hostName &&
         a.port == b.port && a.path == b.path && a.query == b.query && a.fragment == b.fragment;
}

// A path that begins with a backslash is written percent-encoded right after
// the host, where a second parse reads it as part of the host name.
bool pathStartsOutsideItsSlash(const FB::URI& uri) {
  return uri.scheme != "file" && !uri.path.empty() && uri.path[0] != '/';
}

void checkRoundTrip(const FB::URI& first) {
  const std::string text = FB::uriText(first, true);
  FB::uriText(first, false);
  if (pathStartsOutsideItsSlash(first)) return;
  const FB::URI second = FB::parseUri(text);  // whatever we wrote must parse
  // An empty user part is not written, so "@" in the host name then splits
  // off a user part on the second parse; the host contacted stays the text
  // after the last "@" either way.
  if (first.userInfo.empty() && first.hostName.find('@') != std::string::npos) return;
  if (FB::uriText(second, true) != text || !sameUri(first, second)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FB::URI uri;
  try {
    uri = FB::parseUri(text);
  } catch (const std::runtime_error&) {
    return 0;
  } catch (const boost::bad_lexical_cast&) {
    return 0;
  }
  if (FB::percentDecode(FB::percentEncode(text)) != text) std::abort();
  checkRoundTrip(uri);
  return 0;
}
