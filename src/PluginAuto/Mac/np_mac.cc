// The entry points macOS browsers look up: NP_Initialize with the browser's
// table and NP_GetEntryPoints for ours, in either order.

#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/npapi/declarations.h"

using FB::Npapi::NpapiPluginModule;
using FB::Npapi::callerModuleKey;

extern "C" {

ZVK_NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
  const void* key = callerModuleKey(__builtin_return_address(0));
  try {
    NpapiPluginModule::findOrCreateModule(key);
    if (pluginFuncs) NpapiPluginModule::getPluginFuncs(pluginFuncs);
  } catch (...) {
  }
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs) {
  const void* key = callerModuleKey(__builtin_return_address(0));
  try {
    NpapiPluginModule* module = NpapiPluginModule::findOrCreateModule(key);
    if (browserFuncs) module->setNetscapeFuncs(browserFuncs);
  } catch (...) {
  }
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Shutdown(void) {
  const void* key = callerModuleKey(__builtin_return_address(0));
  try {
    NpapiPluginModule::releaseModule(key);
  } catch (...) {
  }
  return NPERR_NO_ERROR;
}

}  // extern "C"
