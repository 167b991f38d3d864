#ifndef TESTS_NPAPICORE_BRIDGE_FIXTURE_H_
#define TESTS_NPAPICORE_BRIDGE_FIXTURE_H_

// The browser bridge in-process against the fake browser: a module and a
// browser host made here, on an instance of the fake browser's stub plug-in
// (which only gives us a live NPP). At the end the host shuts down and the
// fake browser checks that every object and every block was given back.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>

#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/NPJavascriptObject.h"
#include "NpapiCore/NPObjectAPI.h"
#include "NpapiCore/OneShotManager.h"
#include "support/fakebrowser/fake_browser_test.h"

namespace bridge_test {

using fakebrowser::Outcome;
using fakebrowser::Value;
using fakebrowser::ValueList;

// A scriptable object whose answers the test sets: members (some of them
// methods, some method objects), properties by name and index, and what a
// call does.
class PlainApi : public FB::JSAPI {
 public:
  typedef boost::function<FB::variant(const std::string&, const FB::VariantList&)> Call;

  void invalidate() override { ++invalidated; }
  void shutdown() override { ++shutdowns; }
  void registerEventMethod(const std::string& name, const FB::JSObjectPtr& event) override {
    events.push_back("+" + name);
    handlers.push_back(event);
  }
  void unregisterEventMethod(const std::string& name, const FB::JSObjectPtr&) override {
    events.push_back("-" + name);
  }
  using FB::JSAPI::getMemberNames;
  using FB::JSAPI::GetMethodObject;
  using FB::JSAPI::GetProperty;
  using FB::JSAPI::HasMethod;
  using FB::JSAPI::HasMethodObject;
  using FB::JSAPI::HasProperty;
  using FB::JSAPI::Invoke;
  using FB::JSAPI::RemoveProperty;
  using FB::JSAPI::SetProperty;
  void getMemberNames(std::vector<std::string>& out) const override { out = names; }
  std::size_t getMemberCount() const override { return names.size(); }
  bool HasMethod(const std::string& name) const override { return methods.count(name) > 0; }
  bool HasMethodObject(const std::string& name) const override {
    return methodObjects.count(name) > 0;
  }
  bool HasProperty(const std::string& name) const override { return props.count(name) > 0; }
  bool HasProperty(int index) const override { return indexed.count(index) > 0; }
  FB::JSAPIPtr GetMethodObject(const std::string& name) override { return methodObject; }
  FB::variant GetProperty(const std::string& name) override {
    if (!props.count(name)) throw FB::script_error("no " + name);
    return props[name];
  }
  void SetProperty(const std::string& name, const FB::variant& value) override {
    props[name] = value;
  }
  FB::variant GetProperty(int index) override { return indexed[index]; }
  void SetProperty(int index, const FB::variant& value) override { indexed[index] = value; }
  void RemoveProperty(const std::string& name) override { props.erase(name); }
  void RemoveProperty(int index) override { indexed.erase(index); }
  FB::variant Invoke(const std::string& name, const FB::VariantList& args) override {
    calls.push_back(name);
    if (keepArgs) lastArgs = args;
    return onInvoke ? onInvoke(name, args) : FB::variant();
  }
  FB::variant Construct(const FB::VariantList& args) override {
    calls.push_back("new");
    lastArgs = args;
    return onInvoke ? onInvoke("new", args) : FB::variant();
  }

  std::vector<std::string> names;
  std::set<std::string> methods;
  std::set<std::string> methodObjects;
  FB::JSAPIPtr methodObject;
  std::map<std::string, FB::variant> props;
  std::map<int, FB::variant> indexed;
  Call onInvoke;
  std::vector<std::string> calls;
  FB::VariantList lastArgs;
  bool keepArgs = true;
  std::vector<std::string> events;
  std::vector<FB::JSObjectPtr> handlers;
  int invalidated = 0;
  int shutdowns = 0;
};
typedef boost::shared_ptr<PlainApi> PlainApiPtr;

class BridgeTest : public fakebrowser::FakeBrowserTest {
 protected:
  static const char kPageUrl[];

  void SetUp() override {
    ASSERT_TRUE(browser.load(ZVK_STUB_PLUGIN_PATH)) << browser.loadError();
    page = browser.openPage(kPageUrl);
    instance = page.embed("application/x-zvk-stub");
    ASSERT_TRUE(instance.created());
    module.setNetscapeFuncs(&browser.browserTable());
    FB::Npapi::OneShotManager::get().addInstance(instance.npp());
    host = makeHost();
  }

  void TearDown() override {
    endHost();
    FakeBrowserTest::TearDown();
  }

  FB::Npapi::NpapiBrowserHostPtr makeHost() {
    FB::Npapi::NpapiBrowserHostPtr made =
        boost::make_shared<FB::Npapi::NpapiBrowserHost>(&module, instance.npp());
    made->setBrowserFuncs(&browser.browserTable());
    return made;
  }

  // What NPP_Destroy does to the host.
  void endHost() {
    if (!host) return;
    host->shutdown();
    FB::Npapi::OneShotManager::get().removeInstance(instance.npp());
    FB::Npapi::NpapiBrowserHost::letGo(std::move(host));
  }

  // The exported object of `api` as the page holds it.
  Value exported(const FB::JSAPIPtr& api) { return Value::adopt(host->WrapJSAPI(api, false)); }

  // A proxy over a page value that is an object.
  FB::JSObjectPtr proxyOf(const Value& value) {
    NPVariant borrowed = value.borrow();
    return host->getVariant(&borrowed).cast<FB::JSObjectPtr>();
  }

  // `value` converted into a page value.
  Value toPage(const FB::variant& value) {
    NPVariant converted;
    NPVariantSetVoid(&converted);
    host->getNPVariant(&converted, value);
    Value copy = Value::fromVariant(converted);
    host->ReleaseVariantValue(&converted);
    return copy;
  }

  FB::Npapi::NpapiPluginModule module;
  fakebrowser::Page page;
  fakebrowser::Instance instance;
  FB::Npapi::NpapiBrowserHostPtr host;
};

}  // namespace bridge_test

#endif  // TESTS_NPAPICORE_BRIDGE_FIXTURE_H_
