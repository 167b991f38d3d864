#ifndef SCRIPTINGCORE_JSOBJECT_H_
#define SCRIPTINGCORE_JSOBJECT_H_

// FB::JSObject: the plug-in's handle on an object that lives in the page (a
// page function, an array, the window, an element). Besides the scripting
// operations it can call the page asynchronously and take part in event
// delivery. The scripting operations stay abstract; the browser bridge
// supplies them.

#include <string>
#include <vector>

#include "ScriptingCore/JSAPI.h"

namespace FB {

class JSObject : public JSAPI {
 public:
  // Any kind of host: the weak reference is made straight from it, without
  // a shared reference to the base class in between.
  template <class Host>
  explicit JSObject(const boost::shared_ptr<Host>& host) : m_host(host) {}
  ~JSObject() override {}

  // Identity of the page object, so the same listener is recognised twice.
  virtual void* getEventId() const { return nullptr; }
  // Identity of the page or browser instance the object belongs to.
  virtual void* getEventContext() const { return nullptr; }
  virtual bool supportsOptimizedCalls() const { return false; }
  // Calls every listener function and every interface object's method named
  // `name` in one go.
  virtual void callMultipleFunctions(const std::string& name, const VariantList& args,
                                     const std::vector<JSObjectPtr>& direct,
                                     const std::vector<JSObjectPtr>& ifaces) {}
  virtual bool isValid() = 0;

  // Calls member `name` (the object itself when empty) later, from the page's
  // own event loop; returns at once from any thread. Throws
  // std::runtime_error when the page's host is gone.
  virtual void InvokeAsync(const std::string& name, const VariantList& args);
  // The main-thread step of InvokeAsync.
  virtual void runAsyncInvoke(const VariantList& args, const std::string& name);
  // Sets the property on the main thread later; returns at once.
  virtual void SetPropertyAsync(const std::string& name, const variant& value);

  // The plug-in's own scriptable object this page object wraps, or null.
  virtual JSAPIPtr getJSAPI() const = 0;

  BrowserHostWeakPtr getHost() const { return m_host; }

  // Reads a page array: "length", then the elements 0 ... length-1.
  static void GetArrayValues(const JSObjectPtr& src, VariantList& dst);
  // Reads every member of a page object except "toString".
  static void GetObjectValues(const JSObjectPtr& src, VariantMap& dst);

 protected:
  BrowserHostWeakPtr m_host;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_JSOBJECT_H_
