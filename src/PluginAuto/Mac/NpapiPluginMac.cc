/*
 * Agrees with the browser on CoreGraphics drawing and Cocoa or Carbon events, then attaches the
 * core to a window. initialize runs the base initialization, then chooseDrawingModel, then
 * chooseEventModel with that result, and makes m_window only for CoreGraphics. SetWindow and the
 * CoreAnimation-layer query both hand m_window to pluginMain when the core has no window yet; a
 * null NPWindow detaches it and drops it. HandleEvent takes no event.
 */
#include "PluginAuto/Mac/NpapiPluginMac.h"

#include <boost/make_shared.hpp>

#include "NpapiCore/NpapiBrowserHost.h"

namespace FB {
namespace Npapi {

NpapiPluginMac::NpapiPluginMac(const NpapiBrowserHostPtr& host, const std::string& mimetype)
    : NpapiPlugin(host, mimetype), m_drawingModel(-1), m_eventModel(-1) {}

NpapiPluginMac::~NpapiPluginMac() {
  // Clears the core's window only when it is still this instance's window, so a window attached
  // some other way stays in place.
  if (m_window && pluginMain->currentWindow() == m_window.get()) pluginMain->ClearWindow();
  m_window.reset();
}

bool NpapiPluginMac::browserSupports(NPNVariable variable) {
  // Starts false, so a failed query or an answer the browser never writes counts as unsupported.
  NPBool answer = false;
  return m_npHost->GetValue(variable, &answer) == NPERR_NO_ERROR && answer;
}

int NpapiPluginMac::chooseDrawingModel() {
  boost::optional<std::string> asked = pluginMain->paramText("drawingmodel");
  // A "drawingmodel" parameter that is anything but this exact text gives -1 without asking the
  // browser; with no parameter at all, negotiation goes ahead.
  if (asked && *asked != "NPDrawingModelCoreGraphics") return -1;
  if (!browserSupports(NPNVsupportsCoreGraphicsBool)) return -1;
  // The model number travels as the pointer value itself, e.g. CoreGraphics (1) is sent as pointer
  // value 1.
  void* coreGraphics = reinterpret_cast<void*>(static_cast<intptr_t>(NPDrawingModelCoreGraphics));
  if (m_npHost->SetValue(NPPVpluginDrawingModel, coreGraphics) != NPERR_NO_ERROR) return -1;
  return NPDrawingModelCoreGraphics;
}

int NpapiPluginMac::chooseEventModel(int drawingModel) {
  // With no drawing model, no event model is agreed and the browser is not asked.
  if (drawingModel != NPDrawingModelCoreGraphics) return -1;
  void* cocoa = reinterpret_cast<void*>(static_cast<intptr_t>(NPEventModelCocoa));
  if (browserSupports(NPNVsupportsCocoaBool) &&
      m_npHost->SetValue(NPPVpluginEventModel, cocoa) == NPERR_NO_ERROR) {
    return NPEventModelCocoa;
  }
  // Carbon is the browser's default, so it is returned without telling the browser.
  return NPEventModelCarbon;
}

void NpapiPluginMac::initialize(NPMIMEType pluginType, int16_t argc, char* argn[],
                                char* argv[]) {
  NpapiPlugin::initialize(pluginType, argc, argn, argv);
  m_drawingModel = chooseDrawingModel();
  m_eventModel = chooseEventModel(m_drawingModel);
  // Without CoreGraphics there is no window, so SetWindow accepts windows but ignores them and the
  // layer query fails.
  if (m_drawingModel == NPDrawingModelCoreGraphics) m_window = boost::make_shared<PluginWindow>();
}

NPError NpapiPluginMac::SetWindow(NPWindow* window) {
  if (!window) {
    pluginMain->ClearWindow();
    m_window.reset();
    return NPERR_NO_ERROR;
  }
  if (!m_window) return NPERR_NO_ERROR;
  // Attaches only when the core has no window, so repeated SetWindow calls do not attach it again.
  if (!pluginMain->currentWindow()) pluginMain->SetWindow(m_window.get());
  return NPERR_NO_ERROR;
}

int16_t NpapiPluginMac::HandleEvent(void* /*event*/) { return 0; }

NPError NpapiPluginMac::GetValue(NPPVariable variable, void* value) {
  if (variable == NPPVpluginCoreAnimationLayer) {
    // Fails with no CoreGraphics window; otherwise attaches it as SetWindow does.
    if (!m_window) return NPERR_GENERIC_ERROR;
    if (!pluginMain->currentWindow()) pluginMain->SetWindow(m_window.get());
    return NPERR_NO_ERROR;
  }
  return NpapiPlugin::GetValue(variable, value);
}

}  // namespace Npapi
}  // namespace FB
