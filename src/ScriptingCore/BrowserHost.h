#ifndef SCRIPTINGCORE_BROWSERHOST_H_
#define SCRIPTINGCORE_BROWSERHOST_H_

// FB::BrowserHost: the plug-in's handle on the browser for one plug-in
// instance. This is the part the scripting core needs: calls handed to the
// browser's main thread without waiting, and delayed page calls through the
// page helper function (the call delegate). The browser-specific host
// supplies the hand-over (_scheduleAsyncCall) and the delegate.

#include <atomic>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "ScriptingCore/APITypes.h"
#include "ScriptingCore/CrossThreadCall.h"
#include "ScriptingCore/variant.h"

namespace FB {

// Always owned through BrowserHostPtr.
class BrowserHost : public boost::enable_shared_from_this<BrowserHost>,
                    private boost::noncopyable {
 public:
  // The constructing thread becomes the host's main thread.
  BrowserHost();
  virtual ~BrowserHost();

  bool isMainThread() const;

  // Runs `func` later on the main thread, keeping `owner` alive until then;
  // does not wait. When the browser refuses the hand-over, `func` never runs.
  template <class Functor>
  void ScheduleOnMainThread(const boost::shared_ptr<void>& owner, const Functor& func);

  // Hands `func(data)` to the browser's main thread; false when refused.
  bool ScheduleAsyncCall(void (*func)(void*), void* data);

  // Calls `func` (or its member `fname` with `func` as this-value) with
  // `args` from a page timer after `delayMs`; returns the timer's id, or -1
  // when there is no call delegate.
  int delayedInvoke(int delayMs, const JSObjectPtr& func, const VariantList& args,
                    const std::string& fname = std::string());

  bool isShutDown() const { return m_isShutDown; }

 protected:
  // The page function that runs delayed calls: called with
  // (delay, function, arguments[, member name]) it sets a page timer.
  virtual JSObjectPtr getCallDelegate() = 0;
  // Asks the browser to run `func(data)` on its main thread.
  virtual bool _scheduleAsyncCall(void (*func)(void*), void* data) = 0;

  boost::thread::id m_threadId;
  std::atomic<bool> m_isShutDown;
  // Held shared around every hand-over to the main thread.
  boost::shared_mutex m_xtmutex;
};

template <class Functor>
void BrowserHost::ScheduleOnMainThread(const boost::shared_ptr<void>& owner,
                                       const Functor& func) {
  boost::shared_lock<boost::shared_mutex> lock(m_xtmutex);
  BrowserHostPtr self(shared_from_this());
  CrossThreadCall* call =
      new CrossThreadCall(boost::make_shared<FunctorCallImpl<Functor> >(func, owner));
  if (!ScheduleAsyncCall(&CrossThreadCall::asyncCallbackFunctor, call)) delete call;
}

}  // namespace FB

#endif  // SCRIPTINGCORE_BROWSERHOST_H_
