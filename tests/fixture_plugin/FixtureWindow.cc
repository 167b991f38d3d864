/*
 * Implements the window-event log: record appends eventText's line for each event and reports
 * whether it is an input kind, and registerWindowEvents lets the page read every line.
 */
#include "FixtureWindow.h"

#include "EventText.h"

namespace fixture {

bool WindowEventLog::record(FB::PluginEvent* evt) {
  m_lines.push_back(eventText(evt));
  return dynamic_cast<FB::MouseEvent*>(evt) || dynamic_cast<FB::KeyEvent*>(evt) ||
         dynamic_cast<FB::TextEvent*>(evt) || dynamic_cast<FB::FocusChangedEvent*>(evt);
}

FB::VariantList WindowEventLog::lines() const {
  return FB::VariantList(m_lines.begin(), m_lines.end());
}

void registerWindowEvents(FB::JSAPIAuto& api, const WindowEventLogPtr& log) {
  api.registerMethod("windowEvents",
                     [log](const FB::VariantList&) { return FB::variant(log->lines()); });
}

}  // namespace fixture
