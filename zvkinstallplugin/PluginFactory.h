#ifndef ZVKINSTALLPLUGIN_PLUGINFACTORY_H_
#define ZVKINSTALLPLUGIN_PLUGINFACTORY_H_

// The installer plug-in's factory: one per process, made by the framework on
// first use. It makes a zvkinstallplugin for every embedding element and
// installs the crash note when the first module is loaded.

#include <string>

#include "PluginCore/FactoryBase.h"

namespace zvk {

class PluginFactory : public FB::FactoryBase {
 public:
  ~PluginFactory() override {}

  FB::PluginCorePtr makePluginCore(const std::string& mimetype) override;
  void onFirstModuleLoaded() override;
  void onLastModuleReleased(bool libraryStays) override;
};

}  // namespace zvk

#endif  // ZVKINSTALLPLUGIN_PLUGINFACTORY_H_
