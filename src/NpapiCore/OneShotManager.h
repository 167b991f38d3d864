#ifndef NPAPICORE_ONESHOTMANAGER_H_
#define NPAPICORE_ONESHOTMANAGER_H_

// OneShotManager: our own main-thread dispatcher in place of the browser's
// NPN_PluginThreadAsyncCall. Calls are queued per instance from any thread;
// one "shot" on the main thread runs every queued call of every instance, in
// instance order and FIFO within an instance, including calls queued while
// it runs. Calls for an instance that is not (or no longer) registered are
// dropped unrun. The platform seam (OneShotHandOver) asks the main thread for
// the next shot without waiting.

#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include <boost/thread/mutex.hpp>

#include "NpapiCore/npapi/declarations.h"

namespace FB {
namespace Npapi {

// Asks the platform to run OneShotManager::shoot later on the browser's main
// thread. `carrier` is a live instance the request may travel with.
class OneShotHandOver {
 public:
  virtual ~OneShotHandOver() {}
  // False when the request could not be made.
  virtual bool requestShot(NPP carrier) = 0;
  // True when the platform drops a request whose carrier is destroyed, so a
  // new one must travel through a live instance.
  virtual bool dropsRequestsOfDestroyedInstances() const = 0;
};

class OneShotManager {
 public:
  // The process-wide manager. It is never destroyed, so threads still
  // queueing calls while the process exits find it intact.
  static OneShotManager& get();

  // The value of the browser table's NPN_PluginThreadAsyncCall entry.
  static void enqueueEntry(NPP instance, NPN_AsyncCallbackFn func, void* data);
  // What the platform runs on the main thread.
  static void shootEntry(void* unused);

  void addInstance(NPP key);
  void removeInstance(NPP key);
  void enqueue(NPP key, NPN_AsyncCallbackFn func, void* data);
  void shoot();

  // The platform seam; the manager does not own it. Main thread only.
  void setHandOver(OneShotHandOver* handOver);
  uint32_t pendingShots() const;

  OneShotManager();

 private:
  typedef std::pair<void*, NPN_AsyncCallbackFn> Shot;
  typedef std::map<NPP, std::deque<Shot> > Queues;

  bool dequeueOne(Shot* shot);
  void requestShotLocked(NPP carrier);

  mutable boost::mutex m_mutex;
  Queues m_queues;
  uint32_t m_pendingShots;
  // A shot is on its way to the main thread; no need to ask again.
  bool m_shotRequested;
  OneShotHandOver* m_handOver;
  // The instance that carries the outstanding shot request, if any.
  NPP m_carrier;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_ONESHOTMANAGER_H_
