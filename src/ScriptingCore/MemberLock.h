#ifndef SCRIPTINGCORE_MEMBERLOCK_H_
#define SCRIPTINGCORE_MEMBERLOCK_H_

// FB::MemberLock: the recursive lock around a scriptable object's members.
// Nearly every member call comes from the browser's main thread, one after
// another, and each takes this lock, so taking it when no other thread
// holds it is kept short: one compare-and-swap to take it and one exchange
// to let it go, with no library call between. The holder may take it again
// (a method that calls back into its own object). Only a thread that finds
// it held blocks, on a condition variable; the holder marks nothing, the
// waiter marks the lock contended so that the holder's release wakes it.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/noncopyable.hpp>

namespace FB {

class MemberLock : private boost::noncopyable {
 public:
  typedef std::lock_guard<MemberLock> Scope;

  void lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a relaxed read suffices.
    if (m_holder.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return;
    }
    int expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) {
      waitAndTake();
    }
    m_holder.store(self, std::memory_order_relaxed);
    m_depth = 1;
  }

  void unlock() {
    if (--m_depth > 0) return;
    m_holder.store(std::thread::id(), std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kContended) wakeOne();
  }

  // True once another thread found the lock held and began to wait, until
  // the lock is next free: how a test knows that a contender has reached it.
  bool contended() const { return m_state.load(std::memory_order_acquire) == kContended; }

 private:
  enum State { kFree, kHeld, kContended };

  void waitAndTake();
  void wakeOne();

  std::atomic<int> m_state{kFree};
  std::atomic<std::thread::id> m_holder{std::thread::id()};
  // The holder's count of nested locks; only the holder touches it.
  unsigned m_depth = 0;
  std::mutex m_waitMutex;
  std::condition_variable m_wakeUp;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_MEMBERLOCK_H_
