/*
 * Translates NPCocoaEvent records for a plug-in window. HandleEvent offers the raw record to the
 * sinks first and, if none takes it, translate maps each event type to a draw, mouse, key,
 * modifier, focus or text event. Coordinates are clamped to int32_t, and key events carry both the
 * system key and the first unmodified character. The handler keeps the last modifier flags between
 * calls, so each flags-changed event is compared with the one before it.
 */
#include "PluginAuto/MacModels/MacEvents.h"
#include "PluginAuto/MacModels/MacKeyTable.h"
#include "PluginAuto/MacModels/PluginEventMac.h"
#include "PluginAuto/MacModels/Truncation.h"
#include "PluginCore/KeyboardEvents.h"
#include "PluginCore/MouseEvents.h"

namespace FB {

namespace {

// NSEvent's modifier-flag bits.
const uint32_t kShiftFlag = 0x20000;
const uint32_t kControlFlag = 0x40000;
const uint32_t kOptionFlag = 0x80000;
const uint32_t kCommandFlag = 0x100000;

struct ModifierKey {
  uint32_t flag;
  uint32_t key;
  const char* name;
};

// The order of these entries is the order in which modifiers that change together are reported.
const ModifierKey kModifierKeys[] = {
    {kShiftFlag, kKeyShift, "Shift"},
    {kControlFlag, kKeyControl, "Control"},
    {kOptionFlag, kKeyOption, "Option"},
    {kCommandFlag, kKeyCommand, "Command"},
};

// Shift, control and option as MouseEvent state bits 0 to 2.
uint32_t mouseState(uint32_t modifierFlags) { return (modifierFlags >> 17) & 7; }

// Cocoa numbers the buttons 0 left, 1 right, 2 middle.
bool buttonOf(int32_t buttonNumber, MouseButtonEvent::Button* button) {
  switch (buttonNumber) {
    case 0: *button = MouseButtonEvent::kLeft; return true;
    case 1: *button = MouseButtonEvent::kRight; return true;
    case 2: *button = MouseButtonEvent::kMiddle; return true;
    default: return false;
  }
}

bool dispatchDraw(PluginWindowMac& window, const NPCocoaEvent& event) {
  const auto& d = event.data.draw;
  // The clip is built from the draw rect's y, x, y+height and x+width, each clamped to int32_t.
  // For example, x 5, y 10, width 20 and height 30 give 10, 5, 40 and 25.
  WindowRect clip = {truncateCoordinate<int32_t>(d.y), truncateCoordinate<int32_t>(d.x),
                     truncateCoordinate<int32_t>(d.y + d.height),
                     truncateCoordinate<int32_t>(d.x + d.width)};
  CoreGraphicsDraw draw(window.windowBounds(), d.context, clip);
  return window.dispatchEvent(&draw);
}

template <class Event>
bool dispatchPointer(PluginWindowMac& window, const NPCocoaEvent& event, uint32_t state) {
  Event pointer(truncateCoordinate<int32_t>(event.data.mouse.pluginX),
                truncateCoordinate<int32_t>(event.data.mouse.pluginY), state);
  return window.dispatchEvent(&pointer);
}

}  // namespace

int16_t PluginEventMacCocoa::HandleEvent(void* event) {
  PluginWindowMacPtr window = m_window.lock();
  if (!window || !event) return 0;
  const NPCocoaEvent& record = *static_cast<const NPCocoaEvent*>(event);
  MacEventCocoa raw(record);
  if (window->dispatchEvent(&raw)) return 1;
  return translate(*window, record) ? 1 : 0;
}

bool PluginEventMacCocoa::translate(PluginWindowMac& window, const NPCocoaEvent& event) {
  switch (cocoaEventType(event)) {
    case NPCocoaEventDrawRect: return dispatchDraw(window, event);
    case NPCocoaEventMouseDown:
    case NPCocoaEventMouseUp:
    case NPCocoaEventMouseMoved:
    case NPCocoaEventScrollWheel: return dispatchMouse(window, event);
    // Entered, exited and dragged events carry no modifier state and no button.
    case NPCocoaEventMouseEntered: return dispatchPointer<MouseEnteredEvent>(window, event, 0);
    case NPCocoaEventMouseExited: return dispatchPointer<MouseExitedEvent>(window, event, 0);
    case NPCocoaEventMouseDragged: return dispatchPointer<MouseMoveEvent>(window, event, 0);
    case NPCocoaEventKeyDown:
    case NPCocoaEventKeyUp: return dispatchKey(window, event);
    case NPCocoaEventFlagsChanged:
      return dispatchFlagsChanged(window, event.data.key.modifierFlags);
    case NPCocoaEventFocusChanged: {
      FocusChangedEvent focus(event.data.focus.hasFocus != 0);
      return window.dispatchEvent(&focus);
    }
    case NPCocoaEventTextInput: {
      TextEvent text(textOf(event.data.text.text));
      return window.dispatchEvent(&text);
    }
    default: return false;
  }
}

bool PluginEventMacCocoa::dispatchMouse(PluginWindowMac& window, const NPCocoaEvent& event) {
  const auto& m = event.data.mouse;
  // Shift (0x20000) becomes state 1, control (0x40000) becomes 2 and option (0x80000) becomes 4.
  // Command lies outside these three bits and is dropped.
  uint32_t state = mouseState(m.modifierFlags);
  MouseButtonEvent::Button button;
  // A button number above 2 leaves the event unhandled. This applies to move and scroll-wheel
  // events too, since they pass through the same check.
  if (!buttonOf(m.buttonNumber, &button)) return false;
  int32_t x = truncateCoordinate<int32_t>(m.pluginX);
  int32_t y = truncateCoordinate<int32_t>(m.pluginY);
  switch (cocoaEventType(event)) {
    case NPCocoaEventMouseDown: {
      // Only a click count of exactly 2 becomes a double click, so the third click of a triple
      // click is sent as a plain down.
      if (m.clickCount == 2) {
        MouseDoubleClickEvent twice(x, y, state, button);
        return window.dispatchEvent(&twice);
      }
      MouseDownEvent down(x, y, state, button);
      return window.dispatchEvent(&down);
    }
    case NPCocoaEventMouseUp: {
      MouseUpEvent up(x, y, state, button);
      return window.dispatchEvent(&up);
    }
    case NPCocoaEventMouseMoved: {
      MouseMoveEvent move(x, y, state);
      return window.dispatchEvent(&move);
    }
    // Only the scroll wheel reaches this branch. Its deltas are passed on as they arrived.
    default: {
      MouseScrollEvent scroll(x, y, state, m.deltaX, m.deltaY);
      return window.dispatchEvent(&scroll);
    }
  }
}

bool PluginEventMacCocoa::dispatchKey(PluginWindowMac& window, const NPCocoaEvent& event) {
  const auto& k = event.data.key;
  uint32_t key = systemKeyFromMac(k.keyCode);
  // A key with no characters (a dead key, say) has no OS key code.
  boost::optional<uint16_t> first;
  // The characters may be null. In that case, or when the platform finds no first character, the
  // OS key is 0.
  if (k.charactersIgnoringModifiers)
    first = m_platform->firstCharacter(k.charactersIgnoringModifiers);
  uint32_t osKey = first ? *first : 0;
  if (cocoaEventType(event) == NPCocoaEventKeyDown) {
    // Unlike mouse events, key events pass the full Cocoa modifier flags, command included.
    KeyDownEvent down(key, osKey, k.modifierFlags);
    return window.dispatchEvent(&down);
  }
  KeyUpEvent up(key, osKey, k.modifierFlags);
  return window.dispatchEvent(&up);
}

bool PluginEventMacCocoa::dispatchFlagsChanged(PluginWindowMac& window, uint32_t flags) {
  uint32_t previous = m_lastModifierFlags;
  m_lastModifierFlags = flags;
  // Every modifier that changed is reported, in this order: the stored
  // flags already hold them all, so one left out now would never be.
  bool handled = false;
  for (const ModifierKey& modifier : kModifierKeys) {
    // Bits unchanged since the last call are skipped. For example, previous 0x20000 and now
    // 0x60000 report only control going down.
    if (((previous ^ flags) & modifier.flag) == 0) continue;
    if (flags & modifier.flag) {
      m_platform->systemLog(std::string(modifier.name) + " pressed!");
      // The modifier's own flag bit is sent as the OS key value.
      KeyDownEvent down(modifier.key, modifier.flag, 0);
      // Every changed modifier is dispatched even after a sink has taken one. The result is true
      // if any sink took any of them.
      handled = window.dispatchEvent(&down) || handled;
    } else {
      m_platform->systemLog(std::string(modifier.name) + " depressed!");
      KeyUpEvent up(modifier.key, modifier.flag, 0);
      handled = window.dispatchEvent(&up) || handled;
    }
  }
  return handled;
}

std::string PluginEventMacCocoa::textOf(NPNSString* text) {
  if (!text) return std::string();
  std::string converted;
  // Off macOS the platform returns true with an empty string, so text there is always empty.
  if (m_platform->defaultCString(text, &converted)) return converted;
  // Text the C-string encoding cannot hold is kept, as UTF-8.
  return m_platform->utf8String(text);
}

}  // namespace FB
