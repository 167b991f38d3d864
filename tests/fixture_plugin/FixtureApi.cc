/*
 * Implements the fixture's scriptable object. The constructor registers each page-visible member
 * with JSAPIAuto, bound to this instance. The methods return values across the bridge, throw
 * script_error (which the page sees as an error), or call page functions: now, queued from the
 * calling thread, or queued from a worker thread. The plug-in core is held only weakly, so members
 * that need it must cope with its absence. The destructor joins every worker that
 * callBackFromThread started.
 */
#include "FixtureApi.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/make_shared.hpp>

#include "ScriptingCore/JSObject.h"
#include "ScriptingCore/script_error.h"

namespace fixture {

FixtureApi::FixtureApi(const boost::weak_ptr<FB::PluginCore>& core, MethodObjects methodObjects)
    : FB::JSAPIAuto("<fixture object>", methodObjects), m_core(core) {
  registerMethod("param", FB::make_method(this, &FixtureApi::param));
  registerMethod("echo", FB::make_method(this, &FixtureApi::echo));
  registerMethod("fail", FB::make_method(this, &FixtureApi::fail));
  registerMethod("reverse", FB::make_method(this, &FixtureApi::reverse));
  registerMethod("makeMap", FB::make_method(this, &FixtureApi::makeMap));
  registerMethod("mapKeys", FB::make_method(this, &FixtureApi::mapKeys));
  registerMethod("readMember", FB::make_method(this, &FixtureApi::readMember));
  registerMethod("makeChild", FB::make_method(this, &FixtureApi::makeChild));
  registerMethod("isFixtureObject", FB::make_method(this, &FixtureApi::isFixtureObject));
  registerMethod("callBack", FB::make_method(this, &FixtureApi::callBack));
  registerMethod("callBackFromThread", FB::make_method(this, &FixtureApi::callBackFromThread));
  registerMethod("callBackLater", FB::make_method(this, &FixtureApi::callBackLater));
  registerMethod("fireFixture", FB::make_method(this, &FixtureApi::fireFixture));
  // "value" is a read-write property stored in m_value; it holds whatever the page last set.
  registerProperty("value", FB::make_property(this, &FixtureApi::getValue, &FixtureApi::setValue));
}

FixtureApi::~FixtureApi() {
  // Workers only hand a call to the browser and end; wait for them so none
  // outlives the object (or the library).
  m_workers.join_all();
}

// The message text reaches the page unchanged as the error.
void FixtureApi::fail(const std::string& message) { throw FB::script_error(message); }

FB::VariantList FixtureApi::reverse(const FB::VariantList& list) {
  // Reverse iterators build the copy back to front; an empty list gives an empty list.
  return FB::VariantList(list.rbegin(), list.rend());
}

FB::VariantMap FixtureApi::makeMap(const std::string& key, const FB::variant& value) {
  FB::VariantMap map;
  // Because "kind" is written second, makeMap("kind", 5) returns {kind: "fixture"}: the caller's
  // value is overwritten.
  map[key] = value;
  map["kind"] = std::string("fixture");
  return map;
}

std::string FixtureApi::mapKeys(const FB::VariantMap& map) {
  std::vector<std::string> keys;
  // Keys appear in the map's own iteration order; an empty map yields an empty string.
  for (const FB::VariantMap::value_type& entry : map) keys.push_back(entry.first);
  return boost::algorithm::join(keys, ",");
}

FB::variant FixtureApi::readMember(const FB::JSObjectPtr& object, const std::string& name) {
  // A null page object becomes a script error rather than a call through null.
  if (!object) throw FB::script_error("readMember needs an object");
  return object->GetProperty(name);
}

FB::variant FixtureApi::param(const std::string& name) {
  // If the core is already gone, the lock fails and the page gets an empty (undefined) value.
  FB::PluginCorePtr core = m_core.lock();
  return core ? core->paramValue(name) : FB::variant();
}

FB::JSAPIPtr FixtureApi::makeChild() {
  // The child keeps its parent's method-object choice: with it off the child is a
  // FixtureDirectApi, otherwise a default FixtureApi.
  if (!m_allowMethodObjects) return boost::make_shared<FixtureDirectApi>(m_core);
  return boost::make_shared<FixtureApi>(m_core);
}

bool FixtureApi::isFixtureObject(const FB::variant& object) {
  FB::JSAPIPtr api;
  try {
    // Values that are not objects make the conversion throw, which gives false rather than an
    // error.
    api = object.convert_cast<FB::JSAPIPtr>();
  } catch (const std::exception&) {
    return false;
  }
  // A page-side object that wraps a plug-in object is unwrapped to its JSAPI first;
  // FixtureDirectApi derives from FixtureApi, so it counts as well.
  if (FB::JSObjectPtr page = boost::dynamic_pointer_cast<FB::JSObject>(api)) {
    api = page->getJSAPI();
  }
  return boost::dynamic_pointer_cast<FixtureApi>(api) != nullptr;
}

FB::variant FixtureApi::callBack(const FB::JSObjectPtr& func, const FB::VariantList& args) {
  if (!func) throw FB::script_error("callBack needs a function");
  // The call is synchronous, so the page function's return value becomes this method's result.
  return func->Invoke("", args);
}

void FixtureApi::callBackFromThread(const FB::JSObjectPtr& func, const FB::variant& value) {
  if (!func) throw FB::script_error("callBackFromThread needs a function");
  // func and value are copied into the thread, which only queues the call and ends; the
  // destructor's join waits for it.
  m_workers.create_thread([func, value] {
    try {
      func->InvokeAsync("", FB::VariantList(1, value));
    } catch (const std::exception&) {
      // The page went away first; nothing to call.
    }
  });
}

void FixtureApi::callBackLater(const FB::JSObjectPtr& func, const FB::variant& value) {
  if (!func) throw FB::script_error("callBackLater needs a function");
  // The same queued call, made from the calling thread with no worker, so the page can tell the
  // two paths apart.
  func->InvokeAsync("", FB::VariantList(1, value));
}

void FixtureApi::fireFixture(const FB::variant& value) {
  // Listeners get a single argument, the value.
  FireEvent("onfixture", FB::VariantList(1, value));
}

}  // namespace fixture
