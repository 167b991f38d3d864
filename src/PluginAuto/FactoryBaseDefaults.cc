// The factory's virtual operations that make platform objects: the NPAPI
// instance class of the platform, and the macOS window and event objects.
// They sit here, at the top of the framework, because they make classes of
// the layers below the factory's own; the factory's class table goes with
// them (its destructor is the first of its out-of-line virtual members), so
// the layer that declares the factory refers to nothing above it.

#include <boost/make_shared.hpp>

#include "NpapiCore/npapi/platform.h"
#include "PluginAuto/MacModels/PluginEventMac.h"
#include "PluginAuto/MacModels/PluginWindowMacCG.h"
#include "PluginCore/FactoryBase.h"

#if defined(ZVK_NPAPI_MAC)
#include "PluginAuto/MacModels/NpapiPluginMac.h"
#else
#include "NpapiCore/NpapiPluginX11.h"
#endif

namespace FB {

FactoryBase::~FactoryBase() {}

boost::shared_ptr<Npapi::NpapiPlugin> FactoryBase::makeNpapiInstance(
    const boost::shared_ptr<Npapi::NpapiBrowserHost>& host, const std::string& mimetype) {
#if defined(ZVK_NPAPI_MAC)
  return boost::make_shared<Npapi::NpapiPluginMac>(host, mimetype);
#else
  return boost::make_shared<Npapi::NpapiPluginX11>(host, mimetype);
#endif
}

boost::shared_ptr<PluginWindowMacCG> FactoryBase::makeWindowCoreGraphics() {
  return boost::make_shared<PluginWindowMacCG>(defaultMacPlatform());
}

boost::shared_ptr<PluginEventMacCocoa> FactoryBase::makeEventCocoa() {
  return boost::make_shared<PluginEventMacCocoa>(defaultMacPlatform());
}

boost::shared_ptr<PluginEventMacCarbon> FactoryBase::makeEventCarbon() {
  return boost::make_shared<PluginEventMacCarbon>(defaultMacPlatform());
}

}  // namespace FB
