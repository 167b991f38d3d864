#ifndef SCRIPTINGCORE_METHODADAPTERS_H_
#define SCRIPTINGCORE_METHODADAPTERS_H_

// Adapters that turn an object pointer plus a member function into the call
// functor a JSAPIAuto method table holds: the page's argument list is
// converted to the declared parameter types, first to last, and the result
// back to a variant. One template serves every parameter count.

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <boost/function.hpp>
#include <boost/lexical_cast.hpp>

#include "ScriptingCore/script_error.h"
#include "ScriptingCore/variant.h"

namespace FB {

typedef boost::function<variant(const VariantList&)> CallMethodFunctor;

struct PropertyFunctors {
  PropertyFunctors() {}
  PropertyFunctors(const boost::function<variant()>& getter,
                   const boost::function<void(const variant&)>& setter)
      : get(getter), set(setter) {}
  boost::function<variant()> get;
  boost::function<void(const variant&)> set;
};

namespace detail {
namespace methods {

// What a parameter is given: a variant taken by constant reference is the
// list's element itself, anything else a converted copy.
template <class Param>
struct passed_argument {
  typedef typename std::decay<Param>::type type;
};
template <>
struct passed_argument<const variant&> {
  typedef const variant& type;
};

// What an optional variant parameter gets when the list is too short.
inline const variant& missing_argument() {
  static const variant none;
  return none;
}

// Parameter `index` (counting from 1) of `count`, taken from `in`. A variant
// parameter is optional; the count is checked at the last parameter, so a
// conversion failure of an earlier one is reported first.
template <class Param>
typename passed_argument<Param>::type convert_argument(const VariantList& in, std::size_t index,
                                                       std::size_t count) {
  typedef typename std::decay<Param>::type Arg;
  if (index == count && in.size() > count) {
    throw invalid_arguments("Too many arguments, expected " +
                            boost::lexical_cast<std::string>(count) + ".");
  }
  if constexpr (std::is_same<Arg, variant>::value) {
    return index <= in.size() ? in[index - 1] : missing_argument();
  } else {
    if (in.size() < index) {
      throw invalid_arguments("Error: Argument " + boost::lexical_cast<std::string>(index) +
                              "is not optional.");
    }
    try {
      return in[index - 1].template convert_cast<Arg>();
    } catch (const bad_variant_cast& e) {
      throw invalid_arguments(std::string("Invalid argument conversion from ") + e.from + " to " +
                              e.to + " at index " + boost::lexical_cast<std::string>(index));
    }
  }
}

// Calls `method` on `instance` with the converted arguments. The braced
// initialisation converts the arguments strictly left to right.
template <class R, class... Params, class C, class Method, std::size_t... I>
variant call_converted(C* instance, Method method, const VariantList& in,
                       std::index_sequence<I...>) {
  std::tuple<typename passed_argument<Params>::type...> args{
      convert_argument<Params>(in, I + 1, sizeof...(Params))...};
  (void)in;
  if constexpr (std::is_void<R>::value) {
    std::apply([&](auto&... a) { (instance->*method)(a...); }, args);
    return variant();
  } else {
    return variant(std::apply([&](auto&... a) -> R { return (instance->*method)(a...); }, args));
  }
}

// Method is the member-function pointer type, R its result type and Params
// its parameter types.
template <class Method, class C, class R, class... Params>
class method_wrapper {
 public:
  explicit method_wrapper(Method method) : method_(method) {}
  variant operator()(C* instance, const VariantList& in) const {
    return call_converted<R, Params...>(instance, method_, in,
                                        std::index_sequence_for<Params...>());
  }

 private:
  Method method_;
};

template <class C, class R>
using method_wrapper0 = method_wrapper<R (C::*)(), C, R>;
template <class C, class R, class T1>
using method_wrapper1 = method_wrapper<R (C::*)(T1), C, R, T1>;
template <class C, class R, class T1, class T2>
using method_wrapper2 = method_wrapper<R (C::*)(T1, T2), C, R, T1, T2>;
template <class C, class R, class T1, class T2, class T3, class T4>
using method_wrapper4 = method_wrapper<R (C::*)(T1, T2, T3, T4), C, R, T1, T2, T3, T4>;

template <class Wrapper, class C>
CallMethodFunctor bind_wrapper(C* instance, const Wrapper& wrapper) {
  return [instance, wrapper](const VariantList& in) { return wrapper(instance, in); };
}

}  // namespace methods
}  // namespace detail

template <class C, class R, class... Params>
CallMethodFunctor make_method(C* instance, R (C::*method)(Params...)) {
  return detail::methods::bind_wrapper(
      instance, detail::methods::method_wrapper<R (C::*)(Params...), C, R, Params...>(method));
}

template <class C, class R, class... Params>
CallMethodFunctor make_method(C* instance, R (C::*method)(Params...) const) {
  return detail::methods::bind_wrapper(
      instance,
      detail::methods::method_wrapper<R (C::*)(Params...) const, C, R, Params...>(method));
}

// What a read-only property does with a value written to it: nothing. A
// plain function, not an empty lambda, so that copying the setter copies an
// initialised pointer rather than the lambda's unset byte.
inline void ignore_write(const variant&) {}

// A read-only property: writing it is ignored.
template <class C, class R>
PropertyFunctors make_property(C* instance, R (C::*getter)() const) {
  return PropertyFunctors([instance, getter]() { return variant((instance->*getter)()); },
                          &ignore_write);
}

// A property whose setter receives the value converted to its parameter
// type; a failed conversion raises bad_variant_cast.
template <class C, class R, class T>
PropertyFunctors make_property(C* instance, R (C::*getter)() const, void (C::*setter)(T)) {
  return PropertyFunctors([instance, getter]() { return variant((instance->*getter)()); },
                          [instance, setter](const variant& value) {
                            typedef typename std::decay<T>::type Value;
                            if constexpr (std::is_same<Value, variant>::value) {
                              (instance->*setter)(value);
                            } else {
                              (instance->*setter)(value.convert_cast<Value>());
                            }
                          });
}

}  // namespace FB

#endif  // SCRIPTINGCORE_METHODADAPTERS_H_
