/*
 * Keeps a process-wide registry of modules, keyed by the load address of the browser image that
 * calls in. The entry point creates a module for its caller, fills the plug-in table and copies
 * the browser's table. The leave point deletes that module. The factory's hooks run whenever the
 * registry goes from empty to one module and from one module to empty. Both entry points swallow
 * every exception.
 */
#include "NpapiCore/NpapiPluginModule.h"

#include <dlfcn.h>

#include <map>
#include <string>

#include "NpapiCore/ModulePin.h"
#include "NpapiCore/OneShotHandOver.h"
#include "PluginCore/FactoryBase.h"

namespace FB {
namespace Npapi {

namespace {

// Main thread only, like every entry point.
typedef std::map<const void*, NpapiPluginModule*> ModuleMap;
ModuleMap& modules() {
  // Allocated once and never deleted, so it stays usable until exit.
  static ModuleMap* map = new ModuleMap();
  return *map;
}
int g_moduleCount = 0;

}  // namespace

const void* callerModuleKey(const void* returnAddress) {
  Dl_info info;
  // dli_fbase is the base of the image holding the return address, so every call from one library
  // gets the same key.
  if (returnAddress && dladdr(returnAddress, &info) && info.dli_fbase) return info.dli_fbase;
  // No loader answer: one key serves every caller.
  return nullptr;
}

NpapiPluginModule* NpapiPluginModule::findOrCreateModule(const void* key) {
  // Runs whenever no module is registered, so it runs again after the last one was released.
  if (g_moduleCount == 0) factoryInstance()->onFirstModuleLoaded();
  ModuleMap::iterator it = modules().find(key);
  if (it != modules().end()) return it->second;
  NpapiPluginModule* module = new NpapiPluginModule();
  modules()[key] = module;
  ++g_moduleCount;
  return module;
}

void NpapiPluginModule::enterFromBrowser(const void* key, NPNetscapeFuncs* browserFuncs,
                                         NPPluginFuncs* pluginFuncs) {
  try {
    NpapiPluginModule* module = findOrCreateModule(key);
    // Filled on every entry, even for a module that already exists.
    if (pluginFuncs) getPluginFuncs(pluginFuncs);
    if (browserFuncs) module->setNetscapeFuncs(browserFuncs);
  } catch (...) {
    // The browser takes any answer from an entry point; nothing to report.
  }
}

void NpapiPluginModule::leaveFromBrowser(const void* key) {
  try {
    releaseModule(key);
  } catch (...) {
  }
}

void NpapiPluginModule::releaseModule(const void* key) {
  ModuleMap::iterator it = modules().find(key);
  if (it != modules().end()) {
    delete it->second;
    modules().erase(it);
    --g_moduleCount;
  }
  // Runs even when the key was not registered, as long as no module remains.
  if (g_moduleCount == 0) factoryInstance()->onLastModuleReleased(pinOwnLibrary());
}

int NpapiPluginModule::moduleCount() { return g_moduleCount; }

void NpapiPluginModule::setNetscapeFuncs(const NPNetscapeFuncs* src) {
  copyBrowserFunctions(&m_npnFuncs, src);
  installOneShotHandOver(src);
}

const char* NpapiPluginModule::pluginNameText() {
  // Built on the first call and never freed, so the pointer stays valid until exit.
  static const std::string* name = new std::string(factoryInstance()->pluginName());
  return name->c_str();
}

const char* NpapiPluginModule::pluginDescriptionText() {
  static const std::string* text = new std::string(factoryInstance()->pluginDescription());
  return text->c_str();
}

}  // namespace Npapi
}  // namespace FB
