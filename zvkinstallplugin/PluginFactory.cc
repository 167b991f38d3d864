#include "zvkinstallplugin/PluginFactory.h"

#include <boost/make_shared.hpp>

#include "common/productlogging.h"
#include "common/zvkhelpers.h"
#include "zvkinstallplugin/zvkinstallplugin.h"

namespace zvk {

FB::PluginCorePtr PluginFactory::makePluginCore(const std::string& /*mimetype*/) {
  return boost::make_shared<zvkinstallplugin>();
}

void PluginFactory::onFirstModuleLoaded() { installSignalHandlers(); }

void PluginFactory::onLastModuleReleased(bool libraryStays) {
  // The library normally stays loaded to the end of the process, and with it
  // the log file's thread, which a later module may use again. Only when it
  // could not be kept does the thread stop here, before the code goes away.
  if (!libraryStays) talk_base::StopProductLogging();
}

}  // namespace zvk
