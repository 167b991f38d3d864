/*
 * Runs the macOS instance through NPP_New, NPP_SetWindow, NPP_HandleEvent and NPP_GetValue.
 * initialize picks the drawing and event models and has the factory make the window and the event
 * handler. Each of the two holds a weak link to the other, and the handler's events reach the
 * sinks through the window. The core is attached to the window the first time SetWindow or the
 * Core Animation layer query finds a window.
 */
#include "PluginAuto/MacModels/NpapiPluginMac.h"

#include "NpapiCore/NpapiBrowserHost.h"
#include "PluginAuto/MacModels/MacModelChoice.h"
#include "PluginAuto/MacModels/PluginWindowMacCG.h"
#include "PluginCore/FactoryBase.h"

namespace FB {
namespace Npapi {

NpapiPluginMac::NpapiPluginMac(const NpapiBrowserHostPtr& host, const std::string& mimetype)
    : NpapiPlugin(host, mimetype), m_drawingModel(kNoDrawingModel), m_eventModel(kNoEventModel) {}

NpapiPluginMac::~NpapiPluginMac() {
  // The core must not keep pointing at a window that goes now.
  if (m_window && pluginMain->currentWindow() == m_window.get()) pluginMain->ClearWindow();
  m_eventHandler.reset();
  m_window.reset();
}

void NpapiPluginMac::initialize(NPMIMEType pluginType, int16_t argc, char* argn[], char* argv[]) {
  NpapiPlugin::initialize(pluginType, argc, argn, argv);
  boost::optional<std::string> asked = pluginMain->paramText("drawingmodel");
  // The drawingmodel parameter, when given, goes to the negotiation as the wanted model. The event
  // model is then chosen to suit whichever drawing model was agreed.
  m_drawingModel = asked ? initPluginWindowMac(m_npHost, *asked) : initPluginWindowMac(m_npHost);
  m_eventModel = initPluginEventMac(m_npHost, m_drawingModel);
  makeWindowAndHandler();
}

// At most one handler and one window are made, and only CoreGraphics gets a window. With any other
// drawing model the handler, if one is made, never receives a window, so it answers every event
// with 0.
void NpapiPluginMac::makeWindowAndHandler() {
  FactoryBasePtr factory = factoryInstance();
  if (m_eventModel == NPEventModelCocoa) m_eventHandler = factory->makeEventCocoa();
  if (m_eventModel == NPEventModelCarbon) m_eventHandler = factory->makeEventCarbon();
  if (m_drawingModel == NPDrawingModelCoreGraphics) m_window = factory->makeWindowCoreGraphics();
  if (!m_window) return;
  m_window->setBrowserHost(m_npHost);
  if (m_eventHandler) {
    m_eventHandler->setWindow(m_window);
    m_window->setEventHandler(m_eventHandler);
  }
  boost::optional<std::string> show = pluginMain->paramText("showdrawingmodel");
  // Any value other than "0" turns the overlay on, for example "1" or "true". "0" or a missing
  // parameter leaves it off.
  if (show && *show != "0") m_window->setShowDrawingModel(true);
}

void NpapiPluginMac::attachCoreOnce() {
  // Only the first attach counts: once the core has a window, later calls leave it as it is.
  if (!pluginMain->currentWindow()) pluginMain->SetWindow(m_window.get());
}

NPError NpapiPluginMac::SetWindow(NPWindow* window) {
  // A null NPWindow drops the window for good. Later non-null calls find no m_window and return
  // success without doing anything.
  if (!window) {
    pluginMain->ClearWindow();
    m_window.reset();
    return NPERR_NO_ERROR;
  }
  if (!m_window) return NPERR_NO_ERROR;
  NPError result = m_window->setNPWindow(window);
  attachCoreOnce();
  return result;
}

int16_t NpapiPluginMac::HandleEvent(void* event) {
  return m_eventHandler ? m_eventHandler->HandleEvent(event) : 0;
}

NPError NpapiPluginMac::GetValue(NPPVariable variable, void* value) {
  // Only the Core Animation layer query goes to the window. The core is attached whatever the
  // window answers, even when PluginWindowMac's own GetValue reports an error.
  if (variable == NPPVpluginCoreAnimationLayer) {
    if (!m_window) return NPERR_GENERIC_ERROR;
    NPError result = m_window->GetValue(variable, value);
    attachCoreOnce();
    return result;
  }
  return NpapiPlugin::GetValue(variable, value);
}

}  // namespace Npapi
}  // namespace FB
