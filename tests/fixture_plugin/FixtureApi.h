#ifndef TESTS_FIXTURE_PLUGIN_FIXTUREAPI_H_
#define TESTS_FIXTURE_PLUGIN_FIXTUREAPI_H_

// The fixture plug-in's scriptable object: one member per path through the
// bridge that the tests cross, in the order the page sees them.

#include <string>

#include <boost/thread/thread.hpp>

#include "LiveObjects.h"
#include "PluginCore/PluginCore.h"
#include "ScriptingCore/JSAPIAuto.h"

namespace fixture {

class FixtureApi : public FB::JSAPIAuto {
 public:
  explicit FixtureApi(const boost::weak_ptr<FB::PluginCore>& core,
                      MethodObjects methodObjects = MethodObjectsOn);
  ~FixtureApi() override;

  // The core's embedding parameter `name` (undefined when absent).
  FB::variant param(const std::string& name);
  // Values of every type come back as they went in.
  FB::variant echo(const FB::variant& value) { return value; }
  // A script error with exactly the given text.
  void fail(const std::string& message);
  FB::VariantList reverse(const FB::VariantList& list);
  FB::VariantMap makeMap(const std::string& key, const FB::variant& value);
  // The map's keys, sorted, joined with ",".
  std::string mapKeys(const FB::VariantMap& map);
  // The page object's property `name`.
  FB::variant readMember(const FB::JSObjectPtr& object, const std::string& name);
  // A new fixture object, for passing back in.
  FB::JSAPIPtr makeChild();
  // True when `object` is one of our own fixture objects.
  bool isFixtureObject(const FB::variant& object);
  // Calls the page function now, with the arguments, and returns its result.
  FB::variant callBack(const FB::JSObjectPtr& func, const FB::VariantList& args);
  // Calls the page function later from a worker thread with `value`.
  void callBackFromThread(const FB::JSObjectPtr& func, const FB::variant& value);
  // Calls the page function later, asked for from this (the main) thread.
  void callBackLater(const FB::JSObjectPtr& func, const FB::variant& value);
  // Fires "onfixture" with `value` to the page's listeners.
  void fireFixture(const FB::variant& value);

  FB::variant getValue() const { return m_value; }
  void setValue(const FB::variant& value) { m_value = value; }

 private:
  boost::weak_ptr<FB::PluginCore> m_core;
  FB::variant m_value;
  LiveMark m_live;  // declared first of the two: it goes after the workers
  boost::thread_group m_workers;
};

// The same members with method objects off, as a class of its own: the
// choice is one per class (see FB::JSAPIAuto::MethodObjects).
class FixtureDirectApi : public FixtureApi {
 public:
  explicit FixtureDirectApi(const boost::weak_ptr<FB::PluginCore>& core)
      : FixtureApi(core, MethodObjectsOff) {}
};

}  // namespace fixture

#endif  // TESTS_FIXTURE_PLUGIN_FIXTUREAPI_H_
