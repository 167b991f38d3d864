// What makes the shared library the installer plug-in: its factory and its
// name and MIME description, as the browser is told them.

#include <boost/make_shared.hpp>

#include "common/productVersion.h"
#include "PluginCore/FactoryBase.h"
#include "zvkinstallplugin/PluginFactory.h"

namespace FB {

FactoryBasePtr createFactory() { return boost::make_shared<zvk::PluginFactory>(); }

const char* pluginIdentityName() { return "zvkinstallplugin"; }

const char* pluginMimeDescription() {
  return "application/x-zvkinstallplugin,version=" ZVK_PLUGIN_VERSION
         "::Fenno Lark Installation Plugin;";
}

}  // namespace FB
