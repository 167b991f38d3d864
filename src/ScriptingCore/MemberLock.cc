#include "ScriptingCore/MemberLock.h"

namespace FB {

// A waiter marks the lock contended as it tries, so a release that comes
// after this check sees the mark and wakes a waiter. The check and the
// wait happen under the wait mutex, which wakeOne takes too: a waiter that
// found the lock held is waiting before the wake-up can be sent.
void MemberLock::waitAndTake() {
  std::unique_lock<std::mutex> guard(m_waitMutex);
  while (m_state.exchange(kContended, std::memory_order_acquire) != kFree) m_wakeUp.wait(guard);
}

void MemberLock::wakeOne() {
  { std::lock_guard<std::mutex> guard(m_waitMutex); }
  m_wakeUp.notify_one();
}

}  // namespace FB
