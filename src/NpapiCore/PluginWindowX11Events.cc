// X events to the system's events. Kept apart: Xlib's headers define macros
// that other files should not see.

#include "NpapiCore/npapi/platform.h"

#if defined(ZVK_NPAPI_X11)

#include <X11/Xlib.h>

#include "NpapiCore/PluginWindowX11.h"
#include "PluginCore/KeyboardEvents.h"
#include "PluginCore/MouseEvents.h"

namespace FB {
namespace Npapi {

namespace {

// Keeps only Shift, Control and Mod1, with Mod1 becoming kOption; every other X modifier bit is
// dropped, so e.g. Mod4 alone gives 0.
uint32_t mouseState(unsigned int xstate) {
  uint32_t state = 0;
  if (xstate & ShiftMask) state |= MouseEvent::kShift;
  if (xstate & ControlMask) state |= MouseEvent::kControl;
  if (xstate & Mod1Mask) state |= MouseEvent::kOption;
  return state;
}

// X numbers the buttons 1 left, 2 middle, 3 right; 4 to 7 are the wheel.
bool pressedButton(unsigned int xbutton, MouseButtonEvent::Button* button) {
  switch (xbutton) {
    case Button1: *button = MouseButtonEvent::kLeft; return true;
    case Button2: *button = MouseButtonEvent::kMiddle; return true;
    case Button3: *button = MouseButtonEvent::kRight; return true;
    default: return false;
  }
}

// Both deltas are zeroed first so an unrecognised button leaves no stale values behind; e.g.
// button 5 gives dx 0 and dy -1.
bool wheelStep(unsigned int xbutton, double* dx, double* dy) {
  *dx = 0;
  *dy = 0;
  switch (xbutton) {
    // Buttons 4 and 5 scroll vertically, 6 and 7 horizontally, and the first of each pair counts
    // as +1.
    case 4: *dy = 1; return true;
    case 5: *dy = -1; return true;
    case 6: *dx = 1; return true;
    case 7: *dx = -1; return true;
    default: return false;
  }
}

// Buttons 1 to 3 become down or up events and wheel buttons become one scroll event. Anything
// else, including the release of a wheel button, returns false without reaching a sink.
bool dispatchButton(PluginWindowX11& window, const XButtonEvent& e, bool press) {
  uint32_t state = mouseState(e.state);
  MouseButtonEvent::Button button;
  if (pressedButton(e.button, &button)) {
    if (press) {
      MouseDownEvent down(e.x, e.y, state, button);
      return window.dispatchEvent(&down);
    }
    MouseUpEvent up(e.x, e.y, state, button);
    return window.dispatchEvent(&up);
  }
  double dx, dy;
  // One wheel step is a press and a release; the press carries it.
  if (press && wheelStep(e.button, &dx, &dy)) {
    MouseScrollEvent scroll(e.x, e.y, state, dx, dy);
    return window.dispatchEvent(&scroll);
  }
  return false;
}

// The raw X key code and X modifier state travel with the translated key, so a sink can still tell
// apart keys that all map to kKeyUnknown.
bool dispatchKey(PluginWindowX11& window, const XKeyEvent& e, bool press) {
  uint32_t key = systemKeyFromX11(e.keycode);
  if (press) {
    KeyDownEvent down(key, e.keycode, e.state);
    return window.dispatchEvent(&down);
  }
  KeyUpEvent up(key, e.keycode, e.state);
  return window.dispatchEvent(&up);
}

bool dispatchExpose(PluginWindowX11& window, const XGraphicsExposeEvent& e) {
  // WindowRect is ordered top, left, bottom, right; e.g. x 10, y 20, width 30, height 5 gives {20,
  // 10, 25, 40}.
  WindowRect area = {e.y, e.x, e.y + e.height, e.x + e.width};
  X11RefreshEvent refresh(e.display, e.drawable, area);
  return window.dispatchEvent(&refresh);
}

}  // namespace

// Returns whatever the sinks answer for the translated event; event types with no counterpart
// return false without being dispatched.
bool PluginWindowX11::handleEvent(const XEvent& event) {
  switch (event.type) {
    case GraphicsExpose: return dispatchExpose(*this, event.xgraphicsexpose);
    case ButtonPress:
    case ButtonRelease: return dispatchButton(*this, event.xbutton, event.type == ButtonPress);
    case MotionNotify: {
      MouseMoveEvent move(event.xmotion.x, event.xmotion.y, mouseState(event.xmotion.state));
      return dispatchEvent(&move);
    }
    case EnterNotify: {
      // Crossing events are sent with a modifier state of 0, unlike motion events, which carry the
      // X state.
      MouseEnteredEvent entered(event.xcrossing.x, event.xcrossing.y, 0);
      return dispatchEvent(&entered);
    }
    case LeaveNotify: {
      MouseExitedEvent exited(event.xcrossing.x, event.xcrossing.y, 0);
      return dispatchEvent(&exited);
    }
    case KeyPress:
    case KeyRelease: return dispatchKey(*this, event.xkey, event.type == KeyPress);
    case FocusIn:
    case FocusOut: {
      FocusChangedEvent focus(event.type == FocusIn);
      return dispatchEvent(&focus);
    }
    default: return false;
  }
}

}  // namespace Npapi
}  // namespace FB

#else  // !ZVK_NPAPI_X11

#include "NpapiCore/PluginWindowX11.h"

namespace FB {
namespace Npapi {

// Browsers without X send no X events.
bool PluginWindowX11::handleEvent(const _XEvent&) { return false; }

}  // namespace Npapi
}  // namespace FB

#endif  // ZVK_NPAPI_X11
