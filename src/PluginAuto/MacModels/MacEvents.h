#ifndef PLUGINAUTO_MACMODELS_MACEVENTS_H_
#define PLUGINAUTO_MACMODELS_MACEVENTS_H_

// The macOS-specific events: drawing on a CoreGraphics context, and the raw
// browser records, offered to the sinks before any translation so that a
// plug-in may take them whole.

#include <stdint.h>
#include <string.h>

#include "NpapiCore/npapi/mac_event_records.h"
#include "PluginCore/DrawingEvents.h"
#include "PluginCore/PluginWindow.h"

namespace FB {

class CoreGraphicsDraw : public RefreshEvent {
 public:
  CoreGraphicsDraw(const WindowRect& bounds, CGContextRef context, const WindowRect& clip)
      : bounds(bounds), context(context), clip(clip) {}
  WindowRect bounds;
  CGContextRef context;  // valid only while the event is handled
  WindowRect clip;
};

// The record's type as the browser wrote it. Browsers may send types newer
// than our enumeration, and reading such a value through the enumeration
// itself is undefined, so it is read as the plain number it is.
inline uint32_t cocoaEventType(const NPCocoaEvent& event) {
  uint32_t type;
  memcpy(&type, &event.type, sizeof(type));
  return type;
}

class MacEventCocoa : public PluginEvent {
 public:
  explicit MacEventCocoa(const NPCocoaEvent& event) : msg(event) {}
  NPCocoaEvent msg;
};

class MacEventCarbon : public PluginEvent {
 public:
  explicit MacEventCarbon(const EventRecord& event) : msg(event) {}
  EventRecord msg;
};

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_MACEVENTS_H_
