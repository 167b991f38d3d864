#ifndef PLUGINCORE_KEYBOARDEVENTS_H_
#define PLUGINCORE_KEYBOARDEVENTS_H_

// Keyboard, text and focus events a window sends its sinks. Key codes are the
// system's own (KeyCodes.h), whatever the platform's keyboard numbering.

#include <stdint.h>

#include <string>

#include "PluginCore/KeyCodes.h"
#include "PluginCore/PluginEvent.h"

namespace FB {

class KeyEvent : public PluginEvent {
 public:
  // osKey is the platform's own code for the key; modifiers are the
  // platform's modifier bits as they came.
  KeyEvent(uint32_t key, uint32_t osKey, uint32_t modifiers)
      : m_keyCode(key), m_osKeyCode(osKey), m_modifiers(modifiers) {}
  uint32_t m_keyCode;
  uint32_t m_osKeyCode;
  uint32_t m_modifiers;
};

class KeyDownEvent : public KeyEvent {
 public:
  KeyDownEvent(uint32_t key, uint32_t osKey, uint32_t modifiers)
      : KeyEvent(key, osKey, modifiers) {}
};

class KeyUpEvent : public KeyEvent {
 public:
  KeyUpEvent(uint32_t key, uint32_t osKey, uint32_t modifiers) : KeyEvent(key, osKey, modifiers) {}
};

// Text typed into the plug-in, as bytes.
class TextEvent : public PluginEvent {
 public:
  explicit TextEvent(const std::string& text) : m_text(text) {}
  std::string m_text;
};

class FocusChangedEvent : public PluginEvent {
 public:
  explicit FocusChangedEvent(bool hasFocus) : m_hasFocus(hasFocus) {}
  bool m_hasFocus;
};

}  // namespace FB

#endif  // PLUGINCORE_KEYBOARDEVENTS_H_
