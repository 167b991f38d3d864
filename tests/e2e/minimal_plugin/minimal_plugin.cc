// The least a plug-in can do to answer a page's echo(x): a windowless
// plug-in on nothing but our interface declarations, with one method and no
// properties. The bench page measures the framework's calls against it.

#include <stdlib.h>
#include <string.h>

#include "NpapiCore/npapi/declarations.h"

namespace {

// The colon-separated fields are MIME type, extension list (empty here) and description.
const char kMimeDescription[] = "application/x-zvk-minimal::Minimal plug-in for benchmarks";
const char kName[] = "zvk minimal plug-in";
const char kDescription[] = "Answers echo(x) and nothing else (benchmarks only).";

// Set in NP_Initialize and cleared in NP_Shutdown. echoId is interned there once, so hasMethod and
// invoke can compare identifiers by value.
NPNetscapeFuncs* browser = nullptr;
NPIdentifier echoId = nullptr;

// The page owns what it passed in; the result is a copy the browser owns.
void copyVariant(const NPVariant& from, NPVariant* to) {
  // A string is copied into memalloc storage with a terminating NUL, so the browser can free the
  // result without touching the page's buffer. For "abc", UTF8Length is 3 and 4 bytes are
  // allocated. An object gets its own reference for the result. Other types hold no storage and
  // are copied as they are.
  if (NPVariantIsString(from)) {
    const NPString& text = NPVariantToString(from);
    char* storage = static_cast<char*>(browser->memalloc(text.UTF8Length + 1));
    memcpy(storage, text.UTF8Characters, text.UTF8Length);
    storage[text.UTF8Length] = '\0';
    NPVariantSetString(to, storage, text.UTF8Length);
  } else if (NPVariantIsObject(from)) {
    NPVariantSetObject(to, browser->retainobject(NPVariantToObject(from)));
  } else {
    *to = from;
  }
}

// The object has no fields beyond the NPObject header. calloc zeroes it, and free in deallocate
// matches that allocation.
NPObject* allocate(NPP, NPClass*) { return static_cast<NPObject*>(calloc(1, sizeof(NPObject))); }
void deallocate(NPObject* object) { free(object); }
bool hasMethod(NPObject*, NPIdentifier name) { return name == echoId; }

bool invoke(NPObject*, NPIdentifier name, const NPVariant* args, uint32_t count,
            NPVariant* result) {
  // Any other name, or any count but exactly one argument, reports failure to the browser.
  if (name != echoId || count != 1) return false;
  copyVariant(args[0], result);
  return true;
}

bool hasProperty(NPObject*, NPIdentifier) { return false; }
bool getProperty(NPObject*, NPIdentifier, NPVariant*) { return false; }

// No invalidate is given because the object keeps no pointer to its instance.
NPClass gClass = {NP_CLASS_STRUCT_VERSION,
                  allocate,
                  deallocate,
                  nullptr,  // invalidate
                  hasMethod,
                  invoke,
                  nullptr,  // invokeDefault
                  hasProperty,
                  getProperty,
                  nullptr,   // setProperty
                  nullptr,   // removeProperty
                  nullptr,   // enumerate
                  nullptr};  // construct

NPError newInstance(NPMIMEType, NPP npp, uint16_t, int16_t, char**, char**, NPSavedData*) {
  // pdata stays null until the page first asks for the scriptable object.
  npp->pdata = nullptr;
  // The null value pointer itself is the flag that asks for windowless mode. The result is not
  // checked.
  browser->setvalue(npp, NPPVpluginWindowBool, nullptr);
  return NPERR_NO_ERROR;
}

NPError destroyInstance(NPP npp, NPSavedData**) {
  // Drops the one reference kept in pdata since getValue created the object. The page may still
  // hold references of its own.
  if (npp->pdata) browser->releaseobject(static_cast<NPObject*>(npp->pdata));
  npp->pdata = nullptr;
  return NPERR_NO_ERROR;
}

NPError setWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
int16_t handleEvent(NPP, void*) { return 0; }

NPError getValue(NPP npp, NPPVariable variable, void* value) {
  switch (variable) {
    case NPPVpluginNameString: *static_cast<const char**>(value) = kName; return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
      *static_cast<const char**>(value) = kDescription;
      return NPERR_NO_ERROR;
    case NPPVpluginNeedsXEmbed: *static_cast<NPBool*>(value) = false; return NPERR_NO_ERROR;
    case NPPVpluginScriptableNPObject:
      // NP_GetValue passes a null npp, so there only the name, description and XEmbed queries can
      // succeed.
      if (!npp) return NPERR_INVALID_INSTANCE_ERROR;
      // The object is created once per instance and kept in pdata. Each request hands back an
      // extra retained reference that the caller owns.
      if (!npp->pdata) npp->pdata = browser->createobject(npp, &gClass);
      *static_cast<NPObject**>(value) = browser->retainobject(static_cast<NPObject*>(npp->pdata));
      return NPERR_NO_ERROR;
    default: return NPERR_GENERIC_ERROR;
  }
}

}  // namespace

extern "C" {

ZVK_NP_EXPORT const char* NP_GetMIMEDescription(void) { return kMimeDescription; }

ZVK_NP_EXPORT NPError NP_GetValue(void*, NPPVariable variable, void* value) {
  return getValue(nullptr, variable, value);
}

ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) {
  // The high byte of version is the major version. The browser's table must also reach
  // setexception.
  if (!browserFuncs || (browserFuncs->version >> 8) != NP_VERSION_MAJOR ||
      !NP_TABLE_COVERS(browserFuncs, setexception)) {
    return NPERR_INCOMPATIBLE_VERSION_ERROR;
  }
  // The plug-in table must be long enough to take getvalue, the last entry written below.
  if (!pluginFuncs || !NP_TABLE_COVERS(pluginFuncs, getvalue)) return NPERR_INVALID_FUNCTABLE_ERROR;
  browser = browserFuncs;
  echoId = browser->getstringidentifier("echo");
  pluginFuncs->newp = newInstance;
  pluginFuncs->destroy = destroyInstance;
  pluginFuncs->setwindow = setWindow;
  pluginFuncs->event = handleEvent;
  pluginFuncs->getvalue = getValue;
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Shutdown(void) {
  // After this, nothing may call into the browser until NP_Initialize runs again.
  browser = nullptr;
  return NPERR_NO_ERROR;
}

}  // extern "C"
