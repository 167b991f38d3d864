#ifndef TESTS_FIXTURE_PLUGIN_FIXTUREWINDOW_H_
#define TESTS_FIXTURE_PLUGIN_FIXTUREWINDOW_H_

// What the fixture plug-in's window sends it, kept as text lines for pages
// and tests to read through the member "windowEvents".

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "PluginCore/PluginEvent.h"
#include "ScriptingCore/JSAPIAuto.h"

namespace fixture {

class WindowEventLog {
 public:
  // Records the event; true for the input events the fixture takes (mouse,
  // keys, text and focus), which the browser is then told were handled.
  bool record(FB::PluginEvent* evt);
  FB::VariantList lines() const;

 private:
  std::vector<std::string> m_lines;
};

typedef boost::shared_ptr<WindowEventLog> WindowEventLogPtr;

// Adds "windowEvents()" (the lines so far, oldest first) to `api`.
void registerWindowEvents(FB::JSAPIAuto& api, const WindowEventLogPtr& log);

}  // namespace fixture

#endif  // TESTS_FIXTURE_PLUGIN_FIXTUREWINDOW_H_
