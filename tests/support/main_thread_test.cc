// The browser's main thread as the test pumps it: asynchronous calls from
// any thread, timers on the virtual clock, and the dropping of an ended
// instance's pending work.

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/thread/thread.hpp>

#include "support/fakebrowser/call_delegate.h"
#include "support/stub_fixture.h"

namespace fakebrowser {
namespace {

// What the main thread ran, in order. Only the main thread appends.
std::vector<std::string> g_ran;

// Passed by address as the async call's data; tests keep Calls on their stack, so each must
// outlive the pump that runs it.
struct Call {
  std::string name;
};

// Runs only on the main thread, so g_ran needs no lock.
void runCall(void* data) { g_ran.push_back(static_cast<Call*>(data)->name); }

// Logs the timer id so that tests can tell timers apart.
void timerFired(NPP, uint32_t id) { g_ran.push_back("timer " + std::to_string(id)); }

// Two instances let tests show that ending one drops only its own work.
class MainThreadTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    g_ran.clear();
    first = embedStub();
    second = embedStub();
    ASSERT_TRUE(first.created() && second.created());
  }

  void post(Instance& inst, Call* call) {
    table().pluginthreadasynccall(inst.npp(), runCall, call);
  }

  Instance first, second;
};

TEST_F(MainThreadTest, AsyncCallsRunInOrderOnlyWhenPumped) {
  Call a = {"a"}, b = {"b"}, c = {"c"};
  post(first, &a);
  post(second, &b);
  post(first, &c);
  EXPECT_TRUE(g_ran.empty());
  // pump returns how many tasks ran, and they run in posting order across both instances.
  EXPECT_EQ(3u, browser.pump());
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), g_ran);
  EXPECT_EQ(3u, browser.asyncCallsPosted());
}

// Four workers post 50 calls each, 200 in all. pumpUntil pumps until the predicate holds. After
// the join, one more pump runs anything left, and a count still at 200 shows that no call ran
// twice. An empty misuse report shows that posting from another thread is allowed.
TEST_F(MainThreadTest, WorkerThreadsMayPostAndTheTestWaitsForThem) {
  const int kWorkers = 4, kCallsEach = 50;
  std::vector<Call> calls(kWorkers * kCallsEach, Call{"w"});
  NPN_PluginThreadAsyncCallFn asyncCall = table().pluginthreadasynccall;
  NPP npp = first.npp();
  boost::thread_group workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.create_thread([&, w] {
      for (int i = 0; i < kCallsEach; ++i) asyncCall(npp, runCall, &calls[w * kCallsEach + i]);
    });
  }
  EXPECT_TRUE(browser.pumpUntil([&] { return g_ran.size() == calls.size(); }));
  workers.join_all();
  browser.pump();
  EXPECT_EQ(calls.size(), g_ran.size());
  EXPECT_EQ("", browser.misuseReport());
}

TEST_F(MainThreadTest, OtherBrowserCallsOffTheMainThreadAreReportedAndRefused) {
  NPN_GetStringIdentifierFn getId = table().getstringidentifier;
  NPIdentifier id = getId("name");
  NPIdentifier fromWorker = id;
  boost::thread worker([&] { fromWorker = getId("name"); });
  worker.join();
  // Off the main thread the identifier call yields NULL and is reported instead of being served.
  EXPECT_EQ(NULL, fromWorker);
  EXPECT_EQ("NPN_GetStringIdentifier called off the main thread", browser.misuseReport());
  browser.clearProblems();
}

TEST_F(MainThreadTest, DestroyingAnInstanceDropsItsPendingAndLaterCalls) {
  Call a = {"first"}, b = {"second"}, late = {"late"};
  post(first, &a);
  post(second, &b);
  ASSERT_EQ(NPERR_NO_ERROR, first.destroy());
  post(first, &late);
  browser.pump();
  EXPECT_EQ(std::vector<std::string>{"second"}, g_ran);
  // Two calls are dropped: the one still pending when first was destroyed, and the one posted
  // after it.
  EXPECT_EQ(2u, browser.asyncCallsDropped());
}

// The stub posts from inside NPP_New; the log is cleared after embedding, so only the async call
// shows, and it runs on the next pump.
TEST_F(MainThreadTest, CallsPostedDuringNewRun) {
  embedStub({{"postonnew", "1"}});
  clearStubLog();
  browser.pump();
  EXPECT_EQ("async from NPP_New\n", stubLog());
}

// A call posted from inside NPP_Destroy is refused because the instance's owner is already closed,
// so it counts as dropped and never runs.
TEST_F(MainThreadTest, CallsPostedDuringDestroyAreDropped) {
  Instance inst = embedStub({{"postondestroy", "1"}});
  clearStubLog();
  inst.destroy();
  browser.pump();
  EXPECT_EQ("NPP_Destroy\n", stubLog());
  EXPECT_EQ(1u, browser.asyncCallsDropped());
}

// An NPP the browser never made, and NULL, are both refused and counted as dropped.
TEST_F(MainThreadTest, AsyncCallsForUnknownInstancesAreDropped) {
  Call a = {"a"};
  NPP_t stranger = {NULL, NULL};
  table().pluginthreadasynccall(&stranger, runCall, &a);
  table().pluginthreadasynccall(NULL, runCall, &a);
  browser.pump();
  EXPECT_TRUE(g_ran.empty());
  EXPECT_EQ(2u, browser.asyncCallsDropped());
}

TEST_F(MainThreadTest, PluginTimersFollowTheVirtualClock) {
  uint32_t once = table().scheduletimer(first.npp(), 30, false, timerFired);
  uint32_t repeating = table().scheduletimer(first.npp(), 20, true, timerFired);
  ASSERT_NE(0u, once);
  ASSERT_NE(once, repeating);
  browser.pump();
  EXPECT_TRUE(g_ran.empty());
  browser.advance(60);
  std::string o = "timer " + std::to_string(once), r = "timer " + std::to_string(repeating);
  // The repeating timer is due at 20, 40 and 60, and the one-shot timer at 30; advance runs them
  // in due order and includes the end time of 60.
  EXPECT_EQ((std::vector<std::string>{r, o, r, r}), g_ran);  // at 20, 30, 40, 60
  EXPECT_EQ(60, browser.now());

  // Once unscheduled, the repeating timer stops, so 100 more milliseconds add nothing and the
  // count stays 4.
  table().unscheduletimer(first.npp(), repeating);
  browser.advance(100);
  EXPECT_EQ(4u, g_ran.size());
}

TEST_F(MainThreadTest, TimersOfADestroyedInstanceNeverFire) {
  table().scheduletimer(first.npp(), 10, true, timerFired);
  table().scheduletimer(second.npp(), 10, false, timerFired);
  first.destroy();
  browser.advance(50);
  // Only second's one-shot timer fires; first's repeating timer is dropped with its instance.
  EXPECT_EQ(1u, g_ran.size());
}

TEST_F(MainThreadTest, PageTimersAreDroppedWhenThePageCloses) {
  // Work queued on behalf of the page (here: through the call delegate)
  // must not run, nor keep its objects, once the page is gone.
  const std::string script = callDelegateScript(1);
  NPString text = {script.c_str(), static_cast<uint32_t>(script.size())};
  NPVariant ignored;
  ASSERT_TRUE(table().evaluate(first.npp(), page.window(), &text, &ignored));
  bool ran = false;
  Value f = page.newFunction([&](const ValueList&) {
    ran = true;
    return Value();
  });
  // The delegate is given a delay of 5, the function and an empty argument array, which queues one
  // page timer.
  ASSERT_TRUE(
      browser.invokeDefault(page.global("__FB_CALL_1").asObject(), {Value(5), f, page.newArray()})
          .ok);
  // Drops the test's reference, so the queued timer is what keeps the function alive.
  f = Value();
  EXPECT_EQ(1u, browser.tasks().pendingTimers());
  page.close();
  // Closing the page drops its timer before the timer is due, and the advance then finds nothing
  // to run.
  EXPECT_EQ(0u, browser.tasks().pendingTimers());
  browser.advance(10);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace fakebrowser
