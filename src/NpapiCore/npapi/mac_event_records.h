#ifndef NPAPICORE_NPAPI_MAC_EVENT_RECORDS_H_
#define NPAPICORE_NPAPI_MAC_EVENT_RECORDS_H_

// The records a macOS browser hands to NPP_SetWindow and NPP_HandleEvent:
// Cocoa events, the Core Graphics context pair and Carbon's EventRecord.
// The window and event logic built on them is portable and tested on Linux,
// so on other systems the few Apple types involved are declared here with
// the layout 32-bit macOS gives them; on macOS they come from Apple.

#include <stdint.h>

#include "NpapiCore/npapi/basic_types.h"
#include "NpapiCore/npapi/layout_expect.h"
#include "NpapiCore/npapi/platform.h"
#include "NpapiCore/npapi/structs.h"

#if defined(ZVK_NPAPI_MAC)
#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>
#else
typedef struct CGContext* CGContextRef;

typedef uint16_t EventKind;
typedef uint16_t EventModifiers;

#pragma pack(push, 2)
// Vertical first.
struct Point {
  int16_t v;
  int16_t h;
};

// message is 32 bits as on 32-bit macOS, the only place a browser sends it:
// the character code in bits 0-7 and the virtual key code in bits 8-15 for
// key events.
struct EventRecord {
  EventKind what;
  uint32_t message;
  uint32_t when;  // ticks
  Point where;
  EventModifiers modifiers;
};
#pragma pack(pop)

enum {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  diskEvt = 7,
  activateEvt = 8,
  osEvt = 15,
  kHighLevelEvent = 23
};

// Right-hand modifier variants are never reported on macOS.
enum {
  activeFlag = 0x0001,
  btnState = 0x0080,
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000
};
#endif

#if defined(ZVK_NPAPI_MAC68K)
// Only 32-bit macOS has the Carbon event model.
typedef EventRecord NPEvent;
#endif

// Event kinds the browser adds to Carbon's under the Carbon event model.
enum NPEventType {
  NPEventType_GetFocusEvent = (osEvt + 16),
  NPEventType_LoseFocusEvent,
  NPEventType_AdjustCursorEvent,
  NPEventType_MenuCommandEvent,
  NPEventType_ClippingChangedEvent,
  NPEventType_ScrollingBeginsEvent = 1000,
  NPEventType_ScrollingEndsEvent
};

ZVK_NP_BEGIN_MAC68K

enum NPCocoaEventType {
  NPCocoaEventDrawRect = 1,
  NPCocoaEventMouseDown,
  NPCocoaEventMouseUp,
  NPCocoaEventMouseMoved,
  NPCocoaEventMouseEntered,
  NPCocoaEventMouseExited,
  NPCocoaEventMouseDragged,
  NPCocoaEventKeyDown,
  NPCocoaEventKeyUp,
  NPCocoaEventFlagsChanged,
  NPCocoaEventFocusChanged,
  NPCocoaEventWindowFocusChanged,
  NPCocoaEventScrollWheel,
  NPCocoaEventTextInput
};

// Plug-in coordinates have their origin at the top left. Browsers zero the
// whole record, so version is 0. Objects and the context belong to the
// browser and are valid only during the NPP_HandleEvent call.
struct NPCocoaEvent {
  NPCocoaEventType type;
  uint32_t version;
  union {
    struct {  // mouse events and the scroll wheel
      uint32_t modifierFlags;
      double pluginX;
      double pluginY;
      int32_t buttonNumber;  // 0 left, 1 right, 2 middle
      int32_t clickCount;
      double deltaX;
      double deltaY;
      double deltaZ;
    } mouse;
    struct {  // key events and flags changed
      uint32_t modifierFlags;
      NPNSString* characters;
      NPNSString* charactersIgnoringModifiers;
      NPBool isARepeat;
      uint16_t keyCode;
    } key;
    struct {
      CGContextRef context;
      double x;
      double y;
      double width;
      double height;
    } draw;
    struct {
      NPBool hasFocus;
    } focus;
    struct {
      NPNSString* text;
    } text;
  } data;
};

// NPWindow.window under the Carbon event model with Core Graphics drawing.
struct NP_CGContext {
  CGContextRef context;
  void* window;  // a Carbon WindowRef
};

ZVK_NP_END_MAC68K

static_assert(sizeof(NPCocoaEventType) == 4, "enums are plain ints");
// Off macOS the records keep natural alignment; the offsets are the same.
ZVK_NP_SIZE(NPCocoaEvent, 60, 64, 60, 64);
ZVK_NP_ALIGN(NPCocoaEvent, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPCocoaEvent, version, 4, 4, 4, 4);
ZVK_NP_OFFSET(NPCocoaEvent, data, 8, 8, 8, 8);
ZVK_NP_OFFSET(NPCocoaEvent, data.mouse.pluginX, 12, 16, 12, 16);
ZVK_NP_OFFSET(NPCocoaEvent, data.mouse.pluginY, 20, 24, 20, 24);
ZVK_NP_OFFSET(NPCocoaEvent, data.mouse.buttonNumber, 28, 32, 28, 32);
ZVK_NP_OFFSET(NPCocoaEvent, data.mouse.clickCount, 32, 36, 32, 36);
ZVK_NP_OFFSET(NPCocoaEvent, data.mouse.deltaX, 36, 40, 36, 40);
ZVK_NP_OFFSET(NPCocoaEvent, data.mouse.deltaY, 44, 48, 44, 48);
ZVK_NP_OFFSET(NPCocoaEvent, data.mouse.deltaZ, 52, 56, 52, 56);
ZVK_NP_OFFSET(NPCocoaEvent, data.key.characters, 12, 16, 12, 16);
ZVK_NP_OFFSET(NPCocoaEvent, data.key.charactersIgnoringModifiers, 16, 24, 16, 24);
ZVK_NP_OFFSET(NPCocoaEvent, data.key.isARepeat, 20, 32, 20, 32);
ZVK_NP_OFFSET(NPCocoaEvent, data.key.keyCode, 22, 34, 22, 34);
ZVK_NP_OFFSET(NPCocoaEvent, data.draw.context, 8, 8, 8, 8);
ZVK_NP_OFFSET(NPCocoaEvent, data.draw.x, 12, 16, 12, 16);
ZVK_NP_OFFSET(NPCocoaEvent, data.draw.y, 20, 24, 20, 24);
ZVK_NP_OFFSET(NPCocoaEvent, data.draw.width, 28, 32, 28, 32);
ZVK_NP_OFFSET(NPCocoaEvent, data.draw.height, 36, 40, 36, 40);
ZVK_NP_OFFSET(NPCocoaEvent, data.focus.hasFocus, 8, 8, 8, 8);
ZVK_NP_OFFSET(NPCocoaEvent, data.text.text, 8, 8, 8, 8);

ZVK_NP_SIZE(NP_CGContext, 8, 16, 8, 16);
ZVK_NP_ALIGN(NP_CGContext, 4, 8, 2, 8);
ZVK_NP_OFFSET(NP_CGContext, window, 4, 8, 4, 8);

// Apple's own EventRecord is declared for 64-bit too, with a wider message;
// browsers never send it there, so only the 32-bit layout is pinned on macOS.
#if !defined(ZVK_NPAPI_MAC) || defined(ZVK_NPAPI_MAC68K)
static_assert(sizeof(Point) == 4 && alignof(Point) == 2, "Point layout");
static_assert(sizeof(EventRecord) == 16 && alignof(EventRecord) == 2, "EventRecord layout");
static_assert(offsetof(EventRecord, message) == 2 && offsetof(EventRecord, when) == 6 &&
                  offsetof(EventRecord, where) == 10 && offsetof(EventRecord, modifiers) == 14,
              "EventRecord offsets");
static_assert(offsetof(Point, h) == 2, "Point is vertical first");
#endif

#endif  // NPAPICORE_NPAPI_MAC_EVENT_RECORDS_H_
