/*
 * Pins the binary shape of the browser-facing types and records at compile time, so including the
 * file is all it takes. Sizes, alignments and offsets go through layout_expect.h, which picks one
 * of four columns for the current target and turns those checks into no-ops on any other. The
 * plain static_asserts and the NPClass slot checks are tied to no column and run on every target.
 */
#ifndef NPAPICORE_NPAPI_LAYOUT_CHECKS_H_
#define NPAPICORE_NPAPI_LAYOUT_CHECKS_H_

// Sizes, alignments and offsets of the declarations that cross into the
// browser. A wrong field type or order stops the build instead of corrupting
// memory at run time. Columns: Linux i386, Linux x86_64, macOS i386, macOS
// x86_64 (see layout_expect.h).

#include "NpapiCore/npapi/basic_types.h"
#include "NpapiCore/npapi/function_tables.h"
#include "NpapiCore/npapi/layout_expect.h"
#include "NpapiCore/npapi/scripting.h"
#include "NpapiCore/npapi/structs.h"
#include "NpapiCore/npapi/variables.h"

static_assert(sizeof(NPError) == 2 && sizeof(NPReason) == 2, "16-bit result codes");
static_assert(sizeof(NPBool) == 1 && sizeof(bool) == 1, "one-byte booleans");
static_assert(sizeof(NPIdentifier) == sizeof(void*), "identifiers are pointers");
// Every enum in a shared record or used as a selector must be int-sized; a flag such as GCC's
// -fshort-enums would shrink them and shift the fields behind, for instance NPWindow.type or
// NPVariant.value.
static_assert(sizeof(NPPVariable) == 4 && sizeof(NPNVariable) == 4 && sizeof(NPWindowType) == 4 &&
                  sizeof(NPVariantType) == 4 && sizeof(NPDrawingModel) == 4 &&
                  sizeof(NPEventModel) == 4 && sizeof(NPFocusDirection) == 4 &&
                  sizeof(NPCoordinateSpace) == 4 && sizeof(NPNToolkitType) == 4 &&
                  sizeof(NPNURLVariable) == 4 && sizeof(NPImageFormat) == 4,
              "enums are plain ints");
#if defined(ZVK_NPAPI_X11)
// X11 selectors carry the GCC3 mask: 13 | 0x10000000 gives 0x1000000D, and 10 | 0x10000000 gives
// 0x1000000A.
static_assert(NPNVToolkit == 0x1000000D && NPPVpluginScriptableInstance == 0x1000000A,
              "GCC3 mask on X11 selectors");
#else
// macOS uses the Mach-O mask 0x01000000 instead, so the same two selectors become 0x0100000D and
// 0x0100000A.
static_assert(NPNVToolkit == 0x0100000D && NPPVpluginScriptableInstance == 0x0100000A,
              "Mach-O mask on macOS selectors");
#endif

ZVK_NP_SIZE(NPP_t, 8, 16, 8, 16);
// The 2 in the macOS i386 column shows that the mac68k bracket took effect.
ZVK_NP_ALIGN(NPP_t, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPP_t, ndata, 4, 8, 4, 8);

// On x86_64 the two 32-bit fields sit at 24 and 28, so notifyData lands at 32 with no padding and
// the record ends at 48.
ZVK_NP_SIZE(NPStream, 28, 48, 28, 48);
ZVK_NP_ALIGN(NPStream, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPStream, ndata, 4, 8, 4, 8);
ZVK_NP_OFFSET(NPStream, url, 8, 16, 8, 16);
ZVK_NP_OFFSET(NPStream, end, 12, 24, 12, 24);
ZVK_NP_OFFSET(NPStream, lastmodified, 16, 28, 16, 28);
ZVK_NP_OFFSET(NPStream, notifyData, 20, 32, 20, 32);
ZVK_NP_OFFSET(NPStream, headers, 24, 40, 24, 40);

ZVK_NP_SIZE(NPByteRange, 12, 16, 12, 16);
ZVK_NP_ALIGN(NPByteRange, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPByteRange, length, 4, 4, 4, 4);
ZVK_NP_OFFSET(NPByteRange, next, 8, 8, 8, 8);

ZVK_NP_SIZE(NPSavedData, 8, 16, 8, 16);
ZVK_NP_ALIGN(NPSavedData, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPSavedData, buf, 4, 8, 4, 8);

ZVK_NP_SIZE(NPRect, 8, 8, 8, 8);
ZVK_NP_ALIGN(NPRect, 2, 2, 2, 2);
ZVK_NP_OFFSET(NPRect, top, 0, 0, 0, 0);
ZVK_NP_OFFSET(NPRect, left, 2, 2, 2, 2);
ZVK_NP_OFFSET(NPRect, bottom, 4, 4, 4, 4);
ZVK_NP_OFFSET(NPRect, right, 6, 6, 6, 6);

ZVK_NP_SIZE(NPSize, 8, 8, 8, 8);
ZVK_NP_ALIGN(NPSize, 4, 4, 2, 4);
ZVK_NP_OFFSET(NPSize, height, 4, 4, 4, 4);

// Linux x86_64: clipRect 24..31, ws_info 32, type 40, then 4 bytes of tail padding to 48. Without
// ws_info, type moves to 32 on macOS x86_64 and 28 on macOS i386.
ZVK_NP_SIZE(NPWindow, 36, 48, 32, 40);
ZVK_NP_ALIGN(NPWindow, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPWindow, x, 4, 8, 4, 8);
ZVK_NP_OFFSET(NPWindow, y, 8, 12, 8, 12);
ZVK_NP_OFFSET(NPWindow, width, 12, 16, 12, 16);
ZVK_NP_OFFSET(NPWindow, height, 16, 20, 16, 20);
ZVK_NP_OFFSET(NPWindow, clipRect, 20, 24, 20, 24);
#if defined(ZVK_NPAPI_X11)
// Only X11 builds have ws_info, and they never select the macOS columns, so the -1 entries are
// never compared.
ZVK_NP_OFFSET(NPWindow, ws_info, 28, 32, -1, -1);
#endif
ZVK_NP_OFFSET(NPWindow, type, 32, 40, 28, 32);

// Under mac68k the pointer follows the two one-byte flags at offset 2, giving 6 bytes.
ZVK_NP_SIZE(NPFullPrint, 8, 16, 6, 16);
ZVK_NP_ALIGN(NPFullPrint, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPFullPrint, printOne, 1, 1, 1, 1);
ZVK_NP_OFFSET(NPFullPrint, platformPrint, 4, 8, 2, 8);

ZVK_NP_SIZE(NPEmbedPrint, 40, 56, 36, 48);
ZVK_NP_ALIGN(NPEmbedPrint, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPEmbedPrint, platformPrint, 36, 48, 32, 40);

// The union is sized by NPEmbedPrint. On Linux i386 it is 2 bytes of padding plus 40, giving 44;
// on macOS i386 the union starts at 2, giving 2 + 36 = 38.
ZVK_NP_SIZE(NPPrint, 44, 64, 38, 56);
ZVK_NP_ALIGN(NPPrint, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPPrint, print, 4, 8, 2, 8);

ZVK_NP_SIZE(NPAsyncSurface, 24, 32, 24, 32);
ZVK_NP_ALIGN(NPAsyncSurface, 4, 8, 2, 8);
ZVK_NP_OFFSET(NPAsyncSurface, size, 4, 4, 4, 4);
ZVK_NP_OFFSET(NPAsyncSurface, format, 12, 12, 12, 12);
ZVK_NP_OFFSET(NPAsyncSurface, bitmap.stride, 16, 16, 16, 16);
ZVK_NP_OFFSET(NPAsyncSurface, bitmap.data, 20, 24, 20, 24);

ZVK_NP_SIZE(NPString, 8, 16, 8, 16);
ZVK_NP_ALIGN(NPString, 4, 8, 4, 8);
ZVK_NP_OFFSET(NPString, UTF8Length, 4, 8, 4, 8);

// On i386 a double inside a record aligns to 4, so value starts at 4 and the record is 12 bytes.
// On x86_64 value starts at 8, and the 16-byte NPString makes the record 24.
ZVK_NP_SIZE(NPVariant, 12, 24, 12, 24);
ZVK_NP_ALIGN(NPVariant, 4, 8, 4, 8);
ZVK_NP_OFFSET(NPVariant, value, 4, 8, 4, 8);

ZVK_NP_SIZE(NPObject, 8, 16, 8, 16);
ZVK_NP_ALIGN(NPObject, 4, 8, 4, 8);
ZVK_NP_OFFSET(NPObject, referenceCount, 4, 8, 4, 8);

// A 32-bit structVersion plus twelve pointers: 13 × 4 = 52 bytes, or 13 × 8 = 104 where the
// version is padded to a full slot.
ZVK_NP_SIZE(NPClass, 52, 104, 52, 104);
ZVK_NP_ALIGN(NPClass, 4, 8, 4, 8);
// Slot n sits at (n - 1) pointer widths, so allocate is at byte 4 or 8 and construct at 48 or 96.
ZVK_NP_SLOT(NPClass, allocate, 2);
ZVK_NP_SLOT(NPClass, deallocate, 3);
ZVK_NP_SLOT(NPClass, invalidate, 4);
ZVK_NP_SLOT(NPClass, hasMethod, 5);
ZVK_NP_SLOT(NPClass, invoke, 6);
ZVK_NP_SLOT(NPClass, invokeDefault, 7);
ZVK_NP_SLOT(NPClass, hasProperty, 8);
ZVK_NP_SLOT(NPClass, getProperty, 9);
ZVK_NP_SLOT(NPClass, setProperty, 10);
ZVK_NP_SLOT(NPClass, removeProperty, 11);
ZVK_NP_SLOT(NPClass, enumerate, 12);
ZVK_NP_SLOT(NPClass, construct, 13);

#endif  // NPAPICORE_NPAPI_LAYOUT_CHECKS_H_
