#ifndef PLUGINCORE_PLUGINWINDOW_H_
#define PLUGINCORE_PLUGINWINDOW_H_

// The drawing area the browser gives an instance. The core attaches to it
// as a sink; platform windows add their drawing and event translation.

#include <stdint.h>

#include "PluginCore/PluginEventSource.h"

namespace FB {

// A rectangle in the browser window's coordinates, top first as in NPRect.
struct WindowRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

inline bool operator==(const WindowRect& a, const WindowRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class PluginWindow : public PluginEventSource {
 public:
  virtual ~PluginWindow() {}
  // The plug-in's rectangle in window coordinates; empty until the browser
  // has placed it.
  virtual WindowRect windowBounds() const { return WindowRect(); }
  // The visible part of it.
  virtual WindowRect windowClip() const { return WindowRect(); }
};

typedef boost::shared_ptr<PluginWindow> PluginWindowPtr;

}  // namespace FB

#endif  // PLUGINCORE_PLUGINWINDOW_H_
