/*
 * Implements the base per-instance NPAPI object that turns browser calls into calls on the plug-in
 * core. The constructor hands the browser host to the core and copies the name and description.
 * initialize then passes the page's parameters to the core and marks it ready. GetValue answers
 * the browser's queries; on the first request for the scriptable object it wraps the core's root
 * object once into m_obj, which the destructor releases. Window and event calls do nothing here.
 */
#include "NpapiCore/NpapiPlugin.h"

#include <stdexcept>

#include "NpapiCore/NpapiBrowserHost.h"
#include "ScriptingCore/JSAPI.h"

namespace FB {
namespace Npapi {

// Name and description are copied into members so that GetValue can hand out c_str() pointers that
// stay valid while the instance lives.
NpapiPlugin::NpapiPlugin(const NpapiBrowserHostPtr& host, const std::string& mimetype)
    : BrowserPlugin(mimetype),
      m_obj(nullptr),
      m_npHost(host),
      m_retainReturnedNPObject(true),
      m_isReady(false),
      m_mimetype(mimetype),
      m_pluginName(factoryInstance()->pluginName(mimetype)),
      m_pluginDesc(factoryInstance()->pluginDescription(mimetype)) {
  // Every call of the instance goes to the core: without one there is no
  // instance, and NPP_New tells the browser so.
  if (!pluginMain) throw std::runtime_error("No plug-in core for \"" + mimetype + "\"");
  pluginMain->setBrowserHost(host);
}

NpapiPlugin::~NpapiPlugin() {
  // m_obj holds the reference WrapJSAPI gave; references handed to the browser are its own to
  // release.
  if (m_obj) m_npHost->ReleaseObject(m_obj);
}

void NpapiPlugin::initialize(NPMIMEType /*pluginType*/, int16_t argc, char* argn[], char* argv[]) {
  VariantMap params;
  for (int16_t i = 0; i < argc; ++i) {
    // Pairs with a null name or value are skipped, and a repeated name keeps its last value.
    if (argn[i] && argv[i]) params[argn[i]] = variant(std::string(argv[i]));
  }
  pluginMain->setParams(params);
  pluginMain->wantsWindowless();
  markReady();
}

bool NpapiPlugin::markReady() {
  // True only on the call that makes the core ready; if setReady fails, a later call tries again.
  if (m_isReady) return false;
  m_isReady = pluginMain->setReady();
  return m_isReady;
}

void NpapiPlugin::tearDown() {
  pluginMain->ClearWindow();
  pluginMain->onShutdown();
}

NPError NpapiPlugin::SetWindow(NPWindow* /*window*/) { return NPERR_NO_ERROR; }

int16_t NpapiPlugin::HandleEvent(void* /*event*/) { return 0; }

NPObject* NpapiPlugin::getScriptableObject() {
  if (!m_obj) {
    JSAPIPtr api = pluginMain->rootScriptableObject();
    if (!api) return nullptr;
    // The wrapper gets only a weak pointer, so it does not keep the core's object alive.
    m_obj = m_npHost->WrapJSAPI(JSAPIWeakPtr(api), false);
    if (!m_obj) return nullptr;
  }
  // Each answer adds a reference for the browser, while m_obj keeps the one from WrapJSAPI.
  if (m_retainReturnedNPObject) m_npHost->RetainObject(m_obj);
  return m_obj;
}

NPError NpapiPlugin::GetValue(NPPVariable variable, void* value) {
  switch (variable) {
    case NPPVpluginScriptableNPObject: {
      NPObject* obj = getScriptableObject();
      // On failure *value is left untouched.
      if (!obj) return NPERR_GENERIC_ERROR;
      *static_cast<NPObject**>(value) = obj;
      return NPERR_NO_ERROR;
    }
    case NPPVpluginNameString:
      *static_cast<const char**>(value) = m_pluginName.c_str();
      return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
      *static_cast<const char**>(value) = m_pluginDesc.c_str();
      return NPERR_NO_ERROR;
    default: return NPERR_GENERIC_ERROR;
  }
}

}  // namespace Npapi
}  // namespace FB
