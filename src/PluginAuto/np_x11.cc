// The entry points X11 browsers look up. NP_Initialize does the work of the
// macOS pair: it takes the browser's table and fills ours.

#include <string>

#include "NpapiCore/ModulePin.h"
#include "NpapiCore/npapi/declarations.h"
#include "NpapiCore/NpapiPluginModule.h"
#include "PluginCore/FactoryBase.h"
#include "PluginCore/MimeDescription.h"

#if defined(ZVK_NPAPI_X11)

using FB::Npapi::callerModuleKey;
using FB::Npapi::NpapiPluginModule;

namespace {

// X11 browsers know a plug-in by the name and description this export
// gives. The module's own answer for the empty MIME type is empty, and at
// least one engine takes any two plug-ins with equal descriptions for the
// same one, keeping either at random: so here it is the first description in
// the MIME description, or the name when there is none.
NPError describePlugin(void* value) {
  try {
    static const std::string* text = [] {
      std::string description = FB::firstDescription(FB::pluginMimeDescription());
      return new std::string(description.empty() ? NpapiPluginModule::pluginNameText()
                                                 : description);
    }();
    *static_cast<const char**>(value) = text->c_str();
    return NPERR_NO_ERROR;
  } catch (...) {
    return NPERR_GENERIC_ERROR;
  }
}

}  // namespace

extern "C" {

ZVK_NP_EXPORT const char* NP_GetMIMEDescription(void) {
  try {
    static const std::string* text =
        new std::string(FB::mimeDescriptionWithBareTypes(FB::pluginMimeDescription()));
    return text->c_str();
  } catch (...) {
    return "";
  }
}

ZVK_NP_EXPORT NPError NP_GetValue(void* /*future*/, NPPVariable variable, void* value) {
  if (variable == NPPVpluginDescriptionString && value) return describePlugin(value);
  return NpapiPluginModule::NPP_GetValue(nullptr, variable, value);
}

ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) {
  FB::Npapi::pinOwnLibrary();
  NpapiPluginModule::enterFromBrowser(callerModuleKey(__builtin_return_address(0)), browserFuncs,
                                      pluginFuncs);
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Shutdown(void) {
  NpapiPluginModule::leaveFromBrowser(callerModuleKey(__builtin_return_address(0)));
  return NPERR_NO_ERROR;
}

}  // extern "C"

#endif  // ZVK_NPAPI_X11
