/*
 * Forwards OneShotManager's shot requests to the browser's own asynchronous-call entry, which the
 * installer reads from the browser table and gives to the manager through one process-wide object.
 */
#include "NpapiCore/OneShotHandOver.h"

namespace FB {
namespace Npapi {

bool BrowserAsyncCallHandOver::requestShot(NPP carrier) {
  // Loaded once, so a concurrent setBrowserCall cannot swap the pointer between the test and the
  // call.
  NPN_PluginThreadAsyncCallFn call = m_browserCall;
  if (!call || !carrier) return false;
  call(carrier, &OneShotManager::shootEntry, nullptr);
  return true;
}

#if !defined(__APPLE__)
void installOneShotHandOver(const NPNetscapeFuncs* browserFuncs) {
  // Lives as long as the manager: to process exit.
  static BrowserAsyncCallHandOver* handOver = new BrowserAsyncCallHandOver();
  handOver->setBrowserCall(browserFuncs && NP_TABLE_COVERS(browserFuncs, pluginthreadasynccall)
                               ? browserFuncs->pluginthreadasynccall
                               : nullptr);
  OneShotManager::get().setHandOver(handOver);
}
#endif

}  // namespace Npapi
}  // namespace FB
