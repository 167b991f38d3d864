#ifndef SCRIPTINGCORE_UTF8_TOOLS_H_
#define SCRIPTINGCORE_UTF8_TOOLS_H_

#include <string>

namespace FB {

// Each wide element is one code point. An invalid code point (a surrogate or
// a value above U+10FFFF) raises the UTF-8 library's utf8::invalid_code_point.
std::string wstring_to_utf8(const std::wstring& src);

// One wide element per code point. Malformed input raises the UTF-8 library's
// errors (utf8::invalid_utf8, utf8::not_enough_room, ...).
std::wstring utf8_to_wstring(const std::string& src);

}  // namespace FB

#endif  // SCRIPTINGCORE_UTF8_TOOLS_H_
