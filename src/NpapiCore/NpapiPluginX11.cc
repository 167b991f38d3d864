#include "NpapiCore/NpapiPluginX11.h"

#include <boost/make_shared.hpp>

#include "NpapiCore/NpapiBrowserHost.h"

namespace FB {
namespace Npapi {

void PluginWindowX11::setNPWindow(const NPWindow& window) { m_geometry.update(window, *this); }

namespace {

// A windowed instance that QtWebKit cannot embed still gets one record, of
// zeros, just before it goes: there is nothing there to attach the core to.
bool namesNoArea(const NPWindow& window) {
  return !window.window && !window.width && !window.height;
}

}  // namespace

NpapiPluginX11::NpapiPluginX11(const NpapiBrowserHostPtr& host, const std::string& mimetype)
    : NpapiPlugin(host, mimetype) {}

NpapiPluginX11::~NpapiPluginX11() {
  // The core must not keep pointing at a window that goes now.
  if (m_window && pluginMain->currentWindow() == m_window.get()) pluginMain->ClearWindow();
}

void NpapiPluginX11::initialize(NPMIMEType pluginType, int16_t argc, char* argn[], char* argv[]) {
  NpapiPlugin::initialize(pluginType, argc, argn, argv);
  // A windowless plug-in gets a 24-bit drawable that QtWebKit lays over the
  // page as it is (NPPVpluginTransparentBool changes nothing): one that paints
  // nothing shows a black box. A plug-in that asks for a window gets none
  // there, and the page shows through its element. Browsers start an
  // instance windowed, so only windowless needs asking; for this entry the
  // value is the pointer itself, NULL meaning windowless.
  if (pluginMain->wantsWindowless()) m_npHost->SetValue(NPPVpluginWindowBool, nullptr);
  m_window = boost::make_shared<PluginWindowX11>();
}

NPError NpapiPluginX11::SetWindow(NPWindow* window) {
  if (!window) {
    pluginMain->ClearWindow();
    m_window.reset();
    return NPERR_NO_ERROR;
  }
  if (!m_window || namesNoArea(*window)) return NPERR_NO_ERROR;
  m_window->setNPWindow(*window);
  if (!pluginMain->currentWindow()) pluginMain->SetWindow(m_window.get());
  return NPERR_NO_ERROR;
}

int16_t NpapiPluginX11::HandleEvent(void* event) {
  if (!m_window || !event) return 0;
  return m_window->handleEvent(*static_cast<const _XEvent*>(event)) ? 1 : 0;
}

}  // namespace Npapi
}  // namespace FB
