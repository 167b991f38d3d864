/*
 * Turns Mac virtual key codes into system key codes by a linear search of a fixed pair table.
 * Codes missing from the table give kKeyUnknown.
 */
#include "PluginAuto/MacModels/MacKeyTable.h"

#include "PluginCore/KeyCodes.h"

namespace FB {

namespace {

// One mapping: a Mac virtual key code and its KeyCodes.h constant.
struct KeyPair {
  uint32_t mac;
  uint32_t system;
};

// 39 pairs with no repeated Mac code. Order does not matter to the search, but if a code were
// repeated, its first entry would win.
const KeyPair kMacKeys[] = {
    {0x24, kKeyReturn},       {0x30, kKeyTab},      {0x31, kKeySpace},      {0x33, kKeyBackspace},
    {0x35, kKeyEscape},       {0x37, kKeyCommand},  {0x38, kKeyShift},      {0x39, kKeyCapsLock},
    {0x3A, kKeyOption},       {0x3B, kKeyControl},  {0x3C, kKeyRightShift}, {0x3D, kKeyRightOption},
    {0x3E, kKeyRightControl}, {0x3F, kKeyFunction}, {0x60, kKeyF5},         {0x61, kKeyF6},
    {0x62, kKeyF7},           {0x63, kKeyF3},       {0x64, kKeyF8},         {0x65, kKeyF9},
    {0x67, kKeyF11},          {0x69, kKeyF13},      {0x6B, kKeyF14},        {0x6D, kKeyF10},
    {0x6F, kKeyF12},          {0x71, kKeyF15},      {0x72, kKeyHelp},       {0x73, kKeyHome},
    {0x74, kKeyPageUp},       {0x75, kKeyDelete},   {0x76, kKeyF4},         {0x77, kKeyEnd},
    {0x78, kKeyF2},           {0x79, kKeyPageDown}, {0x7A, kKeyF1},         {0x7B, kKeyLeft},
    {0x7C, kKeyRight},        {0x7D, kKeyDown},     {0x7E, kKeyUp},
};

}  // namespace

uint32_t systemKeyFromMac(uint32_t virtualKey) {
  // For example, 0x7B returns kKeyLeft, while 0x00 matches nothing and falls through to
  // kKeyUnknown.
  for (const KeyPair& pair : kMacKeys) {
    if (pair.mac == virtualKey) return pair.system;
  }
  return kKeyUnknown;
}

}  // namespace FB
