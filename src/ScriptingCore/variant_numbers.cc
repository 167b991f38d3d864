// Conversions of variants to numbers, bools and strings.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <sstream>

#include <boost/numeric/conversion/cast.hpp>

#include "ScriptingCore/utf8_tools.h"
#include "ScriptingCore/variant.h"

namespace FB {
namespace variant_detail {
namespace conversion {
namespace {

template <class T, class Source>
bool try_number(const variant& v, T& out) {
  if (!v.is_of_type<Source>()) return false;
  const Source& value = v.cast<Source>();
  if constexpr (std::is_floating_point<Source>::value && std::is_integral<T>::value) {
    // NaN passes every range test but has no integer value.
    if (std::isnan(value)) throw boost::numeric::bad_numeric_cast();
  }
  out = boost::numeric_cast<T>(value);
  return true;
}

// Every built-in arithmetic type except bool, converted with range checks.
// The types are disjoint, so the order only matters for speed: the target
// itself and the types the browser produces come first.
template <class T>
bool try_any_number(const variant& v, T& out) {
  return try_number<T, T>(v, out) || try_number<T, double>(v, out) || try_number<T, int>(v, out) ||
         try_number<T, char>(v, out) || try_number<T, signed char>(v, out) ||
         try_number<T, unsigned char>(v, out) || try_number<T, short>(v, out) ||
         try_number<T, unsigned short>(v, out) || try_number<T, unsigned int>(v, out) ||
         try_number<T, long>(v, out) || try_number<T, unsigned long>(v, out) ||
         try_number<T, long long>(v, out) || try_number<T, unsigned long long>(v, out) ||
         try_number<T, float>(v, out);
}

bool starts_with_minus(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  return *text == '-';
}

// Reads a number the way a standard input stream does: leading white space
// skipped, an optional sign, and reading stops at the first character that
// cannot continue the number; no digits or an overflow fail. For integers
// strtoll/strtoull read exactly that grammar in base 10, several times faster
// than a stream. Integers are read wide and range-checked, so an unsigned
// target does not wrap a negative text around and a char target reads
// digits, not a letter.
template <class T>
bool parse_number(const std::string& text, T& out) {
  if constexpr (std::is_floating_point<T>::value) {
    std::istringstream in(text);
    in >> out;
    return !in.fail();
  } else {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_signed<T>::value) {
      long long wide = std::strtoll(begin, &end, 10);
      if (end == begin || errno == ERANGE) return false;
      out = boost::numeric_cast<T>(wide);
    } else {
      if (starts_with_minus(begin)) return false;
      unsigned long long wide = std::strtoull(begin, &end, 10);
      if (end == begin || errno == ERANGE) return false;
      out = boost::numeric_cast<T>(wide);
    }
    return true;
  }
}

template <class T>
T to_number(const variant& v) {
  try {
    T out;
    // Page texts are common arguments; test for them first.
    if (v.is_of_type<std::string>()) {
      if (parse_number(v.cast<std::string>(), out)) return out;
    } else if (try_any_number(v, out)) {
      return out;
    } else if (v.is_of_type<bool>()) {
      return v.cast<bool>() ? 1 : 0;
    } else if (v.is_of_type<std::wstring>()) {
      if (parse_number(wstring_to_utf8(v.cast<std::wstring>()), out)) return out;
    }
  } catch (const boost::numeric::bad_numeric_cast&) {
    // Reported below like every other failure.
  }
  throw bad_variant_cast(v.get_type(), typeid(T));
}

template <class Char>
std::basic_string<Char> lower_case(std::basic_string<Char> text) {
  for (Char& c : text) {
    if constexpr (sizeof(Char) == 1) {
      c = static_cast<Char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      c = static_cast<Char>(std::towlower(static_cast<std::wint_t>(c)));
    }
  }
  return text;
}

// The words that mean true, tested in this order.
template <class Char>
bool is_true_word(const std::basic_string<Char>& text) {
  static const char* const kWords[] = {"y", "1", "yes", "true", "t"};
  std::basic_string<Char> lower = lower_case(text);
  for (const char* word : kWords) {
    if (lower == std::basic_string<Char>(word, word + std::char_traits<char>::length(word))) {
      return true;
    }
  }
  return false;
}

template <class T>
bool try_format(const variant& v, std::string& out) {
  if (!v.is_of_type<T>()) return false;
  std::ostringstream stream;
  stream << v.cast<T>();
  if (stream.fail()) throw bad_variant_cast(v.get_type(), typeid(std::string));
  out = stream.str();
  return true;
}

template <class T>
bool try_character(const variant& v, std::string& out) {
  if (!v.is_of_type<T>()) return false;
  out.assign(1, static_cast<char>(v.cast<T>()));
  return true;
}

}  // namespace

bool convert_variant(const variant& v, type_spec<bool>) {
  if (v.is_of_type<bool>()) return v.cast<bool>();
  if (v.is_of_type<std::string>()) return is_true_word(v.cast<std::string>());
  if (v.is_of_type<std::wstring>()) return is_true_word(v.cast<std::wstring>());
  return to_number<long>(v) != 0;
}

char convert_variant(const variant& v, type_spec<char>) { return to_number<char>(v); }
signed char convert_variant(const variant& v, type_spec<signed char>) {
  return to_number<signed char>(v);
}
unsigned char convert_variant(const variant& v, type_spec<unsigned char>) {
  return to_number<unsigned char>(v);
}
short convert_variant(const variant& v, type_spec<short>) { return to_number<short>(v); }
unsigned short convert_variant(const variant& v, type_spec<unsigned short>) {
  return to_number<unsigned short>(v);
}
int convert_variant(const variant& v, type_spec<int>) { return to_number<int>(v); }
unsigned int convert_variant(const variant& v, type_spec<unsigned int>) {
  return to_number<unsigned int>(v);
}
long convert_variant(const variant& v, type_spec<long>) { return to_number<long>(v); }
unsigned long convert_variant(const variant& v, type_spec<unsigned long>) {
  return to_number<unsigned long>(v);
}
long long convert_variant(const variant& v, type_spec<long long>) {
  return to_number<long long>(v);
}
unsigned long long convert_variant(const variant& v, type_spec<unsigned long long>) {
  return to_number<unsigned long long>(v);
}
float convert_variant(const variant& v, type_spec<float>) { return to_number<float>(v); }
double convert_variant(const variant& v, type_spec<double>) { return to_number<double>(v); }

std::string convert_variant(const variant& v, type_spec<std::string>) {
  std::string out;
  if (v.is_of_type<std::string>()) return v.cast<std::string>();
  if (v.is_of_type<bool>()) return v.cast<bool>() ? "true" : "false";
  if (v.is_of_type<std::wstring>()) return wstring_to_utf8(v.cast<std::wstring>());
  if (try_character<char>(v, out) || try_character<signed char>(v, out) ||
      try_character<unsigned char>(v, out) || try_format<double>(v, out) ||
      try_format<float>(v, out) || try_format<int>(v, out) || try_format<unsigned int>(v, out) ||
      try_format<long>(v, out) || try_format<unsigned long>(v, out) || try_format<short>(v, out) ||
      try_format<unsigned short>(v, out) || try_format<long long>(v, out) ||
      try_format<unsigned long long>(v, out)) {
    return out;
  }
  throw bad_variant_cast(v.get_type(), typeid(std::string));
}

std::wstring convert_variant(const variant& v, type_spec<std::wstring>) {
  if (v.is_of_type<std::wstring>()) return v.cast<std::wstring>();
  std::string narrow;
  try {
    narrow = v.convert_cast<std::string>();
  } catch (const bad_variant_cast&) {
    throw bad_variant_cast(v.get_type(), typeid(std::wstring));
  }
  return utf8_to_wstring(narrow);
}

}  // namespace conversion
}  // namespace variant_detail
}  // namespace FB
