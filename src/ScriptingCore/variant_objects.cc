// Conversions of variants to scriptable objects, page objects, lists and
// maps.

#include <boost/pointer_cast.hpp>

#include "ScriptingCore/JSObject.h"
#include "ScriptingCore/variant.h"

namespace FB {
namespace variant_detail {
namespace conversion {
namespace {

// The object the variant refers to, as the kind Target. A page object that
// wraps one of the plug-in's own objects gives the plug-in's object when
// that is of the requested kind, so a page handing back a plug-in object
// yields the object itself, not the browser's proxy for it.
template <class Target>
boost::shared_ptr<Target> to_object(const variant& v) {
  JSAPIPtr api;
  if (v.is_of_type<JSObjectPtr>()) {
    api = v.cast<JSObjectPtr>();
  } else if (v.is_of_type<JSAPIWeakPtr>()) {
    api = v.cast<JSAPIWeakPtr>().lock();
  } else if (v.is_empty() || v.is_null()) {
    return boost::shared_ptr<Target>();
  } else {
    api = v.cast<JSAPIPtr>();
  }
  if (!api) return boost::shared_ptr<Target>();

  if (JSObjectPtr object = boost::dynamic_pointer_cast<JSObject>(api)) {
    if (boost::shared_ptr<Target> inner = boost::dynamic_pointer_cast<Target>(object->getJSAPI())) {
      return inner;
    }
  }
  if (boost::shared_ptr<Target> direct = boost::dynamic_pointer_cast<Target>(api)) return direct;
  throw bad_variant_cast(v.get_type(), typeid(Target));
}

// Reads a page object into a list or map; only values that are (or refer
// to) page objects qualify.
template <class Container>
Container read_page_object(const variant& v, void (*read)(const JSObjectPtr&, Container&)) {
  if (v.is_of_type<Container>()) return v.cast<Container>();
  if (!v.can_be_type<JSObjectPtr>()) throw bad_variant_cast(v.get_type(), typeid(JSObjectPtr));
  Container out;
  read(v.convert_cast<JSObjectPtr>(), out);
  return out;
}

}  // namespace

JSAPIPtr convert_variant(const variant& v, type_spec<JSAPIPtr>) { return to_object<JSAPI>(v); }

JSObjectPtr convert_variant(const variant& v, type_spec<JSObjectPtr>) {
  return to_object<JSObject>(v);
}

VariantList convert_variant(const variant& v, type_spec<VariantList>) {
  return read_page_object<VariantList>(v, &JSObject::GetArrayValues);
}

VariantMap convert_variant(const variant& v, type_spec<VariantMap>) {
  return read_page_object<VariantMap>(v, &JSObject::GetObjectValues);
}

}  // namespace conversion
}  // namespace variant_detail
}  // namespace FB
