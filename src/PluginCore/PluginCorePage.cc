// The parts of the core that reach the page through the browser host.

#include <stdexcept>

#include "PluginCore/PluginCore.h"
#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/JSObject.h"

namespace FB {

JSObjectPtr PluginCore::pageHandlerNamed(const std::string& /*name*/) const {
  throw std::runtime_error("no page window to read handlers from");
}

bool PluginCore::scheduleOnload(const JSObjectPtr& handler) {
  if (!m_host) return false;
  VariantList args(1, variant(rootScriptableObject()));
  return m_host->delayedInvoke(250, handler, args) != -1;
}

void PluginCore::shutdownHost() {}

}  // namespace FB
