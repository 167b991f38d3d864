#ifndef PLUGINCORE_FACTORYBASE_H_
#define PLUGINCORE_FACTORYBASE_H_

// FB::FactoryBase: through it the module and the instances create everything
// that belongs to one plug-in. Each plug-in library provides createFactory()
// and its identity (pluginIdentityName, pluginMimeDescription) below.

#include <string>

#include <boost/shared_ptr.hpp>

#include "PluginCore/PluginCore.h"

namespace FB {
namespace Npapi {
class NpapiBrowserHost;
class NpapiPlugin;
}  // namespace Npapi
class PluginWindowMacCG;
class PluginEventMacCocoa;
class PluginEventMacCarbon;

class FactoryBase {
 public:
  virtual ~FactoryBase();

  virtual PluginCorePtr makePluginCore(const std::string& mimetype) = 0;
  virtual void onFirstModuleLoaded() {}
  // `libraryStays`: the module keeps the library loaded to the end of the
  // process; when false, the code goes away after this, so whatever threads
  // the plug-in started must stop here.
  virtual void onLastModuleReleased(bool libraryStays) {}
  // The platform's instance class for the host and MIME type.
  virtual boost::shared_ptr<Npapi::NpapiPlugin> makeNpapiInstance(
      const boost::shared_ptr<Npapi::NpapiBrowserHost>& host, const std::string& mimetype);
  // The macOS window and event objects, fresh for each instance.
  virtual boost::shared_ptr<PluginWindowMacCG> makeWindowCoreGraphics();
  virtual boost::shared_ptr<PluginEventMacCocoa> makeEventCocoa();
  virtual boost::shared_ptr<PluginEventMacCarbon> makeEventCarbon();

  std::string pluginName(const std::string& mimetype = std::string());
  std::string pluginDescription(const std::string& mimetype = std::string());
};

typedef boost::shared_ptr<FactoryBase> FactoryBasePtr;

// The process-wide factory, made by createFactory() on first use and kept
// until exit.
FactoryBasePtr factoryInstance();

// Provided by each plug-in library.
FactoryBasePtr createFactory();
// Fixed identity: the plug-in's name, and its MIME description (entries
// separated by ";", each "type:extensions:description").
const char* pluginIdentityName();
const char* pluginMimeDescription();

}  // namespace FB

#endif  // PLUGINCORE_FACTORYBASE_H_
