#include "ScriptingCore/utf8_tools.h"

#include <cstdint>
#include <iterator>
#include <type_traits>

#include <utf8.h>

namespace FB {

std::string wstring_to_utf8(const std::wstring& src) {
  std::string out;
  out.reserve(src.size());
  for (wchar_t unit : src) {
    // Through uint32_t so that a negative 32-bit wchar_t is an invalid code
    // point rather than a sign-extended one.
    utf8::append(static_cast<uint32_t>(static_cast<std::make_unsigned<wchar_t>::type>(unit)),
                 std::back_inserter(out));
  }
  return out;
}

std::wstring utf8_to_wstring(const std::string& src) {
  std::wstring out;
  out.reserve(src.size());
  std::string::const_iterator it = src.begin();
  while (it != src.end()) {
    out.push_back(static_cast<wchar_t>(utf8::next(it, src.end())));
  }
  return out;
}

}  // namespace FB
