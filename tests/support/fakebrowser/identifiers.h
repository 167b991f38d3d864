#ifndef TESTS_SUPPORT_FAKEBROWSER_IDENTIFIERS_H_
#define TESTS_SUPPORT_FAKEBROWSER_IDENTIFIERS_H_

// Interned scripting identifiers. Like a real browser's, they live for the
// whole process: a plug-in library that stays loaded between tests may keep
// identifiers in static storage, and those must stay valid.

#include <stdint.h>

#include <string>

#include "NpapiCore/npapi/declarations.h"

namespace fakebrowser {
namespace identifiers {

NPIdentifier forString(const std::string& name);
NPIdentifier forInt(int32_t value);
// False for a pointer that no call above ever returned.
bool isKnown(NPIdentifier id);
bool isString(NPIdentifier id);
// The name of a string identifier, the empty text otherwise.
std::string name(NPIdentifier id);
// The number of an int identifier, 0 otherwise.
int32_t intValue(NPIdentifier id);
// The name of a string identifier or the decimal text of an int identifier,
// the way page script sees property keys.
std::string key(NPIdentifier id);

}  // namespace identifiers
}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_IDENTIFIERS_H_
