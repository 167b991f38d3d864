#ifndef NPAPICORE_PLUGINWINDOWX11_H_
#define NPAPICORE_PLUGINWINDOWX11_H_

// The drawing area of a windowless X11 instance: the last NPWindow the
// browser gave. Events beyond attach and detach come with the window models.

#include "NpapiCore/npapi/declarations.h"
#include "PluginCore/PluginWindow.h"

namespace FB {
namespace Npapi {

class PluginWindowX11 : public PluginWindow {
 public:
  PluginWindowX11() : m_x(0), m_y(0), m_width(0), m_height(0) {}
  void setNPWindow(const NPWindow& window);
  int32_t x() const { return m_x; }
  int32_t y() const { return m_y; }
  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }

 private:
  int32_t m_x, m_y;
  uint32_t m_width, m_height;
};

typedef boost::shared_ptr<PluginWindowX11> PluginWindowX11Ptr;

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_PLUGINWINDOWX11_H_
