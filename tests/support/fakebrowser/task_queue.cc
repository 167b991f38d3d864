/*
 * Runs browser tasks for tests on a virtual clock. post accepts an immediate task for an open
 * owner from any thread, and schedule adds a timer keyed by due time and id. run and advance
 * execute tasks on the calling thread, posted tasks before due timers. inbox_, owners_ and the
 * counters are guarded by mutex_; timers_, keys_, now_ and nextId_ are not. closeOwner drops an
 * owner's pending posts and timers, and after it post and schedule refuse that owner.
 */
#include "support/fakebrowser/task_queue.h"

#include <boost/chrono.hpp>

namespace fakebrowser {

void TaskQueue::openOwner(const void* owner) {
  boost::mutex::scoped_lock lock(mutex_);
  owners_.insert(owner);
}

void TaskQueue::closeOwner(const void* owner) {
  // Tasks are destroyed outside the lock: their bound values may release
  // objects, which can call back into the browser.
  std::deque<Posted> droppedPosts;
  {
    boost::mutex::scoped_lock lock(mutex_);
    owners_.erase(owner);
    std::deque<Posted> kept;
    for (size_t i = 0; i < inbox_.size(); ++i)
      (inbox_[i].owner == owner ? droppedPosts : kept).push_back(inbox_[i]);
    inbox_.swap(kept);
    // Dropped posts count toward droppedCount; dropped timers do not.
    dropped_ += droppedPosts.size();
  }
  std::vector<Task> droppedTimers;
  // Timers are removed by owner as well, and keys_ is kept in step so that a later cancel of such
  // an id finds nothing.
  for (std::map<TimerKey, Timer>::iterator it = timers_.begin(); it != timers_.end();) {
    if (it->second.owner == owner) {
      droppedTimers.push_back(it->second.task);
      keys_.erase(it->first.second);
      timers_.erase(it++);
    } else {
      ++it;
    }
  }
}

bool TaskQueue::isOpen(const void* owner) const {
  boost::mutex::scoped_lock lock(mutex_);
  return owners_.count(owner) != 0;
}

// Returns 0 for a closed owner, so 0 means no timer was made. Negative delays count as 0. Equal
// due times run in id order, because the map key is (due, id): at now 100, delays 50, 20 and 20
// with ids n, n+1, n+2 run as n+1, n+2, n.
uint32_t TaskQueue::schedule(const void* owner, int64_t delayMs, const Task& task) {
  if (!isOpen(owner)) return 0;
  uint32_t id = nextId_++;
  TimerKey key(now_ + (delayMs > 0 ? delayMs : 0), id);
  Timer timer = {owner, key.first, task};
  timers_[key] = timer;
  keys_[id] = key;
  return id;
}

void TaskQueue::cancel(uint32_t id) {
  std::map<uint32_t, TimerKey>::iterator it = keys_.find(id);
  if (it == keys_.end()) return;
  // The task is copied out so that it is destroyed only after both maps are updated. An unknown or
  // already-run id is ignored.
  Task doomed = timers_[it->second].task;
  timers_.erase(it->second);
  keys_.erase(it);
}

bool TaskQueue::post(const void* owner, const Task& task) {
  boost::mutex::scoped_lock lock(mutex_);
  // A post to an owner that is not open is refused and counted as dropped.
  if (!owners_.count(owner)) {
    ++dropped_;
    return false;
  }
  Posted posted = {owner, task};
  inbox_.push_back(posted);
  ++posted_;
  postedSignal_.notify_all();
  return true;
}

bool TaskQueue::runOnePosted() {
  Posted next;
  {
    boost::mutex::scoped_lock lock(mutex_);
    if (inbox_.empty()) return false;
    next = inbox_.front();
    inbox_.pop_front();
  }
  // The task runs outside the lock, so it may post again without deadlocking.
  next.task();
  return true;
}

bool TaskQueue::runOneDue() {
  // Runs only the earliest timer, and only when it is due at now_.
  if (timers_.empty() || timers_.begin()->first.first > now_) return false;
  std::map<TimerKey, Timer>::iterator first = timers_.begin();
  Task task = first->second.task;
  keys_.erase(first->first.second);
  timers_.erase(first);
  task();
  return true;
}

size_t TaskQueue::run() {
  size_t ran = 0;
  for (;;) {
    // Posted calls first, as a browser's event loop serves its queue before
    // timers; then one due timer, then look at the queue again.
    while (runOnePosted()) ++ran;
    if (!runOneDue()) break;
    ++ran;
  }
  return ran;
}

// Moves now_ to each due time in turn and runs everything there, so a timer scheduled during the
// run for a time inside the window also fires. From now 0, advance(100) with timers at 30 and 80
// sets now_ to 30, then 80, then 100.
size_t TaskQueue::advance(int64_t ms) {
  int64_t end = now_ + (ms > 0 ? ms : 0);
  size_t ran = run();
  while (!timers_.empty() && timers_.begin()->first.first <= end) {
    now_ = timers_.begin()->first.first;
    ran += run();
  }
  now_ = end;
  return ran + run();
}

bool TaskQueue::waitForPost(int64_t timeoutMs) {
  boost::mutex::scoped_lock lock(mutex_);
  if (!inbox_.empty()) return true;
  // Waits once at most; a timeout and a spurious wakeup both end in the same inbox check.
  postedSignal_.wait_for(lock, boost::chrono::milliseconds(timeoutMs));
  return !inbox_.empty();
}

size_t TaskQueue::postedCount() const {
  boost::mutex::scoped_lock lock(mutex_);
  return posted_;
}

size_t TaskQueue::droppedCount() const {
  boost::mutex::scoped_lock lock(mutex_);
  return dropped_;
}

}  // namespace fakebrowser
