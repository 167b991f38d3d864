#ifndef NPAPICORE_ONESHOTHANDOVER_H_
#define NPAPICORE_ONESHOTHANDOVER_H_

// The platform's ways of bringing OneShotManager's shot to the main thread.

#include <atomic>

#include "NpapiCore/OneShotManager.h"

namespace FB {
namespace Npapi {

// Through the browser's own NPN_PluginThreadAsyncCall, kept aside before the
// copied table's entry is replaced by OneShotManager's. Browsers drop the
// pending calls of a destroyed instance.
class BrowserAsyncCallHandOver : public OneShotHandOver {
 public:
  BrowserAsyncCallHandOver() : m_browserCall(nullptr) {}
  void setBrowserCall(NPN_PluginThreadAsyncCallFn call) { m_browserCall = call; }
  bool requestShot(NPP carrier) override;
  bool dropsRequestsOfDestroyedInstances() const override { return true; }

 private:
  std::atomic<NPN_PluginThreadAsyncCallFn> m_browserCall;
};

// Installs the platform's hand-over in OneShotManager, given the browser's
// own table. Main thread, from NP_Initialize.
void installOneShotHandOver(const NPNetscapeFuncs* browserFuncs);

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_ONESHOTHANDOVER_H_
