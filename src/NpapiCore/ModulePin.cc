#include "NpapiCore/ModulePin.h"

#include <dlfcn.h>

namespace FB {
namespace Npapi {

bool pinOwnLibrary() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&pinOwnLibrary), &info) || !info.dli_fname) return false;
  // Opening what is already loaded once more with RTLD_NODELETE marks it
  // never to be unloaded; the handle itself is not needed.
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace Npapi
}  // namespace FB
