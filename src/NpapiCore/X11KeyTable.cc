/*
 * Maps X hardware key codes to the system's key codes by searching a fixed table of pairs; codes
 * not in the table come back as kKeyUnknown.
 */
#include "NpapiCore/PluginWindowX11.h"

#include "PluginCore/KeyCodes.h"

namespace FB {
namespace Npapi {

namespace {

// One table row: an X key code and the system key code it becomes.
struct KeyPair {
  uint32_t x11;
  uint32_t system;
};

// evdev scan code + 8, for the keys the system numbers.
// clang-format off
const KeyPair kX11Keys[] = {
    {9, kKeyEscape},        {22, kKeyBackspace},     {23, kKeyTab},
    {36, kKeyReturn},       {37, kKeyControl},       {50, kKeyShift},
    {62, kKeyRightShift},   {64, kKeyOption},        {65, kKeySpace},
    {66, kKeyCapsLock},     {67, kKeyF1},            {68, kKeyF2},
    {69, kKeyF3},           {70, kKeyF4},            {71, kKeyF5},
    {72, kKeyF6},           {73, kKeyF7},            {74, kKeyF8},
    {75, kKeyF9},           {76, kKeyF10},           {95, kKeyF11},
    {96, kKeyF12},          {105, kKeyRightControl}, {108, kKeyRightOption},
    {110, kKeyHome},        {111, kKeyUp},           {112, kKeyPageUp},
    {113, kKeyLeft},        {114, kKeyRight},        {115, kKeyEnd},
    {116, kKeyDown},        {117, kKeyPageDown},     {119, kKeyDelete},
    {133, kKeyCommand},     {146, kKeyHelp},         {191, kKeyF13},
    {192, kKeyF14},         {193, kKeyF15},
};
// clang-format on

}  // namespace

// Scans the rows in order and returns the first match, so a repeated X code would shadow later
// rows; e.g. 111 returns kKeyUp, and 0 or any unlisted code returns kKeyUnknown.
uint32_t systemKeyFromX11(uint32_t keycode) {
  for (const KeyPair& pair : kX11Keys) {
    if (pair.x11 == keycode) return pair.system;
  }
  return kKeyUnknown;
}

}  // namespace Npapi
}  // namespace FB
