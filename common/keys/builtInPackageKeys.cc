// The package keys a plug-in library was built with. Compiled once per key set
// (see CMakeLists.txt beside it), each with its own generated header.

#include "common/keys/builtInPackageKeyTexts.h"
#include "common/packageKeys.h"

namespace zvk {

PackageKeyRing builtInPackageKeys() {
  return PackageKeyRing(std::vector<std::string>{ZVK_PACKAGE_KEY_TEXTS});
}

}  // namespace zvk
