#ifndef NPAPICORE_NPAPI_STRUCTS_H_
#define NPAPICORE_NPAPI_STRUCTS_H_

// Records passed by pointer between browser and plug-in: instance, streams,
// window, printing and the asynchronous drawing surface. On 32-bit macOS all
// of them follow the mac68k layout, which moves one field (see NPFullPrint).

#include "NpapiCore/npapi/basic_types.h"
#include "NpapiCore/npapi/platform.h"

#if defined(ZVK_NPAPI_X11)
// Xlib's own tags, so that these types are the very XEvent and Region of
// <X11/Xlib.h> and <X11/Xutil.h> without dragging Xlib's macros into every file.
union _XEvent;
struct _XRegion;
typedef union _XEvent NPEvent;
typedef struct _XRegion* NPRegion;
typedef void NPMenu;
#else
// A Core Graphics path (or a QuickDraw region in the 32-bit past).
typedef void* NPRegion;
#endif

// Stand-ins for Cocoa objects (toll-free bridged with their CF types).
struct NPNSString;
struct NPNSWindow;
struct NPNSMenu;
#if defined(ZVK_NPAPI_MAC)
typedef NPNSMenu NPMenu;
#endif

ZVK_NP_BEGIN_MAC68K

// pdata belongs to the plug-in, ndata to the browser.
struct NPP_t {
  void* pdata;
  void* ndata;
};

struct NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  uint32_t end;           // total length, 0 if unknown; 32 bits on every target
  uint32_t lastmodified;  // seconds, 0 if unknown
  void* notifyData;
  // HTTP only: status line and "Name: Value" lines, each ending in '\n'.
  // Valid from NPP_NewStream on; copy it to keep it.
  const char* headers;
};

// Requested ranges of a seekable stream; a negative offset counts from the end.
struct NPByteRange {
  int32_t offset;
  uint32_t length;
  NPByteRange* next;
};

// buf comes from NPN_MemAlloc; the browser owns it once handed over.
struct NPSavedData {
  int32_t len;
  void* buf;
};

// Note the order: top and left come first.
struct NPRect {
  uint16_t top;
  uint16_t left;
  uint16_t bottom;
  uint16_t right;
};

struct NPSize {
  int32_t width;
  int32_t height;
};

enum NPWindowType { NPWindowTypeWindow = 1, NPWindowTypeDrawable };

// window: the X window id (windowed) or NULL (windowless) on X11; NULL under
// the Cocoa event model and an NP_CGContext* under Carbon with Core Graphics.
struct NPWindow {
  void* window;
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
  NPRect clipRect;
#if defined(ZVK_NPAPI_X11)
  void* ws_info;  // NPSetWindowCallbackStruct*
#endif
  NPWindowType type;
};

// With mac68k packing, platformPrint follows the two flags directly.
struct NPFullPrint {
  NPBool pluginPrinted;
  NPBool printOne;
  void* platformPrint;
};

struct NPEmbedPrint {
  NPWindow window;
  void* platformPrint;
};

struct NPPrint {
  uint16_t mode;  // NP_FULL or NP_EMBED selects the union member
  union {
    NPFullPrint fullPrint;
    NPEmbedPrint embedPrint;
  } print;
};

enum NPImageFormat {
  NPImageFormatBGRA32 = 0x1,  // premultiplied alpha
  NPImageFormatBGRX32 = 0x2
};

struct NPAsyncSurfaceBitmap {
  uint32_t stride;
  void* data;  // stride * height bytes
};

struct NPAsyncSurface {
  uint32_t version;  // always 0
  NPSize size;
  NPImageFormat format;
  union {
    NPAsyncSurfaceBitmap bitmap;
  };
};

ZVK_NP_END_MAC68K

#endif  // NPAPICORE_NPAPI_STRUCTS_H_
