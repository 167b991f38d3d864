#ifndef NPAPICORE_NPAPI_X11_CALLBACKS_H_
#define NPAPICORE_NPAPI_X11_CALLBACKS_H_

// What NPWindow.ws_info points to on X11, and the print variant. Kept out of
// the other declarations because it needs Xlib, whose macros (None, Bool,
// Status, True...) should reach only the files that deal with X.
//
// Browsers do not set the type tag reliably (zero instead of NP_SETWINDOW),
// so never dispatch on it.

#include <stdint.h>
#include <stdio.h>
#include <X11/Xlib.h>

#include "NpapiCore/npapi/layout_expect.h"
#include "NpapiCore/npapi/platform.h"
#include "NpapiCore/npapi/structs.h"

#if !defined(ZVK_NPAPI_X11)
#error "x11_callbacks.h is for X11 builds only."
#endif

constexpr int32_t NP_SETWINDOW = 1;
constexpr int32_t NP_PRINT = 2;

struct NPAnyCallbackStruct {
  int32_t type;
};

// For a windowless plug-in: the display, and the visual, colormap and depth
// of the drawable the next paint event will name.
struct NPSetWindowCallbackStruct {
  int32_t type;
  Display* display;
  Visual* visual;
  Colormap colormap;
  unsigned int depth;
};

struct NPPrintCallbackStruct {
  int32_t type;
  FILE* fp;
};

ZVK_NP_SIZE(NPAnyCallbackStruct, 4, 4, -1, -1);
ZVK_NP_SIZE(NPSetWindowCallbackStruct, 20, 40, -1, -1);
ZVK_NP_ALIGN(NPSetWindowCallbackStruct, 4, 8, -1, -1);
ZVK_NP_OFFSET(NPSetWindowCallbackStruct, display, 4, 8, -1, -1);
ZVK_NP_OFFSET(NPSetWindowCallbackStruct, visual, 8, 16, -1, -1);
ZVK_NP_OFFSET(NPSetWindowCallbackStruct, colormap, 12, 24, -1, -1);
ZVK_NP_OFFSET(NPSetWindowCallbackStruct, depth, 16, 32, -1, -1);
ZVK_NP_SIZE(NPPrintCallbackStruct, 8, 16, -1, -1);
ZVK_NP_OFFSET(NPPrintCallbackStruct, fp, 4, 8, -1, -1);
// The event record the browser passes to NPP_HandleEvent on X11.
ZVK_NP_SIZE(NPEvent, 96, 192, -1, -1);
ZVK_NP_ALIGN(NPEvent, 4, 8, -1, -1);

#endif  // NPAPICORE_NPAPI_X11_CALLBACKS_H_
