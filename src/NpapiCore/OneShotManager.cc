#include "NpapiCore/OneShotManager.h"

#include <exception>

#include "talk/base/logging.h"

namespace FB {
namespace Npapi {

OneShotManager& OneShotManager::get() {
  static OneShotManager* manager = new OneShotManager();
  return *manager;
}

OneShotManager::OneShotManager()
    : m_pendingShots(0), m_shotRequested(false), m_handOver(nullptr), m_carrier(nullptr) {}

void OneShotManager::enqueueEntry(NPP instance, NPN_AsyncCallbackFn func, void* data) {
  get().enqueue(instance, func, data);
}

void OneShotManager::shootEntry(void* /*unused*/) { get().shoot(); }

void OneShotManager::setHandOver(OneShotHandOver* handOver) {
  boost::mutex::scoped_lock lock(m_mutex);
  m_handOver = handOver;
}

uint32_t OneShotManager::pendingShots() const {
  boost::mutex::scoped_lock lock(m_mutex);
  return m_pendingShots;
}

void OneShotManager::addInstance(NPP key) {
  boost::mutex::scoped_lock lock(m_mutex);
  m_queues[key];
}

void OneShotManager::enqueue(NPP key, NPN_AsyncCallbackFn func, void* data) {
  boost::mutex::scoped_lock lock(m_mutex);
  Queues::iterator it = m_queues.find(key);
  if (it == m_queues.end() || !func) return;
  it->second.push_back(Shot(data, func));
  ++m_pendingShots;
  if (!m_shotRequested) requestShotLocked(key);
}

// The request is made under the mutex so the carrier cannot be destroyed
// (removeInstance waits for the mutex) while the browser takes it.
void OneShotManager::requestShotLocked(NPP carrier) {
  m_shotRequested = m_handOver && m_handOver->requestShot(carrier);
  m_carrier = m_shotRequested ? carrier : nullptr;
}

bool OneShotManager::dequeueOne(Shot* shot) {
  boost::mutex::scoped_lock lock(m_mutex);
  for (Queues::value_type& entry : m_queues) {
    if (entry.second.empty()) continue;
    *shot = entry.second.front();
    entry.second.pop_front();
    --m_pendingShots;
    return true;
  }
  // Nothing left: the request that brought us here is used up.
  m_shotRequested = false;
  m_carrier = nullptr;
  return false;
}

// The browser calls this: nothing may unwind into it, and one failing call
// must not keep the others from running.
void OneShotManager::shoot() {
  Shot shot;
  while (dequeueOne(&shot)) {
    try {
      shot.second(shot.first);
    } catch (const std::exception& e) {
      LOG(LS_ERROR) << "Main-thread call failed: " << e.what();
    } catch (...) {
      LOG(LS_ERROR) << "Main-thread call failed";
    }
  }
}

void OneShotManager::removeInstance(NPP key) {
  boost::mutex::scoped_lock lock(m_mutex);
  Queues::iterator it = m_queues.find(key);
  if (it == m_queues.end()) return;
  m_pendingShots -= static_cast<uint32_t>(it->second.size());
  m_queues.erase(it);
  bool requestLost =
      m_shotRequested && m_carrier == key && m_handOver->dropsRequestsOfDestroyedInstances();
  if (!requestLost) return;
  m_shotRequested = false;
  m_carrier = nullptr;
  // Calls of other instances wait for a shot the browser will now drop:
  // ask again through an instance that is still alive.
  for (const Queues::value_type& entry : m_queues) {
    if (!entry.second.empty()) {
      requestShotLocked(entry.first);
      return;
    }
  }
}

}  // namespace Npapi
}  // namespace FB
