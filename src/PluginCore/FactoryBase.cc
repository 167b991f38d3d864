#include "PluginCore/FactoryBase.h"

#include "PluginCore/MimeDescription.h"

namespace FB {

// The destructor and the operations that make platform objects are defined
// with the framework's top layer (PluginAuto/FactoryBaseDefaults.cc).

std::string FactoryBase::pluginName(const std::string& /*mimetype*/) {
  return pluginIdentityName();
}

std::string FactoryBase::pluginDescription(const std::string& mimetype) {
  // Main thread only, like the module that asks.
  static MimeDescriptionMap descriptions;
  static bool built = false;
  try {
    if (!built) {
      descriptions = parseMimeDescription(pluginMimeDescription());
      built = true;
    }
    return descriptions[mimetype];
  } catch (...) {
    return "Unknown Description";
  }
}

FactoryBasePtr factoryInstance() {
  static FactoryBasePtr factory = createFactory();
  return factory;
}

}  // namespace FB
