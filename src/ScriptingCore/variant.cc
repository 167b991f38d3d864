#include "ScriptingCore/variant.h"

#include <cstring>

namespace FB {

namespace {

// Holding nothing is the same as holding the empty marker, for the ordering
// too: every empty value is equivalent and takes one place among the types.
const std::type_info& orderedType(const variant& v) {
  return v.is_empty() ? typeid(variant_detail::empty) : v.get_type();
}

}  // namespace

// Values of one type use that type's ordering; values of different types are
// ordered by the names of their types, whatever the values.
bool variant::operator<(const variant& rhs) const {
  if (is_empty() && rhs.is_empty()) return false;
  if (storage_.same_type(rhs.storage_)) return storage_.less(rhs.storage_);
  return std::strcmp(orderedType(*this).name(), orderedType(rhs).name()) < 0;
}

}  // namespace FB
