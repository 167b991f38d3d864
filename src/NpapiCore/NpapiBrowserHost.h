#ifndef NPAPICORE_NPAPIBROWSERHOST_H_
#define NPAPICORE_NPAPIBROWSERHOST_H_

// FB::Npapi::NpapiBrowserHost: the browser host of one plug-in instance over
// the browser's function table. It keeps its own copy of the table (cleared
// at shutdown, so nothing reaches the browser through it afterwards) and
// forwards the calls that are not tied to an instance (memory, identifiers,
// retain and release) to its module, whose table stays valid longer. Besides
// the thin wrappers it owns the value conversion between browser values and
// variants, the cache of exported wrappers and the deferred release of
// browser objects.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "NpapiCore/npapi/declarations.h"
#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/ShareableReference.h"

namespace FB {
namespace Npapi {

class NpapiPluginModule;
class NPJavascriptObject;
class NPObjectAPI;
class NpapiBrowserHost;
typedef boost::shared_ptr<NpapiBrowserHost> NpapiBrowserHostPtr;
typedef boost::weak_ptr<NpapiBrowserHost> NpapiBrowserHostWeakPtr;

class NpapiBrowserHost : public FB::BrowserHost {
 public:
  // Made with boost::make_shared on the browser's main thread.
  NpapiBrowserHost(NpapiPluginModule* module, NPP npp);
  ~NpapiBrowserHost() override;

  // Instance start: copies the browser's table by the module's copying rule
  // and keeps a proxy of the page window (none when the browser gives none).
  void setBrowserFuncs(const NPNetscapeFuncs* table);

  void* getBrowserInstance() const override { return m_npp; }
  NPP getContextID() const { return m_npp; }
  DOM::WindowPtr getDOMWindow() override;
  boost::optional<std::string> getDocumentOrigin() const override;
  void evaluateJavaScript(const std::string& script) override;
  void shutdown() override;

  // What our exported objects hold of their host instead of a reference,
  // so that a script call into one takes none. `host` is the host until it
  // shuts down. A host let go (letGo) while any of their callbacks runs is
  // kept here, and the last of those callbacks to return drops it. Main
  // thread only.
  struct CallGate : private boost::noncopyable {
    explicit CallGate(NpapiBrowserHost* up) : host(up) {}
    NpapiBrowserHost* host;  // null from shutdown (or destruction) on
    unsigned callsRunning = 0;
    NpapiBrowserHostPtr keptForCalls;
  };
  typedef boost::shared_ptr<CallGate> CallGatePtr;
  // Counts a callback as running on its gate while it lives; the last one
  // to return drops a host kept for the calls.
  class RunningCall : private boost::noncopyable {
   public:
    explicit RunningCall(CallGate& gate) : m_gate(gate) { ++m_gate.callsRunning; }
    ~RunningCall() {
      if (--m_gate.callsRunning == 0 && m_gate.keptForCalls) {
        NpapiBrowserHostPtr last = std::move(m_gate.keptForCalls);
      }
    }

   private:
    CallGate& m_gate;
  };
  const CallGatePtr& callGate() const { return m_callGate; }
  // Lets go of the instance's reference to `host` at NPP_Destroy. The page
  // may destroy the plug-in from inside a call into one of its objects:
  // the host then lives until that call returns.
  static void letGo(NpapiBrowserHostPtr&& host);

  // Releases `object` now on the main thread; from other threads it waits
  // for the main thread's next DoDeferredRelease.
  void DeferredRelease(NPObject* object);
  void DoDeferredRelease() override;

  // The one conversion between browser values and variants, both ways.
  // Main thread only.
  variant getVariant(const NPVariant* value);
  // The same into `out`, which must hold nothing: a call's arguments are
  // made in their list's places instead of being moved there.
  void readVariant(const NPVariant* value, variant& out);
  void getNPVariant(NPVariant* dst, const variant& value);
  // Takes back a call's page-object argument once the call is done, when
  // nothing else holds it and its object may be kept: the page may pass the
  // same object next time. Main thread only.
  void takeBackProxy(JSObjectPtr&& proxy);
  // A list for the arguments of a call into one of our objects, kept from
  // call to call so that a call allocates none; null when all are taken.
  // Calls nest, so the list given back (and emptied) is always the one
  // taken last. Main thread only.
  VariantList* takeArgumentList();
  void giveBackArgumentList(VariantList* list);

  // The exported object for `api`: the cached one (retained once more) while
  // it lives, else a new one. Null when the browser refuses to make one.
  NPObject* WrapJSAPI(const JSAPIWeakPtr& api, bool autoRelease);

  // Thin wrappers of the browser's functions. Memory, identifiers, retain
  // and release go through the module; the others through this host's own
  // table, where an empty entry gives the empty result.
  void* MemAlloc(uint32_t size) const;
  void MemFree(void* ptr) const;
  NPIdentifier GetStringIdentifier(const std::string& name) const;
  NPIdentifier GetIntIdentifier(int32_t value) const;
  bool IdentifierIsString(NPIdentifier identifier) const;
  // The identifier's text; empty for an integer identifier.
  std::string StringFromIdentifier(NPIdentifier identifier) const;
  // The same, as the module keeps it (NpapiPluginModule::IdentifierText,
  // KeepIdentifierText); main thread only.
  const std::string& IdentifierText(NPIdentifier identifier) const;
  const std::string* KeepIdentifierText(NPIdentifier identifier, const std::string& text) const;
  const std::string* KeptIdentifierText(NPIdentifier identifier) const;
  int32_t IntFromIdentifier(NPIdentifier identifier) const;
  void ReleaseVariantValue(NPVariant* value) const;
  NPObject* RetainObject(NPObject* object) const;
  void ReleaseObject(NPObject* object) const;

  NPError GetValue(NPNVariable variable, void* value) const;
  NPError SetValue(NPPVariable variable, void* value) const;
  NPObject* CreateObject(NPClass* aClass) const;
  bool Invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
              NPVariant* result) const;
  bool InvokeDefault(NPObject* object, const NPVariant* args, uint32_t count,
                     NPVariant* result) const;
  bool Construct(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) const;
  bool Evaluate(NPObject* object, NPString* script, NPVariant* result) const;
  bool GetProperty(NPObject* object, NPIdentifier name, NPVariant* result) const;
  bool SetProperty(NPObject* object, NPIdentifier name, const NPVariant* value) const;
  bool RemoveProperty(NPObject* object, NPIdentifier name) const;
  bool HasProperty(NPObject* object, NPIdentifier name) const;
  bool HasMethod(NPObject* object, NPIdentifier name) const;
  bool Enumerate(NPObject* object, NPIdentifier** names, uint32_t* count) const;
  void SetException(NPObject* object, const std::string& message) const;
  NPError GetURLNotify(const char* url, const char* target, void* notifyData) const;
  NPError PostURLNotify(const char* url, const char* target, uint32_t len, const char* buf,
                        NPBool file, void* notifyData) const;
  NPError DestroyStream(NPStream* stream, NPReason reason) const;

 protected:
  bool _scheduleAsyncCall(void (*func)(void*), void* data) override;
  // Asks the browser for the request's URL, with notification; null when
  // the browser refuses.
  BrowserStreamPtr _createStream(const BrowserStreamRequest& request) override;
  BrowserStreamPtr _createUnsolicitedStream(const BrowserStreamRequest& request) override;

 private:
  typedef ShareableReference<NPJavascriptObject> WrapperRef;
  typedef std::map<const void*, boost::weak_ptr<WrapperRef> > WrapperCache;

  NpapiBrowserHostPtr self();
  // The proxy for a page object passed in: the kept one when it stands for
  // the same object and nothing else holds it, else a new one. A page tends
  // to pass the same object (a callback, a settings object) call after call.
  JSObjectPtr pageObjectProxy(NPObject* object);
  // Keeps `proxy` for pageObjectProxy when nothing else holds it.
  void keepProxy(JSObjectPtr&& proxy);
  // Whether a reference to `object` keeps it alive until this host lets go.
  bool mayKeepProxyOf(NPObject* object);
  // A new reference to the page's window object; throws when there is none.
  JSObjectPtr windowObject();
  void forgetDeadWrappers();

  NpapiPluginModule* m_module;
  NPP m_npp;
  CallGatePtr m_callGate;
  NPNetscapeFuncs m_npnFuncs;
  // Read by other threads while the main thread may clear the table.
  std::atomic<NPN_PluginThreadAsyncCallFn> m_asyncCall;

  boost::mutex m_deferredMutex;
  std::vector<NPObject*> m_deferred;
  // Whether m_deferred may hold objects; read without the lock.
  std::atomic<bool> m_deferredWaiting;
  WrapperCache m_cachedNPObject;
  // The proxy keepProxy took back; main thread only, dropped at shutdown.
  boost::shared_ptr<NPObjectAPI> m_lastProxy;
  // The page window's address and class, asked of the browser once, when
  // a proxy is first taken back; never dereferenced, the window not kept.
  bool m_windowLearned = false;
  const NPObject* m_windowAddress = nullptr;
  const NPClass* m_pageScriptClass = nullptr;
  static constexpr size_t kArgumentLists = 8;
  // A list that once held more is not kept at that size.
  static constexpr size_t kMaxArgumentListCapacity = 16;
  VariantList m_argumentLists[kArgumentLists];
  size_t m_argumentListsTaken = 0;
  static constexpr size_t kFirstWrapperSweep = 16;
  size_t m_sweepWrappersAt;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPAPIBROWSERHOST_H_
