/*
 * Wraps one dlopen handle. open first closes any library already held, then loads the new one and
 * resolves the four entry points by name. NP_Initialize and NP_Shutdown are required, while the
 * other two stay NULL when absent. close releases the handle and clears every pointer, so no stale
 * function pointer is left after a failed open, an explicit close or destruction.
 */
#include "support/fakebrowser/plugin_library.h"

#include <dlfcn.h>

namespace fakebrowser {

PluginLibrary::PluginLibrary()
    : getMIMEDescription(NULL), getValue(NULL), initialize(NULL), shutdown(NULL), handle_(NULL) {}

PluginLibrary::~PluginLibrary() { close(); }

bool PluginLibrary::open(const std::string& path) {
  close();
  // Browsers open plug-ins with lazy binding and local symbols.
  handle_ = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle_) {
    // dlerror may return NULL, so a fixed message stands in for it and error() is never left empty
    // on failure.
    const char* why = dlerror();
    error_ = why ? why : "dlopen failed";
    return false;
  }
  getMIMEDescription = reinterpret_cast<NP_GetMIMEDescriptionFn>(symbol("NP_GetMIMEDescription"));
  getValue = reinterpret_cast<NP_GetValueFn>(symbol("NP_GetValue"));
  initialize = reinterpret_cast<NP_InitializeFn>(symbol("NP_Initialize"));
  shutdown = reinterpret_cast<NP_ShutdownFn>(symbol("NP_Shutdown"));
  if (!initialize || !shutdown) {
    error_ = path + " does not export NP_Initialize and NP_Shutdown";
    close();
    return false;
  }
  error_.clear();
  return true;
}

void PluginLibrary::close() {
  if (handle_) dlclose(handle_);
  handle_ = NULL;
  getMIMEDescription = NULL;
  getValue = NULL;
  initialize = NULL;
  shutdown = NULL;
}

void* PluginLibrary::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : NULL;
}

}  // namespace fakebrowser
