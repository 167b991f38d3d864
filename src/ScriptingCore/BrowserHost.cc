#include "ScriptingCore/BrowserHost.h"

#include <stdint.h>

#include <algorithm>
#include <stdexcept>

#include <boost/format.hpp>

#include "ScriptingCore/DOM/Window.h"
#include "ScriptingCore/JSObject.h"

namespace FB {
namespace {

const char kDelegateName[] = "__FB_CALL_%1%";
const char kDelegateScript[] =
    "window.__FB_CALL_%1% = function(delay, f, args, fname) {"
    "   if (arguments.length == 3)"
    "       return setTimeout(function() { f.apply(null, args); }, delay);"
    "   else"
    "       return setTimeout(function() { f[fname].apply(f, args); }, delay);"
    "};";

}  // namespace

BrowserHost::BrowserHost(StreamKeeperPtr streams)
    : m_threadId(boost::this_thread::get_id()),
      m_isShutDown(false),
      m_pendingCalls(boost::make_shared<PendingCalls>()),
      m_streamManager(streams) {}

BrowserHost::~BrowserHost() {}

bool BrowserHost::isMainThread() const { return boost::this_thread::get_id() == m_threadId; }

DOM::WindowPtr BrowserHost::getDOMWindow() { throw std::runtime_error("Cannot find HTML window"); }

void BrowserHost::evaluateJavaScript(const std::string&) {
  throw std::runtime_error("Cannot find HTML window");
}

DOM::WindowPtr BrowserHost::_createWindow(const JSObjectPtr& object) const {
  return boost::make_shared<DOM::Window>(object);
}

DOM::NodePtr BrowserHost::_createNode(const JSObjectPtr& object) const {
  return boost::make_shared<DOM::Node>(object);
}

BrowserStreamPtr BrowserHost::createStream(const BrowserStreamRequest& request) {
  BrowserStreamPtr stream = _createStream(request);
  if (stream) keepStream(stream);
  return stream;
}

BrowserStreamPtr BrowserHost::createUnsolicitedStream(const BrowserStreamRequest& request) {
  BrowserStreamPtr stream = _createUnsolicitedStream(request);
  if (stream) keepStream(stream);
  return stream;
}

void BrowserHost::keepStream(const BrowserStreamPtr& stream) {
  if (m_streamManager) m_streamManager->retainStream(stream);
}

size_t BrowserHost::streamCount() const {
  return m_streamManager ? m_streamManager->streamCount() : 0;
}

// Hosts without streams give none.
BrowserStreamPtr BrowserHost::_createStream(const BrowserStreamRequest&) {
  return BrowserStreamPtr();
}

BrowserStreamPtr BrowserHost::_createUnsolicitedStream(const BrowserStreamRequest&) {
  return BrowserStreamPtr();
}

bool BrowserHost::ScheduleAsyncCall(void (*func)(void*), void* data) {
  void* ticket = nullptr;
  {
    boost::shared_lock<boost::shared_mutex> handingOver(m_xtmutex);
    if (m_isShutDown) return false;
    ticket = m_pendingCalls->add(func, data);
    if (_scheduleAsyncCall(&PendingCalls::trampoline, ticket)) return true;
  }
  // A shutdown on the main thread may have run the call meanwhile: it then
  // counts as handed over, since its data is already freed.
  return !m_pendingCalls->remove(ticket);
}

void BrowserHost::waitForMainThread(const boost::shared_ptr<FunctorCall>& funct) {
  boost::shared_ptr<CrossThreadCall> call = boost::make_shared<CrossThreadCall>(funct);
  CrossThreadCall::Cell* cell = new CrossThreadCall::Cell(call);
  if (!ScheduleAsyncCall(&CrossThreadCall::syncCallbackFunctor, cell)) {
    delete cell;
    throw script_error("Could not marshal to main thread");
  }
  // Taken after the hand-over: a shutdown may run the call inside it.
  boost::unique_lock<boost::mutex> lock(call->mutex());
  if (!call->waitUntilReturned(lock, [this]() { return m_isShutDown.load(); })) {
    throw script_error("Shutting down");
  }
  call->rethrowFailure();
}

void BrowserHost::initJS(const void* value) {
  uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
  v = v + v / 8;
  m_delegateName = (boost::format(kDelegateName) % v).str();
  evaluateJavaScript((boost::format(kDelegateScript) % v).str());
}

JSObjectPtr BrowserHost::readCallDelegate() {
  DOM::WindowPtr window = getDOMWindow();
  if (!window) return JSObjectPtr();
  return window->readProperty<JSObjectPtr>(m_delegateName);
}

JSObjectPtr BrowserHost::getCallDelegate() {
  if (!getDOMWindow()) return JSObjectPtr();
  if (m_delegateName.empty()) initJS(this);
  JSObjectPtr delegate;
  try {
    delegate = readCallDelegate();
  } catch (const script_error&) {
  }
  if (delegate) return delegate;
  // The page replaced or removed it: define it once more.
  initJS(this);
  return readCallDelegate();
}

int BrowserHost::delayedInvoke(int delayMs, const JSObjectPtr& func, const VariantList& args,
                               const std::string& fname) {
  JSObjectPtr delegate = getCallDelegate();
  if (!delegate) return -1;
  VariantList callArgs;
  callArgs.push_back(delayMs);
  callArgs.push_back(func);
  callArgs.push_back(args);
  if (!fname.empty()) callArgs.push_back(fname);
  return delegate->Invoke("", callArgs).convert_cast<int>();
}

void BrowserHost::HoldJSAPI(const JSAPIPtr& api) {
  boost::recursive_mutex::scoped_lock lock(m_heldMutex);
  if (std::find(m_held.begin(), m_held.end(), api) == m_held.end()) m_held.push_back(api);
}

void BrowserHost::DropJSAPI(const JSAPIPtr& api) {
  JSAPIPtr released;
  {
    boost::recursive_mutex::scoped_lock lock(m_heldMutex);
    std::vector<JSAPIPtr>::iterator it = std::find(m_held.begin(), m_held.end(), api);
    if (it != m_held.end()) {
      released.swap(*it);
      m_held.erase(it);
    }
  }
  // Its destructor may call back into the host: not inside the erase.
  released.reset();
  if (isMainThread()) DoDeferredRelease();
}

size_t BrowserHost::heldCount() const {
  boost::recursive_mutex::scoped_lock lock(m_heldMutex);
  return m_held.size();
}

void BrowserHost::freeRetainedObjects() {
  std::vector<JSAPIPtr> released;
  {
    boost::recursive_mutex::scoped_lock lock(m_heldMutex);
    released.swap(m_held);
    DoDeferredRelease();
  }
  // Destroyed here, outside the lock: their destructors may call back.
}

void BrowserHost::shutdown() {
  std::vector<JSAPIPtr> held;
  {
    boost::recursive_mutex::scoped_lock lock(m_heldMutex);
    held = m_held;
  }
  for (const JSAPIPtr& api : held) api->shutdown();
  held.clear();
  freeRetainedObjects();

  m_isShutDown = true;
  // Runs what was handed over so far; a hand-over still under way may be
  // waiting for one of these calls.
  m_pendingCalls->shutdown();
  // A hand-over that found the host running may still be with the browser:
  // once it is through, nothing reaches the browser from this host, and
  // what it added runs now.
  { boost::unique_lock<boost::shared_mutex> handOversDone(m_xtmutex); }
  m_pendingCalls->shutdown();

  StreamKeeperPtr streams;
  streams.swap(m_streamManager);
  // The manager closes the streams still running as it goes; their sinks
  // hear of it here, outside the lock, and may call the host back.
  streams.reset();
}

}  // namespace FB
