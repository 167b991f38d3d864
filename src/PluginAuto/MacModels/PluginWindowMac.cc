#include "PluginAuto/MacModels/PluginWindowMac.h"

#include "NpapiCore/NpapiBrowserHost.h"

namespace FB {

NPError PluginWindowMac::setNPWindow(NPWindow* window) {
  if (!window) return NPERR_INVALID_PARAM;
  m_geometry.update(*window, *this);
  return NPERR_NO_ERROR;
}

NPError PluginWindowMac::GetValue(NPPVariable /*variable*/, void* /*value*/) {
  // Nothing is written, so success would leave the browser reading a value
  // that was never given.
  return NPERR_GENERIC_ERROR;
}

}  // namespace FB
