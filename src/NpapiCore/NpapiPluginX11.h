#ifndef NPAPICORE_NPAPIPLUGINX11_H_
#define NPAPICORE_NPAPIPLUGINX11_H_

// The instance for X11 browsers. It asks to be windowless when the core
// wants that (browsers of this kind give a windowless plug-in its
// NPP_SetWindow with a drawable; a windowed one may get no window at all) and
// attaches the core to its window on the first NPP_SetWindow that names an
// area, which runs the plug-in's attach logic. A NULL window detaches the
// core for good. Geometry changes and X events reach the core as the system's
// events.

#include "NpapiCore/NpapiPlugin.h"
#include "NpapiCore/PluginWindowX11.h"

namespace FB {
namespace Npapi {

class NpapiPluginX11 : public NpapiPlugin {
 public:
  NpapiPluginX11(const NpapiBrowserHostPtr& host, const std::string& mimetype);
  ~NpapiPluginX11() override;

  void initialize(NPMIMEType pluginType, int16_t argc, char* argn[], char* argv[]) override;
  NPError SetWindow(NPWindow* window) override;
  // The X event (an XEvent) as the system's event to the window's sinks.
  int16_t HandleEvent(void* event) override;

 private:
  PluginWindowX11Ptr m_window;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPAPIPLUGINX11_H_
