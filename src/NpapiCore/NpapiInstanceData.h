#ifndef NPAPICORE_NPAPIINSTANCEDATA_H_
#define NPAPICORE_NPAPIINSTANCEDATA_H_

// What an NPP's pdata points to while the instance lives: the host first,
// then the plug-in, so the plug-in goes before its host.

#include <boost/shared_ptr.hpp>

namespace FB {
namespace Npapi {

class NpapiBrowserHost;
class NpapiPlugin;

struct NpapiInstanceData {
  boost::shared_ptr<NpapiBrowserHost> host;
  boost::shared_ptr<NpapiPlugin> plugin;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPAPIINSTANCEDATA_H_
