// The fixture plug-in: a plug-in library built on the framework with its own
// MIME type, for the fake-browser and real-browser tests.

#include <stdexcept>

#include <boost/make_shared.hpp>

#include "FixtureApi.h"
#include "FixtureStreams.h"
#include "FixtureWindow.h"
#include "LiveObjects.h"
#include "PluginCore/FactoryBase.h"
#include "PluginCore/PluginEvent.h"

namespace fixture {

// The same members under two types: the plain one hands methods out as
// function objects, the direct one does not, so pages and benchmarks can
// compare both ways a browser calls a method.
const char kDirectType[] = "application/x-zvk-fixture-direct";

class FixturePlugin : public FB::PluginCore {
 public:
  explicit FixturePlugin(bool direct) : direct(direct) {}

  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource* /*src*/) override {
    if (dynamic_cast<FB::AttachedEvent*>(evt)) {
      // Lets tests see that a failure inside a browser call stays inside.
      if (paramText("throwonattach")) throw std::runtime_error("attach failed on purpose");
      attached = true;
    }
    return windowEvents->record(evt);
  }
  // It records the window's events, so it takes the drawable and events
  // that only a windowless plug-in gets on X11.
  bool wantsWindowless() override { return true; }
  FB::JSAPIPtr makeScriptableObject() override {
    boost::shared_ptr<FB::PluginCore> self =
        boost::static_pointer_cast<FB::PluginCore>(shared_from_this());
    boost::shared_ptr<FixtureApi> api;
    if (direct) {
      api = boost::make_shared<FixtureDirectApi>(self);
    } else {
      api = boost::make_shared<FixtureApi>(self);
    }
    api->registerAttribute("attachedAtCreation", attached, true);
    registerWindowEvents(*api, windowEvents);
    addStreamMembers(*api, self);
    return api;
  }
  const bool direct;  // methods without method objects
  bool attached = false;
  WindowEventLogPtr windowEvents = boost::make_shared<WindowEventLog>();
  LiveMark live;
};

class FixtureFactory : public FB::FactoryBase {
 public:
  FB::PluginCorePtr makePluginCore(const std::string& mimetype) override {
    return boost::make_shared<FixturePlugin>(mimetype == kDirectType);
  }
};

}  // namespace fixture

// For a test browser: see LiveObjects.h.
extern "C" __attribute__((visibility("default"))) int zvkTestLiveObjects() {
  return fixture::LiveMark::count().load();
}

namespace FB {

FactoryBasePtr createFactory() { return boost::make_shared<fixture::FixtureFactory>(); }

const char* pluginIdentityName() { return "zvkfixture"; }

const char* pluginMimeDescription() {
  return "application/x-zvk-fixture,version=1.0::Framework Fixture Plugin;"
         "application/x-zvk-fixture-direct::Framework Fixture Plugin, methods called directly;";
}

}  // namespace FB
