#ifndef PLUGINAUTO_MACMODELS_MACEVENTS_H_
#define PLUGINAUTO_MACMODELS_MACEVENTS_H_

// The macOS-specific events: drawing on a CoreGraphics context, and the raw
// browser records, offered to the sinks before any translation so that a
// plug-in may take them whole.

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
