#include "ScriptingCore/variant.h"

#include <cstring>

namespace FB {

// Values of one type use that type's ordering; values of different types are
// ordered by the names of their types, whatever the values.
bool variant::operator<(const variant& rhs) const {
  if (get_type() == rhs.get_type()) return less_than_(storage_, rhs.storage_);
  return std::strcmp(get_type().name(), rhs.get_type().name()) < 0;
}

}  // namespace FB
