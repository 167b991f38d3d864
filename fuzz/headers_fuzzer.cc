// Response headers as a server sends them: any bytes parse, and every name
// and value comes back trimmed, on one line, with a non-empty line behind it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PluginCore/BrowserStreamRequest.h"

namespace {

bool isTrimmed(const std::string& text) {
  const char* const kBlanks = " \t\r\n\f\v";
  return text.empty() ||
         (text.find_first_of(kBlanks) != 0 && text.find_last_of(kBlanks) != text.size() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const FB::ResponseHeaders headers = FB::parseHeaders(text);
  for (const auto& header : headers) {
    const std::string line = header.first + ":" + header.second;
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (header.first.find(':') != std::string::npos) std::abort();
    if (!isTrimmed(header.first) || !isTrimmed(header.second)) std::abort();
  }
  return 0;
}
