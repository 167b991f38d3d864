#ifndef NPAPICORE_NPAPI_ENTRY_POINTS_H_
#define NPAPICORE_NPAPI_ENTRY_POINTS_H_

// The functions the plug-in library exports, looked up by their plain names.
// X11 browsers hand over both tables in one NP_Initialize; macOS browsers call
// NP_Initialize with their table and NP_GetEntryPoints for ours, in either
// order. The pointer types are what a host uses after looking a name up.

#include "NpapiCore/npapi/basic_types.h"
#include "NpapiCore/npapi/function_tables.h"
#include "NpapiCore/npapi/platform.h"
#include "NpapiCore/npapi/variables.h"

extern "C" {

#if defined(ZVK_NPAPI_X11)

// Entries separated by ';', each "type:extensions:description"; keep both
// colons when there are no extensions.
ZVK_NP_EXPORT const char* NP_GetMIMEDescription(void);
// future is NULL; asked for the name and the description only.
ZVK_NP_EXPORT NPError NP_GetValue(void* future, NPPVariable variable, void* value);
ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs);
ZVK_NP_EXPORT NPError NP_Shutdown(void);

typedef const char* (*NP_GetMIMEDescriptionFn)(void);
typedef NPError (*NP_GetValueFn)(void* future, NPPVariable variable, void* value);
typedef NPError (*NP_InitializeFn)(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs);
typedef NPError (*NP_ShutdownFn)(void);
// Optional export; the browser keeps the text as the plug-in's version.
typedef char* (*NP_GetPluginVersionFn)(void);

#elif defined(ZVK_NPAPI_MAC)

ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs);
ZVK_NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs);
// Some hosts call this through a pointer returning void and ignore the result.
ZVK_NP_EXPORT NPError NP_Shutdown(void);

typedef NPError (*NP_InitializeFn)(NPNetscapeFuncs* browserFuncs);
typedef NPError (*NP_GetEntryPointsFn)(NPPluginFuncs* pluginFuncs);
typedef NPError (*NP_ShutdownFn)(void);
// Optional; read only when the bundle's property list has no MIME list.
typedef const char* (*NP_GetMIMEDescriptionFn)(void);

#endif

}  // extern "C"

#endif  // NPAPICORE_NPAPI_ENTRY_POINTS_H_
