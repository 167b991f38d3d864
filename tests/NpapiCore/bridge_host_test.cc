// The browser host: calls carried to the main thread, the call delegate,
// held objects and deferred releases.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include <boost/thread/thread.hpp>

#include "NpapiCore/bridge_fixture.h"
#include "ScriptingCore/DOM/Window.h"
#include "tests/support/bounded_wait.h"

namespace bridge_test {
namespace {

// Runs `body` on a worker thread and keeps what it returned or raised.
class Worker {
 public:
  // The thread starts in the constructor, and it writes done, result and failure, which are
  // declared before thread_ and so already exist when it runs.
  template <class Body>
  explicit Worker(Body body)
      : thread_([this, body]() {
          try {
            result = body();
          } catch (const FB::script_error& e) {
            failure = std::string("script_error: ") + e.what();
          } catch (const std::exception& e) {
            failure = std::string("other: ") + e.what();
          }
          // done is set last, so a reader that sees it true also finds result or failure already
          // written.
          done = true;
        }) {}
  // The destructor joins, so the body must finish before the Worker leaves scope.
  ~Worker() { thread_.join(); }

  std::atomic<bool> done{false};
  FB::variant result;
  std::string failure;

 private:
  boost::thread thread_;
};

class HostTest : public BridgeTest {
 protected:
  // Pumps the browser until the worker is done; false means pumpUntil gave up first.
  bool finish(Worker& worker) {
    return browser.pumpUntil([&worker]() { return worker.done.load(); });
  }
};

TEST_F(HostTest, MainThreadCallRunsAtOnceWithoutTheBrowser) {
  size_t posted = browser.asyncCallsPosted();
  // Called on the main thread, the body runs directly, and nothing is posted to the browser.
  EXPECT_EQ(7, host->CallOnMainThread([]() { return 7; }));
  EXPECT_EQ(posted, browser.asyncCallsPosted());
}

TEST_F(HostTest, WorkerGetsTheResultOrTheFailureOfItsCall) {
  struct Case {
    boost::function<FB::variant()> body;
    std::string failure;
    int result;
  } cases[] = {
      {[]() { return FB::variant(41 + 1); }, "", 42},
      {[]() -> FB::variant { throw FB::invalid_arguments("bad input"); }, "script_error: bad input",
       0},
      // Not a script error: reaches the worker as itself, never the browser.
      {[]() -> FB::variant { throw std::runtime_error("broken"); }, "other: broken", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    FB::Npapi::NpapiBrowserHostPtr h = host;
    boost::thread::id mainId = boost::this_thread::get_id();
    boost::thread::id ranOn;
    Worker worker([h, &c, &ranOn]() {
      // From the worker, the body is carried to the main thread; ranOn records the thread it
      // actually ran on.
      return h->CallOnMainThread([&c, &ranOn]() {
        ranOn = boost::this_thread::get_id();
        return c.body();
      });
    });
    ASSERT_TRUE(finish(worker));
    EXPECT_EQ(mainId, ranOn);
    // failure is empty on success, and otherwise holds the prefix together with the message.
    EXPECT_EQ(c.failure, worker.failure);
    if (c.failure.empty()) {
      EXPECT_EQ(c.result, worker.result.convert_cast<int>());
    }
  }
}

TEST_F(HostTest, ShutdownEndsAWaitingWorkerAndRunsItsCallOnce) {
  FB::Npapi::NpapiBrowserHostPtr h = host;
  int runs = 0;
  size_t posted = browser.asyncCallsPosted();
  Worker worker(
      [h, &runs]() { return FB::variant(h->CallOnMainThread([&runs]() { return ++runs; })); });
  // The call is with the browser; the main thread has not run it yet.
  ASSERT_TRUE(zvk_test::waitUntil("the worker's call to reach the browser",
                                  [&]() { return browser.asyncCallsPosted() != posted; }));
  // Shutdown while the call is still waiting ends the worker's wait with "Shutting down" and runs
  // the call itself.
  host->shutdown();
  ASSERT_TRUE(zvk_test::waitUntil("the shutdown to end the worker's wait",
                                  [&]() { return worker.done.load(); }));
  EXPECT_EQ("script_error: Shutting down", worker.failure);
  EXPECT_EQ(1, runs);
  // When the browser later gets to the posted call, it does not run it a second time.
  browser.pump();
  EXPECT_EQ(1, runs);
}

TEST_F(HostTest, CallsAfterShutdownCannotBeMarshalled) {
  FB::Npapi::NpapiBrowserHostPtr h = host;
  host->shutdown();
  Worker worker([h]() { return FB::variant(h->CallOnMainThread([]() { return 1; })); });
  ASSERT_TRUE(zvk_test::waitUntil("the refused call to return to the worker",
                                  [&]() { return worker.done.load(); }));
  // After shutdown, a worker's call is refused at once rather than posted.
  EXPECT_EQ("script_error: Could not marshal to main thread", worker.failure);
  // ScheduleAsyncCall also reports false after shutdown.
  EXPECT_FALSE(host->ScheduleAsyncCall([](void*) {}, NULL));
}

// Adds one to the int that `data` points to.
void count(void* data) { ++*static_cast<int*>(data); }

TEST_F(HostTest, PendingCallRunsOnceAndNeverAfterItsListIsGone) {
  int runs = 0;
  ASSERT_TRUE(host->ScheduleAsyncCall(&count, &runs));
  browser.pump();
  EXPECT_EQ(1, runs);

  // A call whose list went away without a shutdown still runs when the
  // browser gets to it (its data would be lost otherwise), and only once.
  boost::shared_ptr<FB::PendingCalls> list = boost::make_shared<FB::PendingCalls>();
  // The ticket is what the browser would hand to the trampoline.
  void* ticket = list->add(&count, &runs);
  list.reset();
  FB::PendingCalls::trampoline(ticket);
  // A second run with the same ticket does nothing.
  FB::PendingCalls::trampoline(ticket);
  EXPECT_EQ(2, runs);

  // Shutdown runs a waiting call once; the browser's later run does nothing.
  list = boost::make_shared<FB::PendingCalls>();
  ticket = list->add(&count, &runs);
  // Shutdown runs the waiting call, which brings runs to 3, and empties the list.
  list->shutdown();
  FB::PendingCalls::trampoline(ticket);
  EXPECT_EQ(3, runs);
  EXPECT_EQ(0u, list->pendingCount());
}

// What the delegate does with the page's timers is checked by calling it
// (below); here only that the page accepted the one definition as its
// function, under the name made from the value.
TEST_F(HostTest, InitJSNamesTheDelegateAfterTheValue) {
  size_t scripts = page.evaluatedScripts().size();
  // One script is evaluated, and it defines the delegate as a page global under the name derived
  // from this value.
  host->initJS(reinterpret_cast<const void*>(800));
  EXPECT_EQ("__FB_CALL_900", host->callDelegateName());
  EXPECT_EQ(scripts + 1, page.evaluatedScripts().size());
  EXPECT_TRUE(page.global("__FB_CALL_900").isObject());
  EXPECT_TRUE(page.errors().empty());
}

TEST_F(HostTest, DelayedInvokeCallsThePageFromATimer) {
  std::vector<std::string> seen;
  Value f = page.newFunction([&seen](const ValueList& args) {
    seen.push_back(args.at(0).asString() + args.at(1).describe());
    return Value();
  });
  Value holder = page.newObject();
  fakebrowser::PageModel::set(holder.asObject(), "run",
                              page.newFunction([&seen](const ValueList& args) {
                                seen.push_back("member " + args.at(0).asString());
                                return Value();
                              }));

  FB::VariantList args;
  args.push_back(std::string("a"));
  args.push_back(2);
  // A non-negative result means the call was accepted; it runs only when the browser pumps.
  EXPECT_GE(host->delayedInvoke(0, proxyOf(f), args), 0);
  // With a method name, the delegate calls holder.run instead of calling the object itself.
  EXPECT_GE(host->delayedInvoke(0, proxyOf(holder), FB::VariantList(1, std::string("m")), "run"),
            0);
  EXPECT_TRUE(seen.empty());
  browser.pump();
  // Both calls ran in the order they were made.
  EXPECT_EQ((std::vector<std::string>{"a2", "member m"}), seen);
  EXPECT_TRUE(page.errors().empty());

  // The page removed the delegate: it is defined once more.
  page.setGlobal(host->callDelegateName(), Value::null());
  EXPECT_GE(host->delayedInvoke(0, proxyOf(f), args), 0);
  browser.pump();
  // The delegate was defined again, and the third call went through.
  EXPECT_EQ(3u, seen.size());
}

TEST_F(HostTest, NoWindowMeansNoDelegateAndNoScript) {
  endHost();
  // The fake browser now gives no window, so the host is rebuilt to ask afresh.
  browser.answerWindow(false);
  // endHost removed the instance, so it is added again before the new host is made.
  FB::Npapi::OneShotManager::get().addInstance(instance.npp());
  host = makeHost();
  EXPECT_THROW(
      {
        try {
          host->getDOMWindow();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ("Cannot find HTML window", e.what());
          throw;
        }
      },
      std::runtime_error);
  // Evaluation and delayed calls need the window, so they throw as well.
  EXPECT_THROW(host->evaluateJavaScript("1"), std::runtime_error);
  EXPECT_THROW(host->delayedInvoke(0, FB::JSObjectPtr(), FB::VariantList()), std::runtime_error);
}

TEST_F(HostTest, FailedEvaluationIsAScriptError) {
  try {
    host->evaluateJavaScript("this is not understood(");
    // This line is reached only if no exception was thrown.
    FAIL();
  } catch (const FB::script_error& e) {
    EXPECT_STREQ("Error executing JavaScript code", e.what());
  }
}

TEST_F(HostTest, HeldObjectsLiveUntilDroppedOrShutdown) {
  PlainApiPtr a = boost::make_shared<PlainApi>();
  PlainApiPtr b = boost::make_shared<PlainApi>();
  host->HoldJSAPI(a);
  host->HoldJSAPI(a);
  host->HoldJSAPI(b);
  // Holding "a" twice still counts it once.
  EXPECT_EQ(2u, host->heldCount());
  // A single drop removes "a" entirely.
  host->DropJSAPI(a);
  EXPECT_EQ(1u, host->heldCount());
  boost::weak_ptr<PlainApi> watch(b);
  b.reset();
  host->shutdown();
  // Shutdown releases held objects, and the host was b's last owner.
  EXPECT_TRUE(watch.expired());
  // "a" was dropped before shutdown, so it is not told of it.
  EXPECT_EQ(0, a->shutdowns);
  EXPECT_EQ(0u, host->heldCount());
}

TEST_F(HostTest, HeldObjectsHearOfShutdown) {
  PlainApiPtr a = boost::make_shared<PlainApi>();
  host->HoldJSAPI(a);
  host->shutdown();
  // An object still held at shutdown has its shutdown method called once.
  EXPECT_EQ(1, a->shutdowns);
}

TEST_F(HostTest, ProxyDroppedOnAWorkerIsReleasedByTheMainThread) {
  Value object = page.newObject();
  uint32_t before = object.asObject()->referenceCount;
  FB::JSObjectPtr proxy = proxyOf(object);
  EXPECT_EQ(before + 1, object.asObject()->referenceCount);
  // Dropping the proxy on another thread only defers its release.
  boost::thread([&proxy]() { proxy.reset(); }).join();
  // Not from the worker: browsers refuse that.
  EXPECT_EQ(before + 1, object.asObject()->referenceCount);
  // DoDeferredRelease, run on the main thread, performs the release that was deferred.
  host->DoDeferredRelease();
  EXPECT_EQ(before, object.asObject()->referenceCount);
}

}  // namespace
}  // namespace bridge_test

namespace bridge_test {
namespace {

TEST_F(HostTest, AfterShutdownOnlyTheModuleReachesTheBrowser) {
  Value object = page.newObject();
  host->shutdown();
  NPObject* window = NULL;
  // After shutdown, window requests, object creation, property reads and calls are all refused.
  EXPECT_NE(NPERR_NO_ERROR, host->GetValue(NPNVWindowNPObject, &window));
  EXPECT_EQ(NULL, host->CreateObject(FB::Npapi::NPJavascriptObject::npClass()));
  NPVariant result;
  NPVariantSetVoid(&result);
  EXPECT_FALSE(host->GetProperty(object.asObject(), host->GetStringIdentifier("x"), &result));
  EXPECT_FALSE(host->Invoke(object.asObject(), host->GetStringIdentifier("x"), NULL, 0, &result));
  // Memory, identifiers and references still work: they go through the
  // module.
  void* block = host->MemAlloc(8);
  EXPECT_TRUE(block != NULL);
  host->MemFree(block);
  EXPECT_EQ("x", host->StringFromIdentifier(host->GetStringIdentifier("x")));
  EXPECT_EQ(object.asObject(), host->RetainObject(object.asObject()));
  // This release balances the RetainObject just above.
  host->ReleaseObject(object.asObject());
}

}  // namespace
}  // namespace bridge_test
