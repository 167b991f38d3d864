// The entry points macOS browsers look up: NP_Initialize with the browser's
// table and NP_GetEntryPoints for ours, in either order.

#include "NpapiCore/npapi/declarations.h"
#include "NpapiCore/NpapiPluginModule.h"

using FB::Npapi::callerModuleKey;
using FB::Npapi::NpapiPluginModule;

extern "C" {

ZVK_NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
  NpapiPluginModule::enterFromBrowser(callerModuleKey(__builtin_return_address(0)), nullptr,
                                      pluginFuncs);
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs) {
  NpapiPluginModule::enterFromBrowser(callerModuleKey(__builtin_return_address(0)), browserFuncs,
                                      nullptr);
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Shutdown(void) {
  NpapiPluginModule::leaveFromBrowser(callerModuleKey(__builtin_return_address(0)));
  return NPERR_NO_ERROR;
}

}  // extern "C"
