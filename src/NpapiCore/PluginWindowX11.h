#ifndef NPAPICORE_PLUGINWINDOWX11_H_
#define NPAPICORE_PLUGINWINDOWX11_H_

// The drawing area of a windowless X11 instance: the last NPWindow the
// browser gave, and the translation of the browser's X events into the
// system's own events (the same ones the macOS windows send), offered to the
// window's sinks.

#include "NpapiCore/npapi/declarations.h"
#include "NpapiCore/WindowGeometry.h"
#include "PluginCore/DrawingEvents.h"
#include "PluginCore/PluginWindow.h"

// Xlib's XEvent (the X11 NPEvent), named by its tag so that this header
// needs no Xlib.
union _XEvent;

namespace FB {
namespace Npapi {

// Draw now into `drawable` of `display`; `area` is the part to repaint, in
// the drawable's coordinates (the plug-in sits at the window's x and y).
class X11RefreshEvent : public RefreshEvent {
 public:
  X11RefreshEvent(void* display, unsigned long drawable, const WindowRect& area)
      : m_display(display), m_drawable(drawable), m_area(area) {}
  void* m_display;  // Xlib's Display*
  unsigned long m_drawable;
  WindowRect m_area;
};

class PluginWindowX11 : public PluginWindow {
 public:
  // Stores the geometry and sends ResizedEvent / ClipChangedEvent for what
  // changed.
  void setNPWindow(const NPWindow& window);
  // True when a sink handled the event the X event became; X events with no
  // counterpart are not handled.
  bool handleEvent(const _XEvent& event);

  WindowRect windowBounds() const override { return m_geometry.bounds(); }
  WindowRect windowClip() const override { return m_geometry.clip(); }
  int32_t x() const { return m_geometry.x(); }
  int32_t y() const { return m_geometry.y(); }
  uint32_t width() const { return m_geometry.width(); }
  uint32_t height() const { return m_geometry.height(); }

 private:
  WindowGeometry m_geometry;
};

typedef boost::shared_ptr<PluginWindowX11> PluginWindowX11Ptr;

// The system key code (KeyCodes.h) of an X hardware key code, as the evdev
// keyboard numbering that current X servers use assigns them.
uint32_t systemKeyFromX11(uint32_t keycode);

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_PLUGINWINDOWX11_H_
