// Nanoseconds per page call of a plug-in method through the exported
// object's invoke callback, with the browser side played by the fake
// browser: argument conversion, the method adapter, result conversion and
// the release of the result, as a page's echo(x) costs it. The floor is a
// bare class whose invoke only copies its argument to the result.

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include "NpapiCore/NPJavascriptObject.h"
#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/OneShotManager.h"
#include "ScriptingCore/JSAPIAuto.h"
#include "support/fakebrowser/fake_browser.h"

namespace {

using fakebrowser::Value;

class EchoApi : public FB::JSAPIAuto {
 public:
  EchoApi() { registerMethod("echo", FB::make_method(this, &EchoApi::echo)); }
  FB::variant echo(const FB::variant& value) { return value; }
};

// One page with one instance, a host on it and the exported echo object.
class Bridge {
 public:
  Bridge() {
    if (!browser.load(ZVK_STUB_PLUGIN_PATH)) throw std::runtime_error(browser.loadError());
    page = browser.openPage("https://www.fennolark.com/bench.html");
    instance = page.embed("application/x-zvk-stub");
    module.setNetscapeFuncs(&browser.browserTable());
    FB::Npapi::OneShotManager::get().addInstance(instance.npp());
    host = boost::make_shared<FB::Npapi::NpapiBrowserHost>(&module, instance.npp());
    host->setBrowserFuncs(&browser.browserTable());
    api = boost::make_shared<EchoApi>();
    object = Value::adopt(host->WrapJSAPI(api, false));
    echo = host->GetStringIdentifier("echo");
  }
  ~Bridge() {
    object = Value();
    host->shutdown();
    FB::Npapi::OneShotManager::get().removeInstance(instance.npp());
    host.reset();
    browser.closeAll();
  }

  fakebrowser::FakeBrowser browser;
  fakebrowser::Page page;
  fakebrowser::Instance instance;
  FB::Npapi::NpapiPluginModule module;
  FB::Npapi::NpapiBrowserHostPtr host;
  FB::JSAPIPtr api;
  Value object;
  NPIdentifier echo;
};

void runEcho(benchmark::State& state, const Value& argument, NPObject* target, NPIdentifier name,
             const FB::Npapi::NpapiBrowserHost& host) {
  NPVariant arg = argument.borrow();
  for (auto _ : state) {
    NPVariant result;
    bool ok = target->_class->invoke(target, name, &arg, 1, &result);
    benchmark::DoNotOptimize(ok);
    host.ReleaseVariantValue(&result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EchoInt(benchmark::State& state) {
  Bridge bridge;
  runEcho(state, Value(12345), bridge.object.asObject(), bridge.echo, *bridge.host);
}
BENCHMARK(BM_EchoInt);

void BM_EchoString(benchmark::State& state) {
  Bridge bridge;
  runEcho(state, Value("a short page string"), bridge.object.asObject(), bridge.echo,
          *bridge.host);
}
BENCHMARK(BM_EchoString);

void BM_EchoObject(benchmark::State& state) {
  Bridge bridge;
  Value pageObject = bridge.page.newObject();
  runEcho(state, pageObject, bridge.object.asObject(), bridge.echo, *bridge.host);
}
BENCHMARK(BM_EchoObject);

// The floor: the same call into a class that does nothing but copy.
bool copyArgument(NPObject*, NPIdentifier, const NPVariant* args, uint32_t count,
                  NPVariant* result) {
  *result = args[0];
  return true;
}

void BM_FloorInt(benchmark::State& state) {
  Bridge bridge;
  NPClass bare = {NP_CLASS_STRUCT_VERSION, NULL, NULL, NULL, NULL, copyArgument};
  NPObject object = {&bare, 1};
  Value argument(12345);
  NPVariant arg = argument.borrow();
  for (auto _ : state) {
    NPVariant result;
    bool ok = object._class->invoke(&object, bridge.echo, &arg, 1, &result);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorInt);

}  // namespace
