#include "ScriptingCore/BrowserHost.h"

#include "ScriptingCore/JSObject.h"

namespace FB {

BrowserHost::BrowserHost() : m_threadId(boost::this_thread::get_id()), m_isShutDown(false) {}

BrowserHost::~BrowserHost() {}

bool BrowserHost::isMainThread() const { return boost::this_thread::get_id() == m_threadId; }

bool BrowserHost::ScheduleAsyncCall(void (*func)(void*), void* data) {
  if (m_isShutDown) return false;
  return _scheduleAsyncCall(func, data);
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

}  // namespace FB
