// Page values of every kind (strings of any bytes, numbers of any bits,
// arrays, objects, functions and our own exported object) crossing into the
// plug-in and back, and calls into a scriptable object through the browser.
// A value that crosses both ways comes back as itself; no call crashes, and
// once an input is done every object reference and every block of browser
// memory it took is given back.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/OneShotManager.h"
#include "ScriptingCore/JSAPIAuto.h"
#include "support/fakebrowser/fake_browser.h"

namespace {

using fakebrowser::Value;
using fakebrowser::ValueList;

// A scriptable object with one member per kind of argument conversion.
class Probe : public FB::JSAPIAuto {
 public:
  Probe() {
    registerMethod("echo", FB::make_method(this, &Probe::echo));
    registerMethod("text", FB::make_method(this, &Probe::text));
    registerMethod("wide", FB::make_method(this, &Probe::wide));
    registerMethod("number", FB::make_method(this, &Probe::number));
    registerMethod("real", FB::make_method(this, &Probe::real));
    registerMethod("flag", FB::make_method(this, &Probe::flag));
    registerMethod("list", FB::make_method(this, &Probe::list));
    registerMethod("map", FB::make_method(this, &Probe::map));
    registerMethod("object", FB::make_method(this, &Probe::object));
    registerMethod("mixed", FB::make_method(this, &Probe::mixed));
    registerProperty("value", FB::make_property(this, &Probe::getValue, &Probe::setValue));
  }

  FB::variant echo(const FB::variant& value) { return value; }
  std::string text(const std::string& value) { return value; }
  std::wstring wide(const std::wstring& value) { return value; }
  int number(int value) { return value; }
  double real(double value) { return value; }
  bool flag(bool value) { return value; }
  FB::VariantList list(const FB::VariantList& value) { return value; }
  FB::VariantMap map(const FB::VariantMap& value) { return value; }
  FB::JSObjectPtr object(const FB::JSObjectPtr& value) { return value; }
  std::string mixed(const std::string& a, unsigned char b, const FB::variant& c) {
    return a + std::to_string(b) + c.convert_cast<std::string>();
  }
  FB::variant getValue() const { return m_value; }
  void setValue(const FB::variant& value) { m_value = value; }

 private:
  FB::variant m_value;
};

const char* const kMembers[] = {"echo", "text", "wide", "number", "real",
                                "flag", "list", "map",  "object", "mixed"};

// One page, one instance of the stub plug-in, and a host made here on it,
// as the bridge tests have them; made once and kept for the whole run.
struct Harness {
  Harness() {
    if (!browser.load(ZVK_STUB_PLUGIN_PATH)) {
      std::fprintf(stderr, "cannot load the stub plug-in: %s\n", browser.loadError().c_str());
      std::abort();
    }
    page = browser.openPage("https://www.fennolark.com/fuzz.html");
    instance = page.embed("application/x-zvk-stub");
    module.setNetscapeFuncs(&browser.browserTable());
    FB::Npapi::OneShotManager::get().addInstance(instance.npp());
    host = boost::make_shared<FB::Npapi::NpapiBrowserHost>(&module, instance.npp());
    host->setBrowserFuncs(&browser.browserTable());
    probe = boost::make_shared<Probe>();
    probeObject = Value::adopt(host->WrapJSAPI(probe, false));
    anchor = page.newObject();
  }

  fakebrowser::FakeBrowser browser;
  fakebrowser::Page page;
  fakebrowser::Instance instance;
  FB::Npapi::NpapiPluginModule module;
  FB::Npapi::NpapiBrowserHostPtr host;
  boost::shared_ptr<Probe> probe;
  Value probeObject;
  // A page object alive throughout (see LLVMFuzzerTestOneInput).
  Value anchor;
};

Harness& harness() {
  static Harness* made = new Harness;  // lives until the process ends
  return *made;
}

// A browser keeps every identifier it made for the life of the process, as
// a real one does, and no page can let one go: names and indexes come from a
// bounded space (our members' names, and any name of up to two bytes of any
// value), so that the browser's table stays bounded over a long run and
// what grows is what the plug-in keeps.
std::string makeName(FuzzedDataProvider& in) {
  const size_t members = sizeof(kMembers) / sizeof(kMembers[0]);
  const size_t pick = in.ConsumeIntegralInRange<size_t>(0, members);
  return pick < members ? std::string(kMembers[pick]) : in.ConsumeRandomLengthString(2);
}

int32_t makeIndex(FuzzedDataProvider& in) {
  static const int32_t kEdges[] = {INT32_MIN, -1, INT32_MAX};
  const int32_t pick = in.ConsumeIntegralInRange<int32_t>(-3, 1024);
  return pick < 0 ? kEdges[pick + 3] : pick;
}

Value makeValue(FuzzedDataProvider& in, int depth);

ValueList makeValues(FuzzedDataProvider& in, int depth, size_t most) {
  ValueList values(in.ConsumeIntegralInRange<size_t>(0, most));
  for (Value& value : values) value = makeValue(in, depth + 1);
  return values;
}

Value makeValue(FuzzedDataProvider& in, int depth) {
  Harness& h = harness();
  const bool nested = depth < 3;
  switch (in.ConsumeIntegralInRange(0, nested ? 9 : 5)) {
    case 0: return Value();
    case 1: return Value::null();
    case 2: return Value(in.ConsumeBool());
    case 3: return Value(in.ConsumeIntegral<int32_t>());
    case 4: {
      const uint64_t bits = in.ConsumeIntegral<uint64_t>();
      double number;
      std::memcpy(&number, &bits, sizeof(number));
      return Value(number);
    }
    case 5: return Value(in.ConsumeRandomLengthString(64));
    case 6: return h.page.newArray(makeValues(in, depth, 4));
    case 7: {
      Value object = h.page.newObject();
      const size_t count = in.ConsumeIntegralInRange<size_t>(0, 3);
      for (size_t i = 0; i < count; ++i) {
        h.browser.setProperty(object.asObject(), makeName(in), makeValue(in, depth + 1));
      }
      return object;
    }
    case 8: {
      const Value answer = makeValue(in, depth + 1);
      return h.page.newFunction([answer](const ValueList&) { return answer; });
    }
    default: return h.probeObject;
  }
}

bool sameValue(const Value& a, const Value& b) {
  if (a.isDouble() && b.isDouble() && std::isnan(a.asNumber()) && std::isnan(b.asNumber())) {
    return true;
  }
  return a == b;
}

// Page value to variant and back: the page gets the very same value.
void crossBothWays(FuzzedDataProvider& in) {
  Harness& h = harness();
  const Value original = makeValue(in, 0);
  NPVariant borrowed = original.borrow();
  FB::variant inPlugin = h.host->getVariant(&borrowed);
  NPVariant converted;
  NPVariantSetVoid(&converted);
  h.host->getNPVariant(&converted, inPlugin);
  const Value back = Value::fromVariant(converted);
  h.host->ReleaseVariantValue(&converted);
  if (!sameValue(original, back)) {
    std::fprintf(stderr, "%s came back as %s\n", original.describe().c_str(),
                 back.describe().c_str());
    std::abort();
  }
}

void callMember(FuzzedDataProvider& in) {
  Harness& h = harness();
  const std::string name = makeName(in);
  const ValueList args = makeValues(in, 0, 4);
  h.browser.invoke(h.probeObject.asObject(), name, args);
}

void setAndReadProperty(FuzzedDataProvider& in) {
  Harness& h = harness();
  h.browser.setProperty(h.probeObject.asObject(), "value", makeValue(in, 0));
  h.browser.getProperty(h.probeObject.asObject(), "value");
  h.browser.setProperty(h.probeObject.asObject(), "value", Value());
}

// The other questions a page may ask of the object, with any names.
void askAboutMembers(FuzzedDataProvider& in) {
  Harness& h = harness();
  NPObject* probe = h.probeObject.asObject();
  const std::string name = makeName(in);
  std::vector<std::string> names;
  h.browser.enumerate(probe, &names);
  h.browser.hasMethod(probe, name);
  h.browser.hasProperty(probe, name);
  h.browser.getProperty(probe, name);
  h.browser.getProperty(probe, makeIndex(in));
  h.browser.removeProperty(probe, name);
  h.browser.invokeDefault(probe, makeValues(in, 0, 2));
  h.browser.construct(probe, makeValues(in, 0, 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = harness();
  const size_t objectsBefore = h.browser.objects().liveCount();
  const size_t blocksBefore = h.browser.memory().liveBlocks();

  FuzzedDataProvider in(data, size);
  for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: crossBothWays(in); break;
      case 1: callMember(in); break;
      case 2: setAndReadProperty(in); break;
      default: askAboutMembers(in); break;
    }
  }
  // The host keeps the proxy of the last page object a call was given, with
  // its object, for the next call; the anchor takes that place before the
  // count.
  h.browser.invokeDefault(h.probeObject.asObject(), {h.anchor});
  h.browser.pump();
  // The page has seen the exceptions of its calls; the browser's record of
  // them is the harness's to let go.
  h.browser.clearExceptions();

  const std::string misuse = h.browser.misuseReport();
  if (!misuse.empty() || h.browser.objects().liveCount() != objectsBefore ||
      h.browser.memory().liveBlocks() != blocksBefore) {
    std::fprintf(stderr, "unbalanced: %s objects %zu -> %zu, blocks %zu -> %zu\n", misuse.c_str(),
                 objectsBefore, h.browser.objects().liveCount(), blocksBefore,
                 h.browser.memory().liveBlocks());
    std::abort();
  }
  return 0;
}
