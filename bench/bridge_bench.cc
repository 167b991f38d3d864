// Nanoseconds per page call `p.echo(x)` into a plug-in object, with the
// browser side played by the fake browser, replaying the callbacks a WebKit
// engine makes for one call (counted in the real browser):
//   method objects off: hasProperty twice, hasMethod, invoke, the result
//     released;
//   method objects on: getProperty of the method (a function object), its
//     invokeDefault, both results released (the function's browser object
//     stays alive meanwhile, as it does until the engine collects garbage).
// The floor is the least a plug-in can do for the same callbacks (the
// minimal plug-in of the bench page): no properties, one method found by
// its identifier, the argument copied into the result. The ratios printed
// at the end are the framework's time over the floor's.

#include <benchmark/benchmark.h>

#include <string.h>

#include <stdexcept>

#include <boost/make_shared.hpp>

#include "bench/ratio_reporter.h"
#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/NPJavascriptObject.h"
#include "NpapiCore/OneShotManager.h"
#include "ScriptingCore/JSAPIAuto.h"
#include "support/fakebrowser/fake_browser.h"

namespace {

using fakebrowser::Value;

class EchoApi : public FB::JSAPIAuto {
 public:
  explicit EchoApi(MethodObjects methodObjects) : FB::JSAPIAuto("<echo>", methodObjects) {
    registerMethod("echo", FB::make_method(this, &EchoApi::echo));
  }
  FB::variant echo(const FB::variant& value) { return value; }
};

// The minimal plug-in's class: what a bare plug-in does for echo.
const NPNetscapeFuncs* g_table = NULL;
NPIdentifier g_echo = NULL;

bool minimalHasMethod(NPObject*, NPIdentifier name) { return name == g_echo; }
bool minimalHasProperty(NPObject*, NPIdentifier) { return false; }
bool minimalInvoke(NPObject*, NPIdentifier name, const NPVariant* args, uint32_t count,
                   NPVariant* result) {
  if (name != g_echo || count != 1) return false;
  const NPVariant& from = args[0];
  if (NPVariantIsString(from)) {
    const NPString& text = NPVariantToString(from);
    char* copy = static_cast<char*>(g_table->memalloc(text.UTF8Length + 1));
    memcpy(copy, text.UTF8Characters, text.UTF8Length);
    copy[text.UTF8Length] = '\0';
    NPVariantSetString(result, copy, text.UTF8Length);
  } else if (NPVariantIsObject(from)) {
    NPVariantSetObject(result, g_table->retainobject(NPVariantToObject(from)));
  } else {
    *result = from;
  }
  return true;
}
NPClass g_minimalClass = {NP_CLASS_STRUCT_VERSION,
                          nullptr,  // allocate
                          nullptr,  // deallocate
                          nullptr,  // invalidate
                          minimalHasMethod,
                          minimalInvoke,
                          nullptr,  // invokeDefault
                          minimalHasProperty,
                          nullptr,   // getProperty
                          nullptr,   // setProperty
                          nullptr,   // removeProperty
                          nullptr,   // enumerate
                          nullptr};  // construct

// One page with one instance, a host on it and the exported echo objects.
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
    direct = boost::make_shared<EchoApi>(FB::JSAPIAuto::MethodObjectsOff);
    methodObjects = boost::make_shared<EchoApi>(FB::JSAPIAuto::MethodObjectsOn);
    directObject = Value::adopt(host->WrapJSAPI(direct, false));
    methodObjectsObject = Value::adopt(host->WrapJSAPI(methodObjects, false));
    g_table = &browser.browserTable();
    g_echo = host->GetStringIdentifier("echo");
    minimal.object = {&g_minimalClass, 1};
  }
  ~Bridge() {
    directObject = Value();
    methodObjectsObject = Value();
    host->shutdown();
    FB::Npapi::OneShotManager::get().removeInstance(instance.npp());
    host.reset();
    browser.closeAll();
  }

  // The argument of each kind the bench page passes.
  Value argument(const std::string& kind) {
    if (kind == "int") return Value(12345);
    if (kind == "string") return Value("a short string");
    return page.newObject();
  }

  fakebrowser::FakeBrowser browser;
  fakebrowser::Page page;
  fakebrowser::Instance instance;
  FB::Npapi::NpapiPluginModule module;
  FB::Npapi::NpapiBrowserHostPtr host;
  FB::JSAPIPtr direct;
  FB::JSAPIPtr methodObjects;
  Value directObject;
  Value methodObjectsObject;
  struct {
    NPObject object;
  } minimal;
};

// hasProperty twice, hasMethod, invoke: the engine's path without method
// objects, and a bare plug-in's.
void runDirect(benchmark::State& state, NPObject* target, const FB::Npapi::NpapiBrowserHost& host,
               const NPVariant& arg) {
  NPClass* c = target->_class;
  for (auto _ : state) {
    bool found = !c->hasProperty(target, g_echo) && !c->hasProperty(target, g_echo) &&
                 c->hasMethod(target, g_echo);
    NPVariant result;
    bool ok = found && c->invoke(target, g_echo, &arg, 1, &result);
    benchmark::DoNotOptimize(ok);
    if (ok) host.ReleaseVariantValue(&result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Minimal(benchmark::State& state, const std::string& kind) {
  Bridge bridge;
  Value argument = bridge.argument(kind);
  runDirect(state, &bridge.minimal.object, *bridge.host, argument.borrow());
}
BENCHMARK_CAPTURE(BM_Minimal, int, "int");
BENCHMARK_CAPTURE(BM_Minimal, string, "string");
BENCHMARK_CAPTURE(BM_Minimal, object, "object");

void BM_MethodObjectsOff(benchmark::State& state, const std::string& kind) {
  Bridge bridge;
  Value argument = bridge.argument(kind);
  runDirect(state, bridge.directObject.asObject(), *bridge.host, argument.borrow());
}
BENCHMARK_CAPTURE(BM_MethodObjectsOff, int, "int");
BENCHMARK_CAPTURE(BM_MethodObjectsOff, string, "string");
BENCHMARK_CAPTURE(BM_MethodObjectsOff, object, "object");

// getProperty of the method, then the function object is called.
void BM_MethodObjectsOn(benchmark::State& state, const std::string& kind) {
  Bridge bridge;
  Value argument = bridge.argument(kind);
  NPVariant arg = argument.borrow();
  NPObject* target = bridge.methodObjectsObject.asObject();
  const FB::Npapi::NpapiBrowserHost& host = *bridge.host;
  // The engine keeps the function's script wrapper until it collects
  // garbage, so most reads find the function's browser object alive.
  Value alive = bridge.browser.getProperty(target, "echo").value;
  for (auto _ : state) {
    NPVariant function;
    bool ok = target->_class->getProperty(target, g_echo, &function) && NPVariantIsObject(function);
    NPVariant result;
    if (ok) {
      NPObject* f = NPVariantToObject(function);
      ok = f->_class->invokeDefault(f, &arg, 1, &result);
      if (ok) host.ReleaseVariantValue(&result);
      host.ReleaseVariantValue(&function);
    }
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_MethodObjectsOn, int, "int");
BENCHMARK_CAPTURE(BM_MethodObjectsOn, string, "string");
BENCHMARK_CAPTURE(BM_MethodObjectsOn, object, "object");

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const char* kind : {"int", "string", "object"}) {
    for (const char* subject : {"BM_MethodObjectsOff/", "BM_MethodObjectsOn/"})
      pairs.emplace_back(std::string(subject) + kind, std::string("BM_Minimal/") + kind);
  }
  return zvkbench::RunWithRatios(argc, argv, pairs);
}
