#ifndef SCRIPTINGCORE_CROSSTHREADCALL_H_
#define SCRIPTINGCORE_CROSSTHREADCALL_H_

// One call handed to the browser's main thread.

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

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

class CrossThreadCall : private boost::noncopyable {
 public:
  explicit CrossThreadCall(const boost::shared_ptr<FunctorCall>& funct) : funct_(funct) {}

  // Main-thread entry of a call nobody waits for (`data` is the
  // CrossThreadCall, owned from here on). Nothing thrown by the function
  // leaves it: the browser is the caller.
  static void asyncCallbackFunctor(void* data);

 private:
  boost::shared_ptr<FunctorCall> funct_;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_CROSSTHREADCALL_H_
