/*
 * Translates Carbon EventRecords for a plug-in window. HandleEvent offers the raw record to the
 * sinks first. Only when none of them takes it does translate turn the record into a mouse, key,
 * draw or move event with coordinates relative to the plug-in.
 */
#include "PluginAuto/MacModels/MacEvents.h"
#include "PluginAuto/MacModels/MacKeyTable.h"
#include "PluginAuto/MacModels/PluginEventMac.h"
#include "PluginAuto/MacModels/Truncation.h"
#include "PluginCore/KeyboardEvents.h"
#include "PluginCore/MouseEvents.h"

namespace FB {

namespace {

struct LocalPoint {
  int16_t x;
  int16_t y;
};

// The rectangle is half-open on the right and bottom, so a point with x equal to right lies
// outside it.
bool inside(const WindowRect& rect, int64_t x, int64_t y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

template <class Event>
bool dispatchButton(PluginWindowMac& window, const LocalPoint& at) {
  Event button(at.x, at.y, 0, MouseButtonEvent::kLeft);
  return window.dispatchEvent(&button);
}

template <class Event>
bool dispatchKey(PluginWindowMac& window, uint32_t message) {
  // Bits 8 to 15 of the message give the Mac key code, and the low 16 bits go along unchanged as
  // the OS key. For example, 0x0C71 gives key code 0x0C and OS key 0x0C71.
  Event key(systemKeyFromMac((message >> 8) & 0xFF), message & 0xFFFF, 0);
  return window.dispatchEvent(&key);
}

}  // namespace

int16_t PluginEventMacCarbon::HandleEvent(void* event) {
  PluginWindowMacPtr window = m_window.lock();
  if (!window || !event) return 0;
  const EventRecord& record = *static_cast<const EventRecord*>(event);
  MacEventCarbon raw(record);
  if (window->dispatchEvent(&raw)) return 1;
  return translate(*window, record);
}

int16_t PluginEventMacCarbon::translate(PluginWindowMac& window, const EventRecord& event) {
  // The global point in the window's space, then relative to the plug-in.
  double px = event.where.h;
  double py = event.where.v;
  m_platform->screenToWindow(window.cgWindow(), &px, &py);
  // Offsets beyond the range of int16_t are clamped, so a local x of 40000 becomes 32767.
  LocalPoint at = {truncateCoordinate<int16_t>(px - window.x()),
                   truncateCoordinate<int16_t>(py - window.y())};
  switch (event.what) {
    case mouseDown: return dispatchButton<MouseDownEvent>(window, at);
    case mouseUp: return dispatchButton<MouseUpEvent>(window, at);
    case keyDown: return dispatchKey<KeyDownEvent>(window, event.message);
    case keyUp: return dispatchKey<KeyUpEvent>(window, event.message);
    case updateEvt: {
      CoreGraphicsDraw draw(window.windowBounds(), window.cgContext(), window.windowClip());
      return window.dispatchEvent(&draw);
    }
    case NPEventType_AdjustCursorEvent:
      // Moves are reported, but the cursor stays the browser's to set.
      if (inside(window.windowClip(), int64_t(at.x) + window.x(), int64_t(at.y) + window.y())) {
        MouseMoveEvent move(at.x, at.y, 0);
        window.dispatchEvent(&move);
      }
      // The result is always 0, even when a sink took the move.
      return 0;
    default: return 0;
  }
}

}  // namespace FB
