#ifndef TESTS_SCRIPTINGCORE_SCRIPTING_TEST_SUPPORT_H_
#define TESTS_SCRIPTINGCORE_SCRIPTING_TEST_SUPPORT_H_

// Test doubles of the scripting core: a page object that records what the
// plug-in does to it, and a browser host whose main thread is the test,
// pumping a queue of handed-over calls and page timers.

#include <deque>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/mutex.hpp>

#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/JSObject.h"

namespace scripting_test {

struct AsyncCall {
  std::string name;
  FB::VariantList args;
};

struct MultipleCall {
  std::string name;
  FB::VariantList args;
  std::vector<FB::JSObjectPtr> direct;
  std::vector<FB::JSObjectPtr> ifaces;
};

// A page object with plain properties. It records every asynchronous call;
// with `forwardAsync` set it then schedules it through its host as a real
// page object does.
class FakePageObject : public FB::JSObject {
 public:
  explicit FakePageObject(const FB::BrowserHostPtr& host = FB::BrowserHostPtr(),
                          void* context = nullptr)
      : FB::JSObject(host), context(context) {}

  // The page object's identity for listener bookkeeping.
  void* getEventId() const override { return const_cast<FakePageObject*>(this); }
  void* getEventContext() const override { return context; }
  bool supportsOptimizedCalls() const override { return optimized; }
  void callMultipleFunctions(const std::string& name, const FB::VariantList& args,
                             const std::vector<FB::JSObjectPtr>& direct,
                             const std::vector<FB::JSObjectPtr>& ifaces) override {
    multipleCalls.push_back(MultipleCall{name, args, direct, ifaces});
  }
  bool isValid() override { return valid; }
  void InvokeAsync(const std::string& name, const FB::VariantList& args) override {
    asyncCalls.push_back(AsyncCall{name, args});
    if (forwardAsync) FB::JSObject::InvokeAsync(name, args);
  }
  FB::JSAPIPtr getJSAPI() const override { return wrapped; }

  void invalidate() override { valid = false; }
  void getMemberNames(std::vector<std::string>& names) const override {
    names.clear();
    for (const auto& entry : properties) names.push_back(entry.first);
  }
  std::size_t getMemberCount() const override { return properties.size(); }
  bool HasMethod(const std::string& name) const override { return false; }
  bool HasProperty(const std::string& name) const override { return properties.count(name); }
  bool HasProperty(int index) const override { return HasProperty(indexName(index)); }
  FB::variant GetProperty(const std::string& name) override {
    if (!failingProperty.empty() && name == failingProperty) {
      throw FB::invalid_member(name);
    }
    auto it = properties.find(name);
    return it == properties.end() ? FB::variant() : it->second;
  }
  void SetProperty(const std::string& name, const FB::variant& value) override {
    properties[name] = value;
  }
  FB::variant GetProperty(int index) override { return GetProperty(indexName(index)); }
  void SetProperty(int index, const FB::variant& value) override {
    SetProperty(indexName(index), value);
  }
  void RemoveProperty(const std::string& name) override { properties.erase(name); }
  void RemoveProperty(int index) override { RemoveProperty(indexName(index)); }
  FB::variant Invoke(const std::string& name, const FB::VariantList& args) override {
    invokes.push_back(AsyncCall{name, args});
    return onInvoke ? onInvoke(name, args) : FB::variant();
  }
  FB::variant Construct(const FB::VariantList&) override { return FB::variant(); }

  using FB::JSAPI::GetProperty;
  using FB::JSAPI::Invoke;
  using FB::JSAPI::SetProperty;

  static std::string indexName(int index) { return boost::lexical_cast<std::string>(index); }

  // Recorded arguments may refer back to the objects that hold this one;
  // dropping them ends such cycles at the end of a test.
  void forgetCalls() {
    asyncCalls.clear();
    multipleCalls.clear();
    invokes.clear();
  }

  void* context;
  bool valid = true;
  bool optimized = false;
  bool forwardAsync = false;
  FB::JSAPIPtr wrapped;
  std::string failingProperty;
  FB::VariantMap properties;
  boost::function<FB::variant(const std::string&, const FB::VariantList&)> onInvoke;
  std::vector<AsyncCall> asyncCalls;
  std::vector<MultipleCall> multipleCalls;
  std::vector<AsyncCall> invokes;
};

typedef boost::shared_ptr<FakePageObject> FakePageObjectPtr;

inline FakePageObjectPtr makePageObject(void* context = nullptr) {
  return boost::make_shared<FakePageObject>(FB::BrowserHostPtr(), context);
}

// The host of a page whose main thread is the test: handed-over calls and
// page timers wait in queues until the test runs them. Its call delegate is
// a page object that, like the page helper, sets a timer that calls the
// function itself or its named member.
class StandInHost : public FB::BrowserHost {
 public:
  // `streams`: what keeps the streams a test host opens (none here; the
  // stream layer's tests bring one).
  explicit StandInHost(FB::StreamKeeperPtr streams = FB::StreamKeeperPtr())
      : FB::BrowserHost(streams) {
    delegate_ = boost::make_shared<FakePageObject>();
    delegate_->onInvoke = [this](const std::string&, const FB::VariantList& args) {
      timers.push_back(args);
      return FB::variant(static_cast<int>(timers.size()));
    };
  }

  // Runs the handed-over calls, including those they hand over meanwhile.
  int runMainThreadCalls() {
    int count = 0;
    std::pair<void (*)(void*), void*> call;
    while (takeCall(call)) {
      call.first(call.second);
      ++count;
    }
    return count;
  }

  // Runs the page timers: (delay, function, arguments[, member name]).
  void runPageTimers() {
    while (!timers.empty()) {
      FB::VariantList timer = timers.front();
      timers.pop_front();
      FB::JSObjectPtr func = timer[1].cast<FB::JSObjectPtr>();
      std::string member = timer.size() > 3 ? timer[3].cast<std::string>() : std::string();
      func->Invoke(member, timer[2].cast<FB::VariantList>());
    }
  }

  void shutDown() { m_isShutDown = true; }

  ~StandInHost() override {
    // Calls never run still own their data.
    runMainThreadCalls();
  }

  bool refuseCalls = false;
  bool withoutDelegate = false;
  // Runs on the handing thread as each hand-over starts, before the browser
  // decides, so a test can let the main thread act in between.
  boost::function<void()> onHandOver;
  std::deque<std::pair<void (*)(void*), void*> > mainThreadCalls;
  std::deque<FB::VariantList> timers;

 protected:
  FB::JSObjectPtr getCallDelegate() override {
    return withoutDelegate ? FB::JSObjectPtr() : FB::JSObjectPtr(delegate_);
  }
  // Like the browser's, callable from any thread.
  bool _scheduleAsyncCall(void (*func)(void*), void* data) override {
    if (onHandOver) onHandOver();
    boost::mutex::scoped_lock lock(queueMutex_);
    if (refuseCalls || m_isShutDown) return false;
    mainThreadCalls.push_back(std::make_pair(func, data));
    return true;
  }

 private:
  bool takeCall(std::pair<void (*)(void*), void*>& call) {
    boost::mutex::scoped_lock lock(queueMutex_);
    if (mainThreadCalls.empty()) return false;
    call = mainThreadCalls.front();
    mainThreadCalls.pop_front();
    return true;
  }

  boost::mutex queueMutex_;
  FakePageObjectPtr delegate_;
};

typedef boost::shared_ptr<StandInHost> StandInHostPtr;

}  // namespace scripting_test

#endif  // TESTS_SCRIPTINGCORE_SCRIPTING_TEST_SUPPORT_H_
