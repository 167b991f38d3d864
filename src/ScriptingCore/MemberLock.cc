#include "ScriptingCore/MemberLock.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>

namespace FB {
namespace {

// Where waiters sleep. Locks that share a slot wake each other's waiters
// now and then; each rechecks its own lock and sleeps again.
struct WaitSlot {
  std::mutex mutex;
  std::condition_variable wakeUp;
};

WaitSlot& slotFor(const void* lockAddress) {
  static const size_t kSlots = 64;
  // Never destroyed: a thread still releasing a lock at process exit finds it.
  static WaitSlot* const slots = new WaitSlot[kSlots];
  const uintptr_t address = reinterpret_cast<uintptr_t>(lockAddress);
  return slots[(address / alignof(std::max_align_t)) % kSlots];
}

}  // namespace

// A waiter marks the lock contended as it tries, so a release that comes
// after this check sees the mark and wakes the slot's waiters. The check and
// the wait happen under the slot's mutex, which wakeWaiters takes too: a
// waiter that found the lock held is waiting before the wake-up can be sent.
void MemberLock::waitAndTake() {
  WaitSlot& slot = slotFor(this);
  std::unique_lock<std::mutex> guard(slot.mutex);
  while (m_state.exchange(kContended, std::memory_order_acquire) != kFree) slot.wakeUp.wait(guard);
}

// All of the slot's waiters: the one of this lock may not be the first.
void MemberLock::wakeWaiters(const void* lockAddress) {
  WaitSlot& slot = slotFor(lockAddress);
  { std::lock_guard<std::mutex> guard(slot.mutex); }
  slot.wakeUp.notify_all();
}

}  // namespace FB
