#ifndef SCRIPTINGCORE_VARIANT_H_
#define SCRIPTINGCORE_VARIANT_H_

// FB::variant: the one dynamically typed value of the scripting layer. It
// holds a deep copy of a value of any copyable type, reads it back exactly
// (cast) or converted (convert_cast), and orders itself against other
// variants. The conversion rules live in variant_numbers.cc (numbers, bools
// and strings) and variant_objects.cc (objects, lists and maps).

#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ScriptingCore/APITypes.h"
#include "ScriptingCore/variant_storage.h"

namespace FB {

namespace variant_detail {

// The script value undefined.
struct empty {};
// The script value null.
struct null {};

// All undefined values are equivalent, and so are all nulls.
inline bool operator<(const empty&, const empty&) { return false; }
inline bool operator<(const null&, const null&) { return false; }

// The values a page's calls carry, numbered so that a test for one of them
// is an integer comparison.
#define FB_VARIANT_TYPE_NUMBER(Type, Number) \
  template <>                                \
  struct type_number<Type> : std::integral_constant<int, Number> {}
FB_VARIANT_TYPE_NUMBER(empty, 1);
FB_VARIANT_TYPE_NUMBER(null, 2);
FB_VARIANT_TYPE_NUMBER(bool, 3);
FB_VARIANT_TYPE_NUMBER(int, 4);
FB_VARIANT_TYPE_NUMBER(double, 5);
FB_VARIANT_TYPE_NUMBER(std::string, 6);
FB_VARIANT_TYPE_NUMBER(JSObjectPtr, 7);
FB_VARIANT_TYPE_NUMBER(JSAPIPtr, 8);
FB_VARIANT_TYPE_NUMBER(JSAPIWeakPtr, 9);
FB_VARIANT_TYPE_NUMBER(VariantList, 10);
FB_VARIANT_TYPE_NUMBER(VariantMap, 11);
#undef FB_VARIANT_TYPE_NUMBER

// What a value of type T is stored as: character strings become std::string
// and std::wstring, everything else is stored as itself.
template <class T>
struct stored_type {
  typedef T type;
};
template <>
struct stored_type<const char*> {
  typedef std::string type;
};
template <>
struct stored_type<char*> {
  typedef std::string type;
};
template <std::size_t N>
struct stored_type<char[N]> {
  typedef std::string type;
};
template <>
struct stored_type<const wchar_t*> {
  typedef std::wstring type;
};
template <>
struct stored_type<wchar_t*> {
  typedef std::wstring type;
};
template <std::size_t N>
struct stored_type<wchar_t[N]> {
  typedef std::wstring type;
};

}  // namespace variant_detail

// Thrown when a variant cannot give the requested type. `from` and `to` are
// the runtime type names of the held and the requested type (void when
// nothing is held).
class bad_variant_cast : public std::bad_cast {
 public:
  bad_variant_cast(const std::type_info& src, const std::type_info& dest)
      : from(src.name()), to(dest.name()) {}
  const char* what() const noexcept override { return "bad cast"; }

  const char* from;
  const char* to;
};

class variant {
 public:
  variant() {}
  template <class T>
  variant(const T& value) {  // NOLINT: values convert to variants implicitly
    assign(value);
  }
  variant(const variant& other) = default;
  variant(variant&& other) noexcept = default;
  variant& operator=(const variant& other) = default;
  variant& operator=(variant&& other) noexcept = default;

  template <class T>
  variant& operator=(const T& value) {
    return assign(value);
  }

  template <class T>
  variant& assign(const T& value) {
    typedef typename variant_detail::stored_type<T>::type Stored;
    storage_.emplace<Stored>(value);
    return *this;
  }

  // Stores a temporary by moving it in rather than copying it (a copy of a
  // shared pointer is an atomic operation); T is a type stored as itself.
  template <class T>
  variant& assign_moved(T&& value) {
    typedef typename std::decay<T>::type Stored;
    static_assert(!std::is_lvalue_reference<T>::value, "give a temporary");
    static_assert(std::is_same<typename variant_detail::stored_type<Stored>::type, Stored>::value,
                  "only types stored as themselves can be moved in");
    storage_.emplace<Stored>(std::move(value));
    return *this;
  }

  void reset() { assign(variant_detail::empty()); }

  const std::type_info& get_type() const { return storage_.type(); }
  bool is_empty() const { return storage_.empty() || is_of_type<variant_detail::empty>(); }
  bool is_null() const { return is_of_type<variant_detail::null>(); }
  template <class T>
  bool is_of_type() const {
    return storage_.holds<T>();
  }

  // The held value when it is exactly of type T.
  template <class T>
  const T& cast() const {
    const T* held = storage_.get<T>();
    if (!held) throw bad_variant_cast(get_type(), typeid(T));
    return *held;
  }

  // The held value converted to T; bad_variant_cast when no rule applies.
  template <class T>
  T convert_cast() const;

  template <class T>
  bool can_be_type() const;

  bool operator<(const variant& rhs) const;

 private:
  variant_detail::value_storage storage_;
};

namespace variant_detail {
namespace conversion {

template <class T>
struct type_spec {};

// Types without conversion rules are read exactly.
template <class T>
T convert_variant(const variant& v, type_spec<T>) {
  return v.cast<T>();
}

bool convert_variant(const variant& v, type_spec<bool>);
char convert_variant(const variant& v, type_spec<char>);
signed char convert_variant(const variant& v, type_spec<signed char>);
unsigned char convert_variant(const variant& v, type_spec<unsigned char>);
short convert_variant(const variant& v, type_spec<short>);
unsigned short convert_variant(const variant& v, type_spec<unsigned short>);
int convert_variant(const variant& v, type_spec<int>);
unsigned int convert_variant(const variant& v, type_spec<unsigned int>);
long convert_variant(const variant& v, type_spec<long>);
unsigned long convert_variant(const variant& v, type_spec<unsigned long>);
long long convert_variant(const variant& v, type_spec<long long>);
unsigned long long convert_variant(const variant& v, type_spec<unsigned long long>);
float convert_variant(const variant& v, type_spec<float>);
double convert_variant(const variant& v, type_spec<double>);
std::string convert_variant(const variant& v, type_spec<std::string>);
std::wstring convert_variant(const variant& v, type_spec<std::wstring>);
JSAPIPtr convert_variant(const variant& v, type_spec<JSAPIPtr>);
JSObjectPtr convert_variant(const variant& v, type_spec<JSObjectPtr>);
VariantList convert_variant(const variant& v, type_spec<VariantList>);
VariantMap convert_variant(const variant& v, type_spec<VariantMap>);

}  // namespace conversion
}  // namespace variant_detail

template <class T>
T variant::convert_cast() const {
  return variant_detail::conversion::convert_variant(*this,
                                                     variant_detail::conversion::type_spec<T>());
}

template <class T>
bool variant::can_be_type() const {
  if (is_of_type<T>()) return true;
  try {
    convert_cast<T>();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace FB

#endif  // SCRIPTINGCORE_VARIANT_H_
