// Narrow and wide strings from pages through the variant's conversions. Bad
// UTF-8 or bad code points raise errors instead of crashing, and whatever
// converts one way converts back to exactly what it came from.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "ScriptingCore/utf8_tools.h"
#include "ScriptingCore/variant.h"

namespace {

// A conversion that may fail; failures are fine, crashes and undefined
// behaviour are not.
template <class T>
void tryConvert(const FB::variant& value) {
  try {
    value.convert_cast<T>();
  } catch (const std::exception&) {
  }
}

// Every conversion a method adapter may ask of a page string.
void convertToEverything(const FB::variant& value) {
  tryConvert<bool>(value);
  tryConvert<char>(value);
  tryConvert<unsigned char>(value);
  tryConvert<short>(value);
  tryConvert<int>(value);
  tryConvert<unsigned int>(value);
  tryConvert<long long>(value);
  tryConvert<unsigned long long>(value);
  tryConvert<float>(value);
  tryConvert<double>(value);
}

void checkNarrow(const std::string& narrow) {
  const FB::variant value(narrow);
  convertToEverything(value);
  std::wstring wide;
  try {
    wide = value.convert_cast<std::wstring>();
  } catch (const std::exception&) {
    return;  // not UTF-8
  }
  if (FB::wstring_to_utf8(wide) != narrow) std::abort();
}

void checkWide(const std::wstring& wide) {
  const FB::variant value(wide);
  convertToEverything(value);
  std::string narrow;
  try {
    narrow = value.convert_cast<std::string>();
  } catch (const std::exception&) {
    return;  // a surrogate or a value beyond the last code point
  }
  if (FB::utf8_to_wstring(narrow) != wide) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool asWide = input.ConsumeBool();
  if (!asWide) {
    checkNarrow(input.ConsumeRemainingBytesAsString());
    return 0;
  }
  // Small code points are the interesting ones; the top bits come rarely.
  std::wstring wide;
  while (input.remaining_bytes() > 0) {
    const bool large = input.ConsumeProbability<float>() < 0.05f;
    wide.push_back(static_cast<wchar_t>(large
                                            ? input.ConsumeIntegral<uint32_t>()
                                            : input.ConsumeIntegralInRange<uint32_t>(0, 0x11000)));
  }
  checkWide(wide);
  return 0;
}
