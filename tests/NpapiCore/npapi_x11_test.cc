// Our forward declarations of Xlib types must name the very types Xlib
// defines, or passing a browser's XEvent or Region through them would need a
// cast. Checked at compile time; including x11_callbacks.h also compiles its
// layout checks against the real Xlib headers.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <type_traits>

#include "NpapiCore/npapi/declarations.h"
#include "NpapiCore/npapi/x11_callbacks.h"

static_assert(std::is_same<NPEvent, XEvent>::value, "NPEvent is Xlib's XEvent");
static_assert(std::is_same<NPRegion, Region>::value, "NPRegion is Xlib's Region");
static_assert(std::is_same<decltype(NPSetWindowCallbackStruct::colormap), Colormap>::value,
              "colormap is an XID");
