#ifndef PLUGINAUTO_MAC_NPAPIPLUGINMAC_H_
#define PLUGINAUTO_MAC_NPAPIPLUGINMAC_H_

// The instance for macOS browsers: agrees on CoreGraphics drawing with Cocoa
// (else Carbon) events while NPP_New runs, and attaches the core to its
// window on the first NPP_SetWindow. The window and event classes stay
// minimal until the window models are built.

#include "NpapiCore/NpapiPlugin.h"
#include "PluginCore/PluginWindow.h"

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

 private:
  // CoreGraphics (1) when the browser offers and accepts it, else -1.
  int chooseDrawingModel();
  // Cocoa (1) or Carbon (0) for CoreGraphics; -1 without a drawing model.
  int chooseEventModel(int drawingModel);
  bool browserSupports(NPNVariable variable);

  int m_drawingModel;
  int m_eventModel;
  PluginWindowPtr m_window;
};

}  // namespace Npapi
}  // namespace FB

#endif  // PLUGINAUTO_MAC_NPAPIPLUGINMAC_H_
