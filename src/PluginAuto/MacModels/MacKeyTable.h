#ifndef PLUGINAUTO_MACMODELS_MACKEYTABLE_H_
#define PLUGINAUTO_MACMODELS_MACKEYTABLE_H_

#include <stdint.h>

namespace FB {

// The system key code (PluginCore/KeyCodes.h) of a Mac virtual key code;
// kKeyUnknown for keys the system does not name.
uint32_t systemKeyFromMac(uint32_t virtualKey);

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_MACKEYTABLE_H_
