#ifndef PLUGINAUTO_MACMODELS_PLUGINWINDOWMAC_H_
#define PLUGINAUTO_MACMODELS_PLUGINWINDOWMAC_H_

// The window of a macOS instance: where the browser placed the plug-in, and
// the drawing model's surface. Geometry and clip changes from NPP_SetWindow
// go to the sinks as ResizedEvent and ClipChangedEvent.

#include <boost/weak_ptr.hpp>

#include "NpapiCore/npapi/declarations.h"
#include "NpapiCore/npapi/mac_event_records.h"
#include "NpapiCore/WindowGeometry.h"
#include "PluginCore/PluginWindow.h"

namespace FB {

namespace Npapi {
class NpapiBrowserHost;
typedef boost::shared_ptr<NpapiBrowserHost> NpapiBrowserHostPtr;
}  // namespace Npapi

class PluginEventMac;

class PluginWindowMac : public PluginWindow {
 public:
  PluginWindowMac() : m_showDrawingModel(false) {}

  WindowRect windowBounds() const override { return m_geometry.bounds(); }
  WindowRect windowClip() const override { return m_geometry.clip(); }

  // Stores what changed of the NPWindow and tells the sinks.
  virtual NPError setNPWindow(NPWindow* window);
  // No variable is answered by the window itself.
  virtual NPError GetValue(NPPVariable variable, void* value);
  virtual int drawingModel() const = 0;
  virtual CGContextRef cgContext() const = 0;
  virtual void* cgWindow() const = 0;

  void setBrowserHost(const Npapi::NpapiBrowserHostPtr& host) { m_host = host; }
  void setEventHandler(const boost::weak_ptr<PluginEventMac>& handler) { m_handler = handler; }
  // Draws the drawing-model overlay on every frame (a diagnostic).
  void setShowDrawingModel(bool show) { m_showDrawingModel = show; }
  bool showDrawingModel() const { return m_showDrawingModel; }
  int32_t x() const { return m_geometry.x(); }
  int32_t y() const { return m_geometry.y(); }
  uint32_t width() const { return m_geometry.width(); }
  uint32_t height() const { return m_geometry.height(); }

 protected:
  Npapi::NpapiBrowserHostPtr m_host;
  boost::weak_ptr<PluginEventMac> m_handler;
  Npapi::WindowGeometry m_geometry;
  bool m_showDrawingModel;
};

typedef boost::shared_ptr<PluginWindowMac> PluginWindowMacPtr;
typedef boost::weak_ptr<PluginWindowMac> PluginWindowMacWeakPtr;

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_PLUGINWINDOWMAC_H_
