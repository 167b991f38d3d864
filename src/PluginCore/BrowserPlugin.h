#ifndef PLUGINCORE_BROWSERPLUGIN_H_
#define PLUGINCORE_BROWSERPLUGIN_H_

// FB::BrowserPlugin: one per embedding element; holds the plug-in's core,
// made by the factory for the instance's MIME type.

#include <string>

#include "PluginCore/FactoryBase.h"

namespace FB {

class BrowserPlugin {
 public:
  explicit BrowserPlugin(const std::string& mimetype)
      : pluginMain(factoryInstance()->makePluginCore(mimetype)) {}
  virtual ~BrowserPlugin() {}
  virtual void tearDown() = 0;

 protected:
  PluginCorePtr pluginMain;
};

}  // namespace FB

#endif  // PLUGINCORE_BROWSERPLUGIN_H_
