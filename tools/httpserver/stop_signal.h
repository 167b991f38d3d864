#ifndef TOOLS_HTTPSERVER_STOP_SIGNAL_H_
#define TOOLS_HTTPSERVER_STOP_SIGNAL_H_

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

namespace zvk {
namespace httpserver {

// Raised once when the server stops; every wait of a connection (a fault's
// delay, a slow peer) is a wait on it, so stopping never waits out a delay.
class StopSignal {
 public:
  void raise() {
    boost::mutex::scoped_lock lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }

  bool raised() const {
    boost::mutex::scoped_lock lock(mutex_);
    return raised_;
  }

  // True when raised before the time ran out.
  bool waitFor(int milliseconds) {
    boost::mutex::scoped_lock lock(mutex_);
    return changed_.wait_for(lock, boost::chrono::milliseconds(milliseconds),
                             [this] { return raised_; });
  }

 private:
  mutable boost::mutex mutex_;
  boost::condition_variable changed_;
  bool raised_ = false;
};

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_STOP_SIGNAL_H_
