/*
 * Defines the pointer event hierarchy: every event carries a position and modifier state, button
 * events add which button, scroll events add two deltas, and entering and exiting are kinds of
 * move. A sink can test at any level with dynamic_cast, so one that catches MouseMoveEvent also
 * catches entering and exiting.
 */
#ifndef PLUGINCORE_MOUSEEVENTS_H_
#define PLUGINCORE_MOUSEEVENTS_H_

// Pointer events a window sends its sinks, the same on every platform.
// Coordinates are plug-in-local.

#include <stdint.h>

#include "PluginCore/PluginEvent.h"

namespace FB {

class MouseEvent : public PluginEvent {
 public:
  // Bits of `state`.
  enum { kShift = 1, kControl = 2, kOption = 4 };

  MouseEvent(int32_t x, int32_t y, uint32_t state) : m_x(x), m_y(y), m_state(state) {}
  int32_t m_x;
  int32_t m_y;
  // The kShift, kControl and kOption bits combined with OR; 3, for example, means shift and
  // control are held.
  uint32_t m_state;
};

class MouseMoveEvent : public MouseEvent {
 public:
  MouseMoveEvent(int32_t x, int32_t y, uint32_t state) : MouseEvent(x, y, state) {}
};

class MouseEnteredEvent : public MouseMoveEvent {
 public:
  MouseEnteredEvent(int32_t x, int32_t y, uint32_t state) : MouseMoveEvent(x, y, state) {}
};

class MouseExitedEvent : public MouseMoveEvent {
 public:
  MouseExitedEvent(int32_t x, int32_t y, uint32_t state) : MouseMoveEvent(x, y, state) {}
};

class MouseButtonEvent : public MouseEvent {
 public:
  enum Button { kLeft = 0, kMiddle = 1, kRight = 2 };

  MouseButtonEvent(int32_t x, int32_t y, uint32_t state, Button button)
      : MouseEvent(x, y, state), m_button(button) {}
  Button m_button;
};

class MouseDownEvent : public MouseButtonEvent {
 public:
  MouseDownEvent(int32_t x, int32_t y, uint32_t state, Button button)
      : MouseButtonEvent(x, y, state, button) {}
};

class MouseUpEvent : public MouseButtonEvent {
 public:
  MouseUpEvent(int32_t x, int32_t y, uint32_t state, Button button)
      : MouseButtonEvent(x, y, state, button) {}
};

// Not derived from MouseDownEvent, so a sink that looks for button presses by type does not see
// double clicks.
class MouseDoubleClickEvent : public MouseButtonEvent {
 public:
  MouseDoubleClickEvent(int32_t x, int32_t y, uint32_t state, Button button)
      : MouseButtonEvent(x, y, state, button) {}
};

// Positive deltas scroll up and left.
class MouseScrollEvent : public MouseEvent {
 public:
  MouseScrollEvent(int32_t x, int32_t y, uint32_t state, double dx, double dy)
      : MouseEvent(x, y, state), m_deltaX(dx), m_deltaY(dy) {}
  // Fractional amounts are kept as given.
  double m_deltaX;
  double m_deltaY;
};

}  // namespace FB

#endif  // PLUGINCORE_MOUSEEVENTS_H_
