#include "NpapiCore/NpapiBrowserHost.h"

#include <string.h>

#include <algorithm>
#include <stdexcept>

#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/NPJavascriptObject.h"
#include "NpapiCore/NPObjectAPI.h"
#include "PluginCore/BrowserStreamManager.h"
#include "ScriptingCore/DOM/Window.h"

namespace FB {
namespace Npapi {

NpapiBrowserHost::NpapiBrowserHost(NpapiPluginModule* module, NPP npp)
    : BrowserHost(boost::make_shared<BrowserStreamManager>()),
      m_module(module),
      m_npp(npp),
      m_callGate(boost::make_shared<CallGate>(this)),
      m_asyncCall(nullptr),
      m_deferredWaiting(false),
      m_sweepWrappersAt(kFirstWrapperSweep) {
  memset(&m_npnFuncs, 0, sizeof(m_npnFuncs));
}

// Objects that other threads queued after shutdown are let go here, when the
// last owner drops the host on the main thread.
NpapiBrowserHost::~NpapiBrowserHost() {
  // Only a host dropped without a shutdown is still in its gate.
  if (m_callGate->host) m_callGate->host = nullptr;
  if (isMainThread()) {
    // A proxy no longer reaches this host to let its object go.
    if (m_lastProxy.use_count() == 1) ReleaseObject(m_lastProxy->getNPObject());
    for (NPObject* object : m_deferred) ReleaseObject(object);
  }
}

NpapiBrowserHostPtr NpapiBrowserHost::self() {
  return boost::static_pointer_cast<NpapiBrowserHost>(BrowserHostPtr(weak_from_this()));
}

void NpapiBrowserHost::setBrowserFuncs(const NPNetscapeFuncs* table) {
  NpapiPluginModule::copyBrowserFunctions(&m_npnFuncs, table);
  m_asyncCall = m_npnFuncs.pluginthreadasynccall;
}

// The window object is asked for at each use and never kept: a WebKit engine
// frees it when its frame clears its scripts on navigation, whatever its
// reference count, and that can come before NPP_Destroy (the engine delays
// destroying a plug-in that called into script in the same turn), so a kept
// reference would be released after it is gone.
JSObjectPtr NpapiBrowserHost::windowObject() {
  NPObject* window = NULL;
  if (m_isShutDown || GetValue(NPNVWindowNPObject, &window) != NPERR_NO_ERROR || !window) {
    throw std::runtime_error("Cannot find HTML window");
  }
  JSObjectPtr object;
  try {
    object = boost::make_shared<NPObjectAPI>(window, self());
  } catch (...) {
    ReleaseObject(window);
    throw;
  }
  ReleaseObject(window);
  return object;
}

void NpapiBrowserHost::takeBackProxy(JSObjectPtr&& proxy) {
  const NPObjectAPI* pageObject = NPObjectAPI::asProxy(proxy.get());
  if (pageObject && mayKeepProxyOf(pageObject->getNPObject())) keepProxy(std::move(proxy));
}

// Only the page's script objects, which share the window's class, live as
// long as a reference to them does, and of them not the window itself (see
// windowObject). Another instance's objects (a plug-in's own, ours exported
// through another instance) go with that instance whatever their count, and
// a new object could then take the kept one's address.
bool NpapiBrowserHost::mayKeepProxyOf(NPObject* object) {
  if (!m_windowLearned) {
    m_windowLearned = true;
    NPObject* window = NULL;
    if (GetValue(NPNVWindowNPObject, &window) == NPERR_NO_ERROR && window) {
      m_windowAddress = window;
      m_pageScriptClass = window->_class;
      ReleaseObject(window);
    }
  }
  return m_pageScriptClass && object->_class == m_pageScriptClass && object != m_windowAddress;
}

DOM::WindowPtr NpapiBrowserHost::getDOMWindow() { return DOM::Window::wrapWindow(windowObject()); }

boost::optional<std::string> NpapiBrowserHost::getDocumentOrigin() const {
  char* origin = nullptr;
  if (GetValue(NPNVdocumentOrigin, &origin) != NPERR_NO_ERROR || !origin) return boost::none;
  std::string text(origin);
  MemFree(origin);
  return text;
}

void NpapiBrowserHost::evaluateJavaScript(const std::string& script) {
  JSObjectPtr window = windowObject();
  NPVariant text;
  NPVariantSetVoid(&text);
  getNPVariant(&text, variant(script));
  NPVariant result;
  NPVariantSetVoid(&result);
  NPObject* object = boost::static_pointer_cast<NPObjectAPI>(window)->getNPObject();
  const bool ok = Evaluate(object, &text.value.stringValue, &result);
  ReleaseVariantValue(&text);
  if (!ok) throw script_error("Error executing JavaScript code");
  ReleaseVariantValue(&result);
}

void NpapiBrowserHost::shutdown() {
  m_callGate->host = nullptr;
  m_lastProxy.reset();
  memset(&m_npnFuncs, 0, sizeof(m_npnFuncs));
  m_asyncCall = nullptr;
  BrowserHost::shutdown();
}

void NpapiBrowserHost::letGo(NpapiBrowserHostPtr&& host) {
  if (!host) return;
  CallGate& gate = *host->m_callGate;
  if (gate.callsRunning > 0 && !gate.keptForCalls) {
    gate.keptForCalls = std::move(host);
    return;
  }
  host.reset();
}

bool NpapiBrowserHost::_scheduleAsyncCall(void (*func)(void*), void* data) {
  if (m_isShutDown) return false;
  NPN_PluginThreadAsyncCallFn call = m_asyncCall;
  if (!call) return false;
  call(m_npp, func, data);
  return true;
}

// Every page object passed into a call ends here on the main thread, so that
// common case takes no lock while nothing waits in the queue.
void NpapiBrowserHost::DeferredRelease(NPObject* object) {
  const bool mainThread = isMainThread();
  if (mainThread && !m_deferredWaiting) {
    ReleaseObject(object);
    return;
  }
  {
    boost::mutex::scoped_lock lock(m_deferredMutex);
    m_deferred.push_back(object);
    m_deferredWaiting = true;
  }
  if (mainThread) DoDeferredRelease();
}

void NpapiBrowserHost::DoDeferredRelease() {
  if (!isMainThread()) return;
  std::vector<NPObject*> queued;
  {
    boost::mutex::scoped_lock lock(m_deferredMutex);
    queued.swap(m_deferred);
    m_deferredWaiting = false;
  }
  for (NPObject* object : queued) ReleaseObject(object);
  forgetDeadWrappers();
}

void NpapiBrowserHost::forgetDeadWrappers() {
  for (WrapperCache::iterator it = m_cachedNPObject.begin(); it != m_cachedNPObject.end();) {
    if (it->second.expired()) {
      m_cachedNPObject.erase(it++);
    } else {
      ++it;
    }
  }
  m_sweepWrappersAt = std::max<size_t>(kFirstWrapperSweep, 2 * m_cachedNPObject.size());
}

NPObject* NpapiBrowserHost::WrapJSAPI(const JSAPIWeakPtr& api, bool autoRelease) {
  NpapiBrowserHostPtr host = self();
  JSAPIPtr target = api.lock();
  if (!target) return NPJavascriptObject::Create(host, api, false);

  // Wrappers that died are swept now and then, as the cache grows.
  if (m_cachedNPObject.size() >= m_sweepWrappersAt) forgetDeadWrappers();
  WrapperCache::iterator it = m_cachedNPObject.find(target.get());
  if (it != m_cachedNPObject.end()) {
    if (boost::shared_ptr<WrapperRef> ref = it->second.lock()) {
      return RetainObject(ref->getPtr());
    }
    m_cachedNPObject.erase(it);
  }
  NPJavascriptObject* wrapper = NPJavascriptObject::Create(host, api, autoRelease);
  if (wrapper) m_cachedNPObject[target.get()] = wrapper->getWeakReference();
  return wrapper;
}

// --- Browser calls not tied to the instance: through the module ---

void* NpapiBrowserHost::MemAlloc(uint32_t size) const { return m_module->MemAlloc(size); }
void NpapiBrowserHost::MemFree(void* ptr) const { m_module->MemFree(ptr); }

NPIdentifier NpapiBrowserHost::GetStringIdentifier(const std::string& name) const {
  return m_module->GetStringIdentifier(name.c_str());
}

NPIdentifier NpapiBrowserHost::GetIntIdentifier(int32_t value) const {
  return m_module->GetIntIdentifier(value);
}

bool NpapiBrowserHost::IdentifierIsString(NPIdentifier identifier) const {
  return m_module->IdentifierIsString(identifier);
}

std::string NpapiBrowserHost::StringFromIdentifier(NPIdentifier identifier) const {
  return m_module->StringFromIdentifier(identifier);
}

const std::string& NpapiBrowserHost::IdentifierText(NPIdentifier identifier) const {
  return m_module->IdentifierText(identifier);
}

const std::string* NpapiBrowserHost::KeepIdentifierText(NPIdentifier identifier,
                                                        const std::string& text) const {
  return m_module->KeepIdentifierText(identifier, text);
}

const std::string* NpapiBrowserHost::KeptIdentifierText(NPIdentifier identifier) const {
  return m_module->KeptIdentifierText(identifier);
}

int32_t NpapiBrowserHost::IntFromIdentifier(NPIdentifier identifier) const {
  return m_module->IntFromIdentifier(identifier);
}

void NpapiBrowserHost::ReleaseVariantValue(NPVariant* value) const {
  m_module->ReleaseVariantValue(value);
}

NPObject* NpapiBrowserHost::RetainObject(NPObject* object) const {
  return m_module->RetainObject(object);
}

void NpapiBrowserHost::ReleaseObject(NPObject* object) const {
  if (object) m_module->ReleaseObject(object);
}

// --- Browser calls through this host's own table ---

NPError NpapiBrowserHost::GetValue(NPNVariable variable, void* value) const {
  return m_npnFuncs.getvalue ? m_npnFuncs.getvalue(m_npp, variable, value) : NPERR_GENERIC_ERROR;
}

NPError NpapiBrowserHost::SetValue(NPPVariable variable, void* value) const {
  return m_npnFuncs.setvalue ? m_npnFuncs.setvalue(m_npp, variable, value) : NPERR_GENERIC_ERROR;
}

NPObject* NpapiBrowserHost::CreateObject(NPClass* aClass) const {
  return m_npnFuncs.createobject ? m_npnFuncs.createobject(m_npp, aClass) : NULL;
}

bool NpapiBrowserHost::Invoke(NPObject* object, NPIdentifier name, const NPVariant* args,
                              uint32_t count, NPVariant* result) const {
  return m_npnFuncs.invoke && m_npnFuncs.invoke(m_npp, object, name, args, count, result);
}

bool NpapiBrowserHost::InvokeDefault(NPObject* object, const NPVariant* args, uint32_t count,
                                     NPVariant* result) const {
  return m_npnFuncs.invokeDefault && m_npnFuncs.invokeDefault(m_npp, object, args, count, result);
}

bool NpapiBrowserHost::Construct(NPObject* object, const NPVariant* args, uint32_t count,
                                 NPVariant* result) const {
  return m_npnFuncs.construct && m_npnFuncs.construct(m_npp, object, args, count, result);
}

bool NpapiBrowserHost::Evaluate(NPObject* object, NPString* script, NPVariant* result) const {
  return m_npnFuncs.evaluate && m_npnFuncs.evaluate(m_npp, object, script, result);
}

bool NpapiBrowserHost::GetProperty(NPObject* object, NPIdentifier name, NPVariant* result) const {
  return m_npnFuncs.getproperty && m_npnFuncs.getproperty(m_npp, object, name, result);
}

bool NpapiBrowserHost::SetProperty(NPObject* object, NPIdentifier name,
                                   const NPVariant* value) const {
  return m_npnFuncs.setproperty && m_npnFuncs.setproperty(m_npp, object, name, value);
}

bool NpapiBrowserHost::RemoveProperty(NPObject* object, NPIdentifier name) const {
  return m_npnFuncs.removeproperty && m_npnFuncs.removeproperty(m_npp, object, name);
}

bool NpapiBrowserHost::HasProperty(NPObject* object, NPIdentifier name) const {
  return m_npnFuncs.hasproperty && m_npnFuncs.hasproperty(m_npp, object, name);
}

bool NpapiBrowserHost::HasMethod(NPObject* object, NPIdentifier name) const {
  return m_npnFuncs.hasmethod && m_npnFuncs.hasmethod(m_npp, object, name);
}

bool NpapiBrowserHost::Enumerate(NPObject* object, NPIdentifier** names, uint32_t* count) const {
  return m_npnFuncs.enumerate && m_npnFuncs.enumerate(m_npp, object, names, count);
}

void NpapiBrowserHost::SetException(NPObject* object, const std::string& message) const {
  if (m_npnFuncs.setexception) m_npnFuncs.setexception(object, message.c_str());
}

NPError NpapiBrowserHost::GetURLNotify(const char* url, const char* target,
                                       void* notifyData) const {
  return m_npnFuncs.geturlnotify ? m_npnFuncs.geturlnotify(m_npp, url, target, notifyData)
                                 : NPERR_GENERIC_ERROR;
}

NPError NpapiBrowserHost::PostURLNotify(const char* url, const char* target, uint32_t len,
                                        const char* buf, NPBool file, void* notifyData) const {
  return m_npnFuncs.posturlnotify
             ? m_npnFuncs.posturlnotify(m_npp, url, target, len, buf, file, notifyData)
             : NPERR_GENERIC_ERROR;
}

NPError NpapiBrowserHost::DestroyStream(NPStream* stream, NPReason reason) const {
  return m_npnFuncs.destroystream ? m_npnFuncs.destroystream(m_npp, stream, reason)
                                  : NPERR_GENERIC_ERROR;
}

}  // namespace Npapi
}  // namespace FB
