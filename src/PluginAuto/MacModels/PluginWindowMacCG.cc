#include "PluginAuto/MacModels/PluginWindowMacCG.h"

#include "PluginAuto/MacModels/MacEvents.h"

namespace FB {

PluginWindowMacCG::PluginWindowMacCG(const MacPlatformPtr& platform) : m_overlay(platform) {
  m_cgContext.context = nullptr;
  m_cgContext.window = nullptr;
}

NPError PluginWindowMacCG::setNPWindow(NPWindow* window) {
  if (!window) return NPERR_INVALID_PARAM;
  const NP_CGContext* pair = static_cast<const NP_CGContext*>(window->window);
  if (pair && (pair->context != m_cgContext.context || pair->window != m_cgContext.window)) {
    m_cgContext = *pair;
    // A new surface is one change: the base then finds nothing else new.
    m_geometry.takeBounds(*window);
    m_geometry.takeClip(*window);
    ChangedEvent changed;
    dispatchEvent(&changed);
  }
  return PluginWindowMac::setNPWindow(window);
}

CGContextRef PluginWindowMacCG::overlayContext(PluginEvent* evt, bool handled) const {
  // A draw the sinks left alone becomes a CoreGraphicsDraw, which gets it
  // then; one they took gets it now.
  if (CoreGraphicsDraw* draw = dynamic_cast<CoreGraphicsDraw*>(evt)) return draw->context;
  if (!handled) return nullptr;
  if (MacEventCocoa* cocoa = dynamic_cast<MacEventCocoa*>(evt)) {
    if (cocoaEventType(cocoa->msg) == NPCocoaEventDrawRect) return cocoa->msg.data.draw.context;
  } else if (MacEventCarbon* carbon = dynamic_cast<MacEventCarbon*>(evt)) {
    if (carbon->msg.what == updateEvt) return m_cgContext.context;
  }
  return nullptr;
}

bool PluginWindowMacCG::dispatchEvent(PluginEvent* evt) {
  bool handled = PluginWindowMac::dispatchEvent(evt);
  if (m_showDrawingModel) {
    if (CGContextRef context = overlayContext(evt, handled)) m_overlay.draw(context);
  }
  return handled;
}

}  // namespace FB
