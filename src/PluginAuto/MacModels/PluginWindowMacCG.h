#ifndef PLUGINAUTO_MACMODELS_PLUGINWINDOWMACCG_H_
#define PLUGINAUTO_MACMODELS_PLUGINWINDOWMACCG_H_

// The window under the CoreGraphics drawing model. Under Carbon events the
// browser passes the context and window in NP_CGContext with NPP_SetWindow
// (a new pair is a ChangedEvent); under Cocoa events the context comes with
// each draw event. Optionally draws the drawing-model overlay on each frame.

#include "PluginAuto/MacModels/DrawingModelOverlay.h"
#include "PluginAuto/MacModels/MacPlatform.h"
#include "PluginAuto/MacModels/PluginWindowMac.h"

namespace FB {

class PluginWindowMacCG : public PluginWindowMac {
 public:
  explicit PluginWindowMacCG(const MacPlatformPtr& platform);

  // The sinks' answer; draws the overlay when it is shown (see .cc).
  bool dispatchEvent(PluginEvent* evt) override;
  NPError setNPWindow(NPWindow* window) override;
  int drawingModel() const override { return NPDrawingModelCoreGraphics; }
  CGContextRef cgContext() const override { return m_cgContext.context; }
  void* cgWindow() const override { return m_cgContext.window; }

  const DrawingModelOverlay& overlay() const { return m_overlay; }

 private:
  // The context the overlay goes on for this event, or none.
  CGContextRef overlayContext(PluginEvent* evt, bool handled) const;

  NP_CGContext m_cgContext;
  DrawingModelOverlay m_overlay;
};

typedef boost::shared_ptr<PluginWindowMacCG> PluginWindowMacCGPtr;

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_PLUGINWINDOWMACCG_H_
