// The parts of the core that reach the page through the browser host.

#include <stdexcept>

#include "PluginCore/PluginCore.h"
#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/DOM/Window.h"
#include "ScriptingCore/JSObject.h"

namespace FB {

JSObjectPtr PluginCore::pageHandlerNamed(const std::string& name) const {
  if (!m_host) throw std::runtime_error("no browser host");
  DOM::WindowPtr window = m_host->getDOMWindow();
  return window->readProperty<JSObjectPtr>(name);
}

bool PluginCore::scheduleOnload(const JSObjectPtr& handler) {
  if (!m_host) return false;
  m_host->initJS(this);
  VariantList args(1, variant(rootScriptableObject()));
  m_host->delayedInvoke(250, handler, args);
  return true;
}

void PluginCore::shutdownHost() {
  if (m_host) m_host->shutdown();
}

}  // namespace FB
