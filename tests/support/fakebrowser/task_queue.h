#ifndef TESTS_SUPPORT_FAKEBROWSER_TASK_QUEUE_H_
#define TESTS_SUPPORT_FAKEBROWSER_TASK_QUEUE_H_

// The browser's main-thread work: timers on a virtual clock that only the
// test moves, and calls posted from any thread (NPN_PluginThreadAsyncCall).
// Each task has an owner (an instance or a page); when the owner goes, its
// tasks are dropped unrun and later posts for it are refused, as browsers
// drop the pending calls of a destroyed instance.
//
// run() executes everything due, in due-time then posting order, including
// tasks queued while it runs; advance() moves the clock step by step so that
// timers fire in order at their own times.

#include <stdint.h>

#include <deque>
#include <map>
#include <set>

#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

namespace fakebrowser {

class TaskQueue {
 public:
  typedef boost::function<void()> Task;

  TaskQueue() : now_(0), nextId_(1), posted_(0), dropped_(0) {}

  // Owners must be opened before their tasks are accepted.
  void openOwner(const void* owner);
  // Drops the owner's queued tasks and refuses its later ones.
  void closeOwner(const void* owner);
  bool isOpen(const void* owner) const;

  // Main thread: a timer due after delayMs of virtual time; returns its id.
  uint32_t schedule(const void* owner, int64_t delayMs, const Task& task);
  void cancel(uint32_t id);
  // Any thread: run as soon as the main thread pumps. False when refused.
  bool post(const void* owner, const Task& task);

  // Main thread: runs all due work; returns how many tasks ran.
  size_t run();
  // Main thread: runs the next due task only; false when none is due.
  bool runOne() { return runOnePosted() || runOneDue(); }
  // Main thread: moves the virtual clock by ms, running timers on the way.
  size_t advance(int64_t ms);
  // Waits (real time, at most timeoutMs) until something is posted.
  bool waitForPost(int64_t timeoutMs);

  int64_t now() const { return now_; }
  size_t pendingTimers() const { return timers_.size(); }
  size_t postedCount() const;
  size_t droppedCount() const;

 private:
  TaskQueue(const TaskQueue&);
  void operator=(const TaskQueue&);

  struct Timer {
    const void* owner;
    int64_t due;
    Task task;
  };
  struct Posted {
    const void* owner;
    Task task;
  };
  typedef std::pair<int64_t, uint32_t> TimerKey;  // due time, id

  bool runOneDue();
  bool runOnePosted();

  int64_t now_;
  uint32_t nextId_;
  std::map<TimerKey, Timer> timers_;
  std::map<uint32_t, TimerKey> keys_;

  mutable boost::mutex mutex_;  // guards what other threads touch
  boost::condition_variable postedSignal_;
  std::deque<Posted> inbox_;
  std::set<const void*> owners_;
  size_t posted_;
  size_t dropped_;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_TASK_QUEUE_H_
