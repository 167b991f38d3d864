// The factory's makers of the macOS window and event objects, with the
// process's Cocoa and CoreGraphics services.

#include <boost/make_shared.hpp>

#include "PluginAuto/MacModels/PluginEventMac.h"
#include "PluginAuto/MacModels/PluginWindowMacCG.h"
#include "PluginCore/FactoryBase.h"

namespace FB {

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
