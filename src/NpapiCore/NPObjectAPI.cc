/*
 * Implements the proxy for one browser object. Each operation locks the host weakly and returns a
 * neutral value (empty, false or zero) once the host is gone. Otherwise it runs a lambda on the
 * main thread through onMainThread. That lambda either calls the browser on obj, or, when obj
 * wraps one of the plug-in's own scriptable objects, calls the locked inner object. Named and
 * indexed property access both go through PropertyKey and the three browser-property helpers,
 * while Invoke and Construct share callBrowser. Browser values sit in NPVariantArray so they are
 * released on every exit, and failed browser calls throw script_error.
 */
#include "NpapiCore/NPObjectAPI.h"

#include <boost/lexical_cast.hpp>

#include "NpapiCore/NPJavascriptObject.h"
#include "NpapiCore/NPVariantArray.h"

namespace FB {
namespace Npapi {

NPObjectAPI::NPObjectAPI(NPObject* object, const NpapiBrowserHostPtr& host)
    : JSObject(host), m_browser(host), obj(object), is_JSAPI(false) {
  // Checked before the retain, so a refused object is not left retained.
  if (object && NPJavascriptObject::IsWrapper(object)) {
    inner = NPJavascriptObject::fromNPObject(object)->LockAPI();
    // Set only after LockAPI succeeded; if LockAPI throws, the constructor throws too, so no
    // destructor runs and nothing is released.
    is_JSAPI = true;
  }
  if (obj && host) host->RetainObject(obj);
}

NPObjectAPI::~NPObjectAPI() {
  // Going through DeferredRelease means a proxy dropped on another thread queues its object for
  // release on the main thread; with the host already gone, nothing is released here.
  if (NpapiBrowserHostPtr host = lockHost()) host->DeferredRelease(obj);
  obj = NULL;
}

// After invalidate() an exported object no longer matches, since is_JSAPI is false while IsWrapper
// is still true; a dead inner object also makes this false.
bool NPObjectAPI::standsFor(NPObject* object) const {
  if (object != obj || is_JSAPI != NPJavascriptObject::IsWrapper(object)) return false;
  return !is_JSAPI || !inner.expired();
}

template <class Op>
auto NPObjectAPI::onMainThread(const NpapiBrowserHostPtr& host, const Op& op) const
    -> decltype(op()) {
  // On the main thread op runs in place; from another thread the call is carried over and waited
  // for, with `keep` holding this proxy alive until it is done.
  if (host->isMainThread()) return op();
  // The proxy stays alive until the main thread is done with it.
  JSAPIPtr keep = boost::const_pointer_cast<JSAPI>(shared_from_this());
  return host->CallOnMainThread([keep, op]() { return op(); });
}

void NPObjectAPI::invalidate() {
  // Clearing is_JSAPI sends later operations down the browser path on obj rather than to the
  // plug-in's object.
  is_JSAPI = false;
  inner.reset();
}

JSAPIPtr NPObjectAPI::getJSAPI() const { return is_JSAPI ? inner.lock() : JSAPIPtr(); }

void* NPObjectAPI::getEventContext() const {
  NpapiBrowserHostPtr host = lockHost();
  return host ? host->getBrowserInstance() : NULL;
}

void NPObjectAPI::getMemberNames(std::vector<std::string>& names) const {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return;
  // Names are gathered into a local vector on the main thread and then appended, so entries
  // already in `names` stay.
  std::vector<std::string> found = onMainThread(host, [this, host]() {
    std::vector<std::string> out;
    if (is_JSAPI) {
      if (JSAPIPtr target = inner.lock()) target->getMemberNames(out);
      return out;
    }
    NPIdentifier* ids = NULL;
    uint32_t count = 0;
    // A failed enumeration yields no names; the identifier array the browser allocated is freed
    // through MemFree after copying.
    if (!host->Enumerate(obj, &ids, &count)) return out;
    for (uint32_t i = 0; i < count; ++i) out.push_back(host->StringFromIdentifier(ids[i]));
    host->MemFree(ids);
    return out;
  });
  names.insert(names.end(), found.begin(), found.end());
}

std::size_t NPObjectAPI::getMemberCount() const {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return 0;
  return onMainThread(host, [this, host]() -> std::size_t {
    if (is_JSAPI) {
      JSAPIPtr target = inner.lock();
      return target ? target->getMemberCount() : 0;
    }
    NPIdentifier* ids = NULL;
    uint32_t count = 0;
    if (!host->Enumerate(obj, &ids, &count)) return 0;
    // Only the count is wanted, so the identifier array is freed at once.
    host->MemFree(ids);
    return count;
  });
}

bool NPObjectAPI::HasMethod(const std::string& name) const {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return false;
  return onMainThread(host, [this, host, name]() {
    if (is_JSAPI) {
      JSAPIPtr target = inner.lock();
      return target && target->HasMethod(name);
    }
    // The name becomes a string identifier on every call; nothing is cached.
    return host->HasMethod(obj, host->GetStringIdentifier(name));
  });
}

bool NPObjectAPI::HasProperty(const std::string& name) const {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return false;
  return onMainThread(host, [this, host, name]() {
    if (is_JSAPI) {
      JSAPIPtr target = inner.lock();
      return target && target->HasProperty(name);
    }
    return host->HasProperty(obj, host->GetStringIdentifier(name));
  });
}

bool NPObjectAPI::HasProperty(int index) const {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return false;
  return onMainThread(host, [this, host, index]() {
    if (is_JSAPI) {
      JSAPIPtr target = inner.lock();
      return target && target->HasProperty(index);
    }
    return host->HasProperty(obj, host->GetIntIdentifier(index));
  });
}

variant NPObjectAPI::GetProperty(const std::string& name) {
  return getBrowserProperty(PropertyKey(name));
}

void NPObjectAPI::SetProperty(const std::string& name, const variant& value) {
  setBrowserProperty(PropertyKey(name), value);
}

void NPObjectAPI::RemoveProperty(const std::string& name) {
  removeBrowserProperty(PropertyKey(name));
}

// An own object is asked by index on this thread. The browser is asked with
// an integer identifier, which every browser reads as an array index (a
// string identifier of the digits is not taken as one everywhere); failures
// carry the index as decimal text.
variant NPObjectAPI::GetProperty(int index) {
  // An own object is read directly, without going to the main thread; only browser objects take
  // the PropertyKey path.
  if (!lockHost()) return variant();
  if (JSAPIPtr target = getJSAPI()) return target->GetProperty(index);
  return getBrowserProperty(PropertyKey(index));
}

void NPObjectAPI::SetProperty(int index, const variant& value) {
  if (!lockHost()) return;
  if (JSAPIPtr target = getJSAPI()) return target->SetProperty(index, value);
  setBrowserProperty(PropertyKey(index), value);
}

void NPObjectAPI::RemoveProperty(int index) {
  if (!lockHost()) return;
  if (JSAPIPtr target = getJSAPI()) return target->RemoveProperty(index);
  removeBrowserProperty(PropertyKey(index));
}

NPObjectAPI::PropertyKey::PropertyKey(int i)
    : text(boost::lexical_cast<std::string>(i)), index(i), isIndex(true) {}

NPIdentifier NPObjectAPI::PropertyKey::identifier(const NpapiBrowserHost& host) const {
  return isIndex ? host.GetIntIdentifier(index) : host.GetStringIdentifier(text);
}

variant NPObjectAPI::getBrowserProperty(const PropertyKey& key) {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return variant();
  // For an own object the key's text is used, so a missing object reads as false rather than
  // throwing.
  return onMainThread(host, [this, host, key]() {
    if (is_JSAPI) {
      JSAPIPtr target = inner.lock();
      return target ? target->GetProperty(key.text) : variant(false);
    }
    // The result slot starts void and is released when the array goes out of scope, after
    // getVariant has converted it.
    NPVariantArray result(*host, 1);
    // The error names the key's text, e.g. index 3 gives "3".
    if (!host->GetProperty(obj, key.identifier(*host), &result[0])) throw script_error(key.text);
    return host->getVariant(&result[0]);
  });
}

void NPObjectAPI::setBrowserProperty(const PropertyKey& key, const variant& value) {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return;
  onMainThread(host, [this, host, key, value]() {
    if (is_JSAPI) {
      if (JSAPIPtr target = inner.lock()) target->SetProperty(key.text, value);
      return;
    }
    // The value is converted into a browser variant that is released once the call returns or
    // throws.
    NPVariantArray converted(*host, VariantList(1, value));
    if (!host->SetProperty(obj, key.identifier(*host), &converted[0])) throw script_error(key.text);
  });
}

void NPObjectAPI::removeBrowserProperty(const PropertyKey& key) {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return;
  onMainThread(host, [this, host, key]() {
    if (is_JSAPI) {
      if (JSAPIPtr target = inner.lock()) target->RemoveProperty(key.text);
      return;
    }
    if (!host->RemoveProperty(obj, key.identifier(*host))) throw script_error(key.text);
  });
}

variant NPObjectAPI::callBrowser(const NpapiBrowserHostPtr& host, const std::string& name,
                                 const VariantList& args, bool construct) {
  NPVariantArray converted(*host, args);
  NPVariantArray result(*host, 1);
  bool ok;
  // Construct takes priority over the name; an empty name calls the object itself through
  // InvokeDefault, any other name invokes that member.
  if (construct) {
    ok = host->Construct(obj, converted.data(), converted.size(), &result[0]);
  } else if (name.empty()) {
    ok = host->InvokeDefault(obj, converted.data(), converted.size(), &result[0]);
  } else {
    ok = host->Invoke(obj, host->GetStringIdentifier(name), converted.data(), converted.size(),
                      &result[0]);
  }
  // A failed call reports "constructor" or the member name, which is empty for a default call.
  if (!ok) throw script_error(construct ? std::string("constructor") : name);
  return host->getVariant(&result[0]);
}

variant NPObjectAPI::Invoke(const std::string& name, const VariantList& args) {
  NpapiBrowserHostPtr host = lockHost();
  // Without a host the call yields false rather than throwing.
  if (!host) return variant(false);
  return onMainThread(host, [this, host, name, args]() {
    if (is_JSAPI) {
      JSAPIPtr target = inner.lock();
      return target ? target->Invoke(name, args) : variant(false);
    }
    return callBrowser(host, name, args, false);
  });
}

variant NPObjectAPI::Construct(const VariantList& args) {
  NpapiBrowserHostPtr host = lockHost();
  if (!host) return variant(false);
  return onMainThread(host, [this, host, args]() {
    if (is_JSAPI) {
      JSAPIPtr target = inner.lock();
      return target ? target->Construct(args) : variant(false);
    }
    return callBrowser(host, std::string(), args, true);
  });
}

// Handlers run from page timers, after the current script returns; the
// plug-in's own functions among them are called at once.
void NPObjectAPI::callMultipleFunctions(const std::string& name, const VariantList& args,
                                        const std::vector<JSObjectPtr>& direct,
                                        const std::vector<JSObjectPtr>& ifaces) {
  if (!isValid()) throw script_error("Error calling handlers");
  NpapiBrowserHostPtr host = lockHost();
  if (!host) throw script_error("Error calling handlers");
  // Off the main thread the call reschedules itself and returns at once without waiting, while
  // `self` keeps the proxy alive until it runs.
  if (!host->isMainThread()) {
    JSObjectPtr self = boost::static_pointer_cast<JSObject>(shared_from_this());
    host->ScheduleOnMainThread(self, [self, name, args, direct, ifaces]() {
      self->callMultipleFunctions(name, args, direct, ifaces);
    });
    return;
  }
  NPObjectAPIPtr delegate = boost::dynamic_pointer_cast<NPObjectAPI>(host->getCallDelegate());
  if (!delegate) throw script_error("Error calling handlers (delegate disappeared)");

  // Delegate arguments: slot 0 holds the integer 0, slot 1 is filled per handler, slot 2 holds the
  // argument list, and slot 3 the member name. Direct handlers get the first three, interface
  // handlers all four.
  NPVariantArray delegateArgs(*host, 4);
  NPVariantSetInt32(&delegateArgs[0], 0);
  host->getNPVariant(&delegateArgs[2], args);
  host->getNPVariant(&delegateArgs[3], name);
  callHandlers(host, delegate, direct, args, delegateArgs.data(), 3, std::string());
  callHandlers(host, delegate, ifaces, args, delegateArgs.data(), 4, name);
}

void NPObjectAPI::callHandlers(const NpapiBrowserHostPtr& host, const NPObjectAPIPtr& delegate,
                               const std::vector<JSObjectPtr>& handlers, const VariantList& args,
                               NPVariant* delegateArgs, uint32_t delegateArgCount,
                               const std::string& member) {
  NPObject* delegateObject = delegate->getNPObject();
  for (const JSObjectPtr& handler : handlers) {
    // The plug-in's own handlers are invoked directly with `member`, which is empty for direct
    // handlers.
    if (JSAPIPtr own = handler->getJSAPI()) {
      own->Invoke(member, args);
      continue;
    }
    NPVariantArray call(*host, 1);
    host->getNPVariant(&call[0], variant(handler));
    // Slot 1 receives a shallow copy whose value `call` still owns and releases.
    delegateArgs[1] = call[0];
    NPVariantArray result(*host, 1);
    host->InvokeDefault(delegateObject, delegateArgs, delegateArgCount, &result[0]);
    // Resetting slot 1 to void keeps delegateArgs' destructor from releasing the handler's value a
    // second time. The result and any failure of the delegate call are not checked.
    NPVariantSetVoid(&delegateArgs[1]);
  }
}

}  // namespace Npapi
}  // namespace FB
