#ifndef SCRIPTINGCORE_BROWSERHOST_H_
#define SCRIPTINGCORE_BROWSERHOST_H_

// FB::BrowserHost: the plug-in's handle on the browser for one plug-in
// instance: calls carried to the browser's main thread (waited for, or not),
// the page window, script evaluation, delayed page calls through the page
// helper function (the call delegate), and the plug-in objects held alive
// for the page. The browser-specific host supplies the hand-over
// (_scheduleAsyncCall), the window and the evaluation.

#include <atomic>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "ScriptingCore/APITypes.h"
#include "ScriptingCore/CrossThreadCall.h"
#include "ScriptingCore/PendingCalls.h"
#include "ScriptingCore/StreamKeeper.h"
#include "ScriptingCore/variant.h"

namespace FB {

class BrowserStreamRequest;

namespace DOM {
class Node;
class Window;
typedef boost::shared_ptr<Node> NodePtr;
typedef boost::shared_ptr<Window> WindowPtr;
}  // namespace DOM

// Always owned through BrowserHostPtr.
class BrowserHost : public boost::enable_shared_from_this<BrowserHost>, private boost::noncopyable {
 public:
  // The constructing thread becomes the host's main thread. `streams` keeps
  // the streams the host opens until they complete; a host without one keeps
  // none.
  explicit BrowserHost(StreamKeeperPtr streams = StreamKeeperPtr());
  virtual ~BrowserHost();

  virtual void* getBrowserInstance() const { return nullptr; }
  // A browser stream for the request, or null when the browser refuses it
  // (always after shutdown). The browser-specific host opens it
  // (_createStream); the host keeps it alive until it completes. Main thread.
  virtual BrowserStreamPtr createStream(const BrowserStreamRequest& request);
  // The stream object for a stream the browser opened by itself, kept alive
  // the same way.
  virtual BrowserStreamPtr createUnsolicitedStream(const BrowserStreamRequest& request);
  // A new wrapper of the page window on every call; std::runtime_error
  // "Cannot find HTML window" when there is none.
  virtual DOM::WindowPtr getDOMWindow();
  virtual void evaluateJavaScript(const std::string& script);
  // The page document's origin as the browser itself reports it (which a
  // page script cannot change), or none when the browser does not tell.
  virtual boost::optional<std::string> getDocumentOrigin() const { return boost::none; }
  // Defines the call delegate under a name made from `value`.
  virtual void initJS(const void* value);
  // The instance ends: held objects are told and let go, calls still queued
  // for the main thread run once, now (but not one its waiting caller gave
  // up on first), hand-overs under way are waited for, and streams still
  // running are closed.
  virtual void shutdown();
  // Releases browser objects queued for the main thread (main thread only).
  virtual void DoDeferredRelease() {}
  virtual DOM::WindowPtr _createWindow(const JSObjectPtr& object) const;
  virtual DOM::NodePtr _createNode(const JSObjectPtr& object) const;

  bool isMainThread() const;

  // Runs `func` on the main thread and returns its result; other threads
  // wait for it. Raises the script error "Could not marshal to main thread"
  // when the browser refuses the call, and "Shutting down" when the host
  // shut down before the main thread started it (it then never runs); a
  // call that started is waited for, even through a shutdown. What `func`
  // raised is raised again here.
  template <class Functor>
  auto CallOnMainThread(const Functor& func) -> decltype(func());

  // Runs `func` later on the main thread, keeping `owner` alive until then;
  // does not wait. When the browser refuses the hand-over, `func` never runs.
  template <class Functor>
  void ScheduleOnMainThread(const boost::shared_ptr<void>& owner, const Functor& func);

  // Hands `func(data)` to the browser's main thread; false when refused, and
  // then `func` never runs. A call that a shutdown ran meanwhile counts as
  // handed over. Once shutdown() has returned, no hand-over reaches the
  // browser.
  bool ScheduleAsyncCall(void (*func)(void*), void* data);

  // Calls `func` (or its member `fname` with `func` as this-value) with
  // `args` from a page timer after `delayMs`; returns the timer's id, or -1
  // when there is no call delegate.
  int delayedInvoke(int delayMs, const JSObjectPtr& func, const VariantList& args,
                    const std::string& fname = std::string());

  // Keeps `api` alive until DropJSAPI or shutdown (for objects the page
  // holds through the browser).
  void HoldJSAPI(const JSAPIPtr& api);
  void DropJSAPI(const JSAPIPtr& api);
  size_t heldCount() const;
  // Streams kept alive until they complete.
  size_t streamCount() const;

  bool isShutDown() const { return m_isShutDown; }
  const std::string& callDelegateName() const { return m_delegateName; }

  // The page function that runs delayed calls: called with
  // (delay, function, arguments[, member name]) it sets a page timer. Read
  // from the page window, and defined (again) when missing.
  virtual JSObjectPtr getCallDelegate();

 protected:
  // Asks the browser to run `func(data)` on its main thread.
  virtual bool _scheduleAsyncCall(void (*func)(void*), void* data) = 0;
  virtual BrowserStreamPtr _createStream(const BrowserStreamRequest& request);
  virtual BrowserStreamPtr _createUnsolicitedStream(const BrowserStreamRequest& request);

  void freeRetainedObjects();
  void keepStream(const BrowserStreamPtr& stream);

  boost::thread::id m_threadId;
  std::atomic<bool> m_isShutDown;
  // Held shared around every hand-over to the browser, the shut-down check
  // included; shutdown takes it exclusively once, to wait for the hand-overs
  // that began before it.
  boost::shared_mutex m_xtmutex;

 private:
  // Steps of CallOnMainThread off the main thread: hand over and wait.
  void waitForMainThread(const boost::shared_ptr<FunctorCall>& funct);
  JSObjectPtr readCallDelegate();

  boost::shared_ptr<PendingCalls> m_pendingCalls;
  mutable boost::recursive_mutex m_heldMutex;
  std::vector<JSAPIPtr> m_held;
  // Main thread only; released at shutdown.
  StreamKeeperPtr m_streamManager;
  std::string m_delegateName;
};

template <class Functor>
auto BrowserHost::CallOnMainThread(const Functor& func) -> decltype(func()) {
  typedef decltype(func()) Result;
  BrowserHostPtr self(shared_from_this());
  boost::shared_ptr<CallResult<Result> > result = boost::make_shared<CallResult<Result> >();
  Functor copy(func);
  auto run = [result, copy]() mutable { result->run(copy); };
  boost::shared_ptr<FunctorCall> funct =
      boost::make_shared<FunctorCallImpl<decltype(run)> >(run, boost::shared_ptr<void>());
  if (isMainThread()) {
    funct->call();
  } else {
    waitForMainThread(funct);
  }
  return result->take();
}

template <class Functor>
void BrowserHost::ScheduleOnMainThread(const boost::shared_ptr<void>& owner, const Functor& func) {
  BrowserHostPtr self(shared_from_this());
  CrossThreadCall* call =
      new CrossThreadCall(boost::make_shared<FunctorCallImpl<Functor> >(func, owner));
  if (!ScheduleAsyncCall(&CrossThreadCall::asyncCallbackFunctor, call)) delete call;
}

}  // namespace FB

#endif  // SCRIPTINGCORE_BROWSERHOST_H_
