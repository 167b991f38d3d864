/*
 * Renders framework plug-in events as single text lines. eventText works through a chain of
 * dynamic_casts, one per event kind, and returns at the first match. Mouse and key kinds share
 * their formatting through mouseText and keyText, and rectangles through rectText. Any kind not
 * matched becomes "other".
 */
#ifndef TESTS_FIXTURE_PLUGIN_EVENTTEXT_H_
#define TESTS_FIXTURE_PLUGIN_EVENTTEXT_H_

// One line of text per window event, with every field, so that tests (and
// pages, through the fixture plug-in) can compare what a sink received.

#include <sstream>
#include <string>

#include "NpapiCore/PluginWindowX11.h"
#include "PluginAuto/MacModels/MacEvents.h"
#include "PluginCore/KeyboardEvents.h"
#include "PluginCore/MouseEvents.h"

namespace fixture {

// The order is top, left, bottom, right, not x, y, width, height; a rect with top 5, left 10,
// bottom 45, right 110 prints as "5,10,45,110".
inline std::string rectText(const FB::WindowRect& r) {
  std::ostringstream out;
  out << r.top << "," << r.left << "," << r.bottom << "," << r.right;
  return out.str();
}

inline std::string mouseText(const char* name, const FB::MouseEvent& e) {
  std::ostringstream out;
  // For example "mousemove 10,20 state=0"; position and state come first for every mouse kind.
  out << name << " " << e.m_x << "," << e.m_y << " state=" << e.m_state;
  // The button and the scroll deltas are added only when the event is of that subclass, so a plain
  // move prints neither.
  if (const FB::MouseButtonEvent* b = dynamic_cast<const FB::MouseButtonEvent*>(&e))
    out << " button=" << b->m_button;
  if (const FB::MouseScrollEvent* s = dynamic_cast<const FB::MouseScrollEvent*>(&e))
    out << " dx=" << s->m_deltaX << " dy=" << s->m_deltaY;
  return out.str();
}

inline std::string keyText(const char* name, const FB::KeyEvent& e) {
  std::ostringstream out;
  out << name << " key=" << e.m_keyCode << " os=" << e.m_osKeyCode << " mods=" << e.m_modifiers;
  return out.str();
}

// Most derived kinds first.
inline std::string eventText(FB::PluginEvent* evt) {
  using namespace FB;
  // A dynamic_cast also succeeds when evt derives from the tested type, so the first test that
  // matches names the line; moving a test can change the word a line begins with.
  if (dynamic_cast<AttachedEvent*>(evt)) return "attached";
  if (dynamic_cast<DetachedEvent*>(evt)) return "detached";
  if (auto* e = dynamic_cast<MouseDoubleClickEvent*>(evt)) return mouseText("doubleclick", *e);
  if (auto* e = dynamic_cast<MouseDownEvent*>(evt)) return mouseText("mousedown", *e);
  if (auto* e = dynamic_cast<MouseUpEvent*>(evt)) return mouseText("mouseup", *e);
  if (auto* e = dynamic_cast<MouseEnteredEvent*>(evt)) return mouseText("mouseenter", *e);
  if (auto* e = dynamic_cast<MouseExitedEvent*>(evt)) return mouseText("mouseexit", *e);
  if (auto* e = dynamic_cast<MouseMoveEvent*>(evt)) return mouseText("mousemove", *e);
  if (auto* e = dynamic_cast<MouseScrollEvent*>(evt)) return mouseText("scroll", *e);
  if (auto* e = dynamic_cast<KeyDownEvent*>(evt)) return keyText("keydown", *e);
  if (auto* e = dynamic_cast<KeyUpEvent*>(evt)) return keyText("keyup", *e);
  if (auto* e = dynamic_cast<TextEvent*>(evt)) return "text '" + e->m_text + "'";
  // The focus state prints as 1 or 0 rather than true or false.
  if (auto* e = dynamic_cast<FocusChangedEvent*>(evt)) return e->m_hasFocus ? "focus 1" : "focus 0";
  // This is tested ahead of the plain "refresh" further down so that, whatever it derives from, an
  // X11 refresh prints its area.
  if (auto* e = dynamic_cast<Npapi::X11RefreshEvent*>(evt))
    return "refresh area=" + rectText(e->m_area);
  if (auto* e = dynamic_cast<CoreGraphicsDraw*>(evt)) {
    std::ostringstream out;
    out << "cgdraw bounds=" << rectText(e->bounds) << " context=" << e->context
        << " clip=" << rectText(e->clip);
    return out.str();
  }
  // The general window kinds come last and print only their name, with no fields.
  if (dynamic_cast<RefreshEvent*>(evt)) return "refresh";
  if (dynamic_cast<ResizedEvent*>(evt)) return "resized";
  if (dynamic_cast<ClipChangedEvent*>(evt)) return "clipchanged";
  if (dynamic_cast<ChangedEvent*>(evt)) return "changed";
  if (auto* e = dynamic_cast<MacEventCocoa*>(evt)) {
    std::ostringstream out;
    out << "cocoa type=" << cocoaEventType(e->msg);
    return out.str();
  }
  if (auto* e = dynamic_cast<MacEventCarbon*>(evt)) {
    std::ostringstream out;
    out << "carbon what=" << e->msg.what;
    return out.str();
  }
  // Any kind not tested above still produces a line, so a test can count it even without its
  // fields.
  return "other";
}

}  // namespace fixture

#endif  // TESTS_FIXTURE_PLUGIN_EVENTTEXT_H_
