#ifndef PLUGINAUTO_MACMODELS_NPAPIPLUGINMAC_H_
#define PLUGINAUTO_MACMODELS_NPAPIPLUGINMAC_H_

// The instance for macOS browsers: agrees on CoreGraphics drawing with Cocoa
// (else Carbon) events while NPP_New runs, makes the window and event handler
// for them, and attaches the core to the window on the first NPP_SetWindow.
// Without a drawing model there is neither, and the core is never attached.

#include "NpapiCore/NpapiPlugin.h"
#include "PluginAuto/MacModels/PluginEventMac.h"
#include "PluginAuto/MacModels/PluginWindowMac.h"

namespace FB {
namespace Npapi {

class NpapiPluginMac : public NpapiPlugin {
 public:
  NpapiPluginMac(const NpapiBrowserHostPtr& host, const std::string& mimetype);
  ~NpapiPluginMac() override;

  void initialize(NPMIMEType pluginType, int16_t argc, char* argn[], char* argv[]) override;
  NPError SetWindow(NPWindow* window) override;
  int16_t HandleEvent(void* event) override;
  NPError GetValue(NPPVariable variable, void* value) override;

  int drawingModel() const { return m_drawingModel; }
  int eventModel() const { return m_eventModel; }
  PluginWindowMacPtr window() const { return m_window; }

 private:
  void makeWindowAndHandler();
  void attachCoreOnce();

  int m_drawingModel;
  int m_eventModel;
  PluginWindowMacPtr m_window;
  PluginEventMacPtr m_eventHandler;
};

}  // namespace Npapi
}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_NPAPIPLUGINMAC_H_
