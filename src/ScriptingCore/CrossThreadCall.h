#ifndef SCRIPTINGCORE_CROSSTHREADCALL_H_
#define SCRIPTINGCORE_CROSSTHREADCALL_H_

// One call handed to the browser's main thread, and the result holder of a
// call some other thread waits for.

#include <exception>

#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

namespace FB {

class FunctorCall {
 public:
  virtual ~FunctorCall() {}
  virtual void call() = 0;
};

// Holds the function and, for calls that nobody waits for, the object the
// function belongs to, so that the object lives until the call has run.
template <class Functor>
class FunctorCallImpl : public FunctorCall {
 public:
  FunctorCallImpl(const Functor& func, const boost::shared_ptr<void>& owner)
      : func_(func), owner_(owner) {}
  void call() override { func_(); }

 private:
  Functor func_;
  boost::shared_ptr<void> owner_;
};

// The result of a function run for a waiting thread (nothing for void).
template <class R>
struct CallResult {
  template <class F>
  void run(F& func) {
    value = func();
  }
  R take() { return *value; }
  boost::optional<R> value;
};
template <>
struct CallResult<void> {
  template <class F>
  void run(F& func) {
    func();
  }
  void take() {}
};

class CrossThreadCall : private boost::noncopyable {
 public:
  explicit CrossThreadCall(const boost::shared_ptr<FunctorCall>& funct) : funct_(funct) {}

  // Main-thread entry of a call nobody waits for (`data` is the
  // CrossThreadCall, owned from here on). Nothing thrown by the function
  // leaves it: the browser is the caller.
  static void asyncCallbackFunctor(void* data);

  // Main-thread entry of a call a thread waits for. `data` is a heap cell
  // holding a weak pointer to the call; the cell is freed here. A call its
  // waiter abandoned (or dropped) does not run.
  static void syncCallbackFunctor(void* data);
  typedef boost::weak_ptr<CrossThreadCall> Cell;

  // Waits in steps of at most 10 ms until the call has returned; true then.
  // When `stop()` holds before the main thread has started the call, the
  // call is abandoned (it never runs) and the answer is false. A call that
  // has started is always waited for: what it captured from the waiter's
  // stack must outlive it, and its caller gets its result.
  template <class Stop>
  bool waitUntilReturned(boost::unique_lock<boost::mutex>& lock, Stop stop);

  boost::mutex& mutex() { return mutex_; }
  // Rethrows what the function raised on the main thread; script errors as
  // a plain script error with the same message. Takes the failure out, so the
  // waiting thread alone owns the exception from then on. Call with mutex().
  void rethrowFailure();

 private:
  boost::shared_ptr<FunctorCall> funct_;
  enum class Stage { kWaiting, kRunning, kReturned, kAbandoned };
  // Starts the call unless its waiter abandoned it; false then.
  bool start();

  // Whatever the function raised, carried to the waiting thread.
  std::exception_ptr failure_;
  // Guarded by mutex_: the waiter and the main thread agree through it
  // whether the call runs.
  Stage stage_ = Stage::kWaiting;
  boost::condition_variable cond_;
  boost::mutex mutex_;
};

template <class Stop>
bool CrossThreadCall::waitUntilReturned(boost::unique_lock<boost::mutex>& lock, Stop stop) {
  while (stage_ != Stage::kReturned) {
    if (stage_ == Stage::kWaiting && stop()) {
      stage_ = Stage::kAbandoned;
      return false;
    }
    cond_.timed_wait(lock, boost::posix_time::milliseconds(10));
  }
  return true;
}

}  // namespace FB

#endif  // SCRIPTINGCORE_CROSSTHREADCALL_H_
