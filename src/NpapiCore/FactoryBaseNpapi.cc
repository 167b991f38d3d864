// The factory's default instance: the platform's NPAPI instance class.

#include <boost/make_shared.hpp>

#include "NpapiCore/npapi/platform.h"
#include "PluginCore/FactoryBase.h"

#if defined(ZVK_NPAPI_MAC)
#include "PluginAuto/MacModels/NpapiPluginMac.h"
#else
#include "NpapiCore/NpapiPluginX11.h"
#endif

namespace FB {

// Makes a new NPAPI plug-in instance for this browser host and MIME type; the class is chosen at
// compile time, so each build only ever makes one of the two.
boost::shared_ptr<Npapi::NpapiPlugin> FactoryBase::makeNpapiInstance(
    const boost::shared_ptr<Npapi::NpapiBrowserHost>& host, const std::string& mimetype) {
#if defined(ZVK_NPAPI_MAC)
  return boost::make_shared<Npapi::NpapiPluginMac>(host, mimetype);
#else
  // Every build without ZVK_NPAPI_MAC defined takes the X11 instance class.
  return boost::make_shared<Npapi::NpapiPluginX11>(host, mimetype);
#endif
}

}  // namespace FB
