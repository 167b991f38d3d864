#ifndef NPAPICORE_NPOBJECTAPI_H_
#define NPAPICORE_NPOBJECTAPI_H_

// FB::Npapi::NPObjectAPI: a page object (window, element, function, array)
// as the plug-in sees it. Each operation becomes the matching browser call on
// the main thread; called from another thread it carries itself there and
// waits. When the browser object is one of the plug-in's own exported
// objects, operations go straight to the plug-in's object instead.

#include <string>
#include <typeinfo>
#include <vector>

#include "NpapiCore/NpapiBrowserHost.h"
#include "ScriptingCore/JSObject.h"

namespace FB {
namespace Npapi {

class NPObjectAPI;
typedef boost::shared_ptr<NPObjectAPI> NPObjectAPIPtr;

class NPObjectAPI final : public FB::JSObject {
 public:
  // Retains `object` for the life of the proxy. Throws std::bad_cast when
  // `object` is an exported object whose scriptable object is gone.
  NPObjectAPI(NPObject* object, const NpapiBrowserHostPtr& host);
  ~NPObjectAPI() override;

  // `api` when it is a proxy, else null: a type test instead of a dynamic
  // cast through the scriptable objects' deep class tree, since every value
  // that goes to the browser is tested.
  static NPObjectAPI* asProxy(const JSAPI* api) {
    return api && typeid(*api) == typeid(NPObjectAPI)
               ? static_cast<NPObjectAPI*>(const_cast<JSAPI*>(api))
               : nullptr;
  }

  NPObject* getNPObject() const { return obj; }
  // Whether a fresh proxy of `object` would be this one's equal: the same
  // object, and nothing changed since (no invalidation, own object alive).
  bool standsFor(NPObject* object) const;
  bool isOwnObject() const { return is_JSAPI; }

  void invalidate() override;

  using JSObject::getMemberNames;
  using JSObject::GetProperty;
  using JSObject::HasMethod;
  using JSObject::HasProperty;
  using JSObject::Invoke;
  using JSObject::RemoveProperty;
  using JSObject::SetProperty;
  void getMemberNames(std::vector<std::string>& names) const override;
  std::size_t getMemberCount() const override;
  bool HasMethod(const std::string& name) const override;
  bool HasProperty(const std::string& name) const override;
  bool HasProperty(int index) const override;
  variant GetProperty(const std::string& name) override;
  void SetProperty(const std::string& name, const variant& value) override;
  variant GetProperty(int index) override;
  void SetProperty(int index, const variant& value) override;
  void RemoveProperty(const std::string& name) override;
  void RemoveProperty(int index) override;
  variant Invoke(const std::string& name, const VariantList& args) override;
  variant Construct(const VariantList& args) override;

  void* getEventId() const override { return obj; }
  void* getEventContext() const override;
  bool supportsOptimizedCalls() const override { return true; }
  void callMultipleFunctions(const std::string& name, const VariantList& args,
                             const std::vector<JSObjectPtr>& direct,
                             const std::vector<JSObjectPtr>& ifaces) override;
  bool isValid() override { return !m_browser.expired(); }
  JSAPIPtr getJSAPI() const override;

 private:
  // A property by name, or by index (named by its decimal text).
  struct PropertyKey {
    explicit PropertyKey(const std::string& name) : text(name), index(0), isIndex(false) {}
    explicit PropertyKey(int i);
    NPIdentifier identifier(const NpapiBrowserHost& host) const;
    std::string text;
    int index;
    bool isIndex;
  };

  variant getBrowserProperty(const PropertyKey& key);
  void setBrowserProperty(const PropertyKey& key, const variant& value);
  void removeBrowserProperty(const PropertyKey& key);
  NpapiBrowserHostPtr lockHost() const { return m_browser.lock(); }
  // Runs `op` on the main thread (carried there and waited for when needed).
  template <class Op>
  auto onMainThread(const NpapiBrowserHostPtr& host, const Op& op) const -> decltype(op());
  // A call of every handler in `handlers`, through the call delegate for
  // page functions; `member` names the member of interface objects.
  void callHandlers(const NpapiBrowserHostPtr& host, const NPObjectAPIPtr& delegate,
                    const std::vector<JSObjectPtr>& handlers, const VariantList& args,
                    NPVariant* delegateArgs, uint32_t delegateArgCount, const std::string& member);
  variant callBrowser(const NpapiBrowserHostPtr& host, const std::string& name,
                      const VariantList& args, bool construct);

  NpapiBrowserHostWeakPtr m_browser;
  NPObject* obj;
  bool is_JSAPI;
  JSAPIWeakPtr inner;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPOBJECTAPI_H_
