// The fixture plug-in: a plug-in library built on the framework with its own
// MIME type, for the fake-browser and real-browser tests.

#include <stdexcept>

#include <boost/make_shared.hpp>

#include "FixtureApi.h"
#include "FixtureWindow.h"
#include "FixtureStreams.h"
#include "PluginCore/FactoryBase.h"
#include "PluginCore/PluginEvent.h"

namespace fixture {

class FixturePlugin : public FB::PluginCore {
 public:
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
    boost::shared_ptr<FixtureApi> api = boost::make_shared<FixtureApi>(
        boost::static_pointer_cast<FB::PluginCore>(shared_from_this()));
    api->registerAttribute("attachedAtCreation", attached, true);
    registerWindowEvents(*api, windowEvents);
    addStreamMembers(*api, boost::static_pointer_cast<FB::PluginCore>(shared_from_this()));
    return api;
  }
  bool attached = false;
  WindowEventLogPtr windowEvents = boost::make_shared<WindowEventLog>();
};

class FixtureFactory : public FB::FactoryBase {
 public:
  FB::PluginCorePtr makePluginCore(const std::string& /*mimetype*/) override {
    return boost::make_shared<FixturePlugin>();
  }
};

}  // namespace fixture

namespace FB {

FactoryBasePtr createFactory() { return boost::make_shared<fixture::FixtureFactory>(); }

const char* pluginIdentityName() { return "zvkfixture"; }

const char* pluginMimeDescription() {
  return "application/x-zvk-fixture,version=1.0::Framework Fixture Plugin;";
}

}  // namespace FB
