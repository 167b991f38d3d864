#ifndef NPAPICORE_NPAPIPLUGINMODULE_H_
#define NPAPICORE_NPAPIPLUGINMODULE_H_

// FB::Npapi::NpapiPluginModule: what the browser loads, seen from inside.
// One module per browser image that calls our entry points (the registry key
// is that image's load address). The module keeps its own copy of the
// browser's function table and offers the few browser calls that are not tied
// to an instance; every browser host forwards those calls here. The static
// NPP_ dispatchers find the instance behind an NPP and forward to it; none of
// them lets an exception reach the browser.

#include <cstdint>
#include <string>
#include <unordered_map>

#include <boost/noncopyable.hpp>

#include "NpapiCore/npapi/declarations.h"

namespace FB {
namespace Npapi {

class NpapiPluginModule : private boost::noncopyable {
 public:
  NpapiPluginModule();
  virtual ~NpapiPluginModule();

  // Registry, main thread only. The first module created runs the factory's
  // first-module hook; a release that leaves no module runs the last-module
  // hook.
  static NpapiPluginModule* findOrCreateModule(const void* key);
  static void releaseModule(const void* key);
  static int moduleCount();

  // What the exported entry points do for the image `key`; they accept any
  // table (either may be null) and never let an exception reach the browser.
  static void enterFromBrowser(const void* key, NPNetscapeFuncs* browserFuncs,
                               NPPluginFuncs* pluginFuncs);
  static void leaveFromBrowser(const void* key);

  // Copies the entries a browser of src->version offers, by the table
  // copying rule, as far as src->size reaches; NPN_PluginThreadAsyncCall
  // always becomes our own main-thread dispatcher. Entries not copied keep
  // dst's value.
  static void copyBrowserFunctions(NPNetscapeFuncs* dst, const NPNetscapeFuncs* src);

  // Fills the plug-in table with the thirteen dispatchers as far as its size
  // reaches, leaving its size, version and Java class entry as the browser
  // set them.
  static void getPluginFuncs(NPPluginFuncs* pFuncs);

  // Takes the browser's table: copies it by the rule above, and keeps the
  // browser's own asynchronous-call entry aside for the main-thread
  // hand-over.
  void setNetscapeFuncs(const NPNetscapeFuncs* src);
  const NPNetscapeFuncs& netscapeFuncs() const { return m_npnFuncs; }

  // Module-level browser calls on this module's table. An empty entry gives
  // NULL from MemAlloc, true from IdentifierIsString, 1 from
  // IntFromIdentifier, its argument from RetainObject, and nothing else.
  void* MemAlloc(uint32_t size) const;
  void MemFree(void* ptr) const;
  NPIdentifier GetStringIdentifier(const NPUTF8* name) const;
  void GetStringIdentifiers(const NPUTF8** names, int32_t nameCount,
                            NPIdentifier* identifiers) const;
  NPIdentifier GetIntIdentifier(int32_t intid) const;
  bool IdentifierIsString(NPIdentifier identifier) const;
  NPUTF8* UTF8FromIdentifier(NPIdentifier identifier) const;
  // The identifier's text copied into a std::string, the browser's buffer
  // freed with MemFree.
  std::string StringFromIdentifier(NPIdentifier identifier) const;
  // The same text: the kept one, else asked of the browser and valid only
  // until the next call. Main thread only.
  const std::string& IdentifierText(NPIdentifier identifier) const;
  // Keeps `text`, the identifier's text as IdentifierText gave it, for the
  // module's life: for the names our objects answer to, which the browser
  // asks about before every script call. Names nothing answers to are not
  // kept, so a page that asks for ever new names does not grow the module.
  // The kept text; null for an identifier the browser would not hand back
  // for its own text (none does). Main thread only.
  const std::string* KeepIdentifierText(NPIdentifier identifier, const std::string& text) const;
  // The kept text of an identifier, or null when it has none (yet); valid
  // while the module lives. Main thread only.
  const std::string* KeptIdentifierText(NPIdentifier identifier) const {
    std::unordered_map<NPIdentifier, std::string>::const_iterator kept =
        m_identifierTexts.find(identifier);
    return kept == m_identifierTexts.end() ? nullptr : &kept->second;
  }
  int32_t IntFromIdentifier(NPIdentifier identifier) const;
  void ReleaseVariantValue(NPVariant* variant) const;
  NPObject* RetainObject(NPObject* npobj) const;
  void ReleaseObject(NPObject* npobj) const;

  // The plug-in's name and description for the browser without an
  // instance; computed once per process and kept until exit.
  static const char* pluginNameText();
  static const char* pluginDescriptionText();

  // The thirteen dispatchers of the plug-in table.
  static NPError NPP_New(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
                         char** argn, char** argv, NPSavedData* saved);
  static NPError NPP_Destroy(NPP instance, NPSavedData** save);
  static NPError NPP_SetWindow(NPP instance, NPWindow* window);
  static NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                               uint16_t* stype);
  static NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
  static int32_t NPP_WriteReady(NPP instance, NPStream* stream);
  static int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                           void* buffer);
  static void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname);
  static void NPP_Print(NPP instance, NPPrint* platformPrint);
  static int16_t NPP_HandleEvent(NPP instance, void* event);
  static void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData);
  static NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value);
  static NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value);

 private:
  NPNetscapeFuncs m_npnFuncs;
  mutable std::unordered_map<NPIdentifier, std::string> m_identifierTexts;
  mutable std::string m_unkeptText;
};

// The registry key of the browser image that called into us.
const void* callerModuleKey(const void* returnAddress);

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPAPIPLUGINMODULE_H_
