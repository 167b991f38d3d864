#ifndef PLUGINCORE_KEYCODES_H_
#define PLUGINCORE_KEYCODES_H_

// The system's key codes, shared by every platform's keyboard translation.
// Only the keys the translations know are named; every other key is
// kKeyUnknown.

#include <stdint.h>

namespace FB {

enum SystemKeyCode : uint32_t {
  kKeyCapsLock = 3,
  kKeyControl = 5,
  kKeyBackspace = 7,
  kKeyEscape = 9,
  kKeyF1 = 11,
  kKeyF10 = 12,
  kKeyF11 = 13,
  kKeyF12 = 14,
  kKeyF13 = 15,
  kKeyF14 = 16,
  kKeyF15 = 17,
  kKeyF2 = 22,
  kKeyF3 = 26,
  kKeyF4 = 27,
  kKeyF5 = 28,
  kKeyF6 = 29,
  kKeyF7 = 30,
  kKeyF8 = 31,
  kKeyF9 = 32,
  kKeyHelp = 33,
  kKeyPageDown = 49,
  kKeyPageUp = 50,
  kKeyReturn = 52,
  kKeyShift = 56,
  kKeySpace = 58,
  kKeyTab = 60,
  kKeyEnd = 69,
  kKeyHome = 70,
  kKeyCommand = 73,
  kKeyOption = 74,
  kKeyRightShift = 75,
  kKeyRightOption = 76,
  kKeyRightControl = 77,
  kKeyFunction = 78,
  kKeyDelete = 79,
  kKeyLeft = 80,
  kKeyRight = 81,
  kKeyDown = 82,
  kKeyUp = 83,
  kKeyUnknown = 84
};

}  // namespace FB

#endif  // PLUGINCORE_KEYCODES_H_
