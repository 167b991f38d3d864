// A worker's call to the main thread racing the host's shutdown: a call
// either runs while its caller waits for it and gets its result, or it is
// abandoned and never runs; and once shutdown() has returned, no worker is
// still handing a call to the browser.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include "scripting_test_support.h"
#include "ScriptingCore/CrossThreadCall.h"
#include "ScriptingCore/script_error.h"

namespace {

using scripting_test::StandInHost;
using scripting_test::StandInHostPtr;

// Something that happens once, told across threads.
class Event {
 public:
  void set() {
    std::lock_guard<std::mutex> lock(mutex_);
    happened_ = true;
    changed_.notify_all();
  }
  // True when it happened within `bound`.
  bool waitFor(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [this]() { return happened_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool happened_ = false;
};

// How long a wrong move gets to show: the waiting worker looks at the host
// every 10 ms, so twenty of its looks.
const std::chrono::milliseconds kChanceToMisbehave(200);

// Runs the calls handed to the stand-in browser, once one is there.
bool runHandedOverCall(StandInHost& host) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host.runMainThreadCalls() == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    boost::this_thread::yield();
  }
  return true;
}

// The page destroys the plug-in from inside a call a worker waits for. The
// call reads what the worker lent it from its own stack, so the worker must
// not leave before the call returns; and it gets the call's result, not
// "Shutting down".
TEST(MainThreadCallRace, AStartedCallIsWaitedForThroughAShutdown) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  Event workerLeft;
  std::string outcome;
  boost::thread worker([&]() {
    try {
      std::vector<int> lent(64, 7);
      const int sum = host->CallOnMainThread([&]() {
        host->shutdown();
        // A worker that left meanwhile has freed `lent`.
        workerLeft.waitFor(kChanceToMisbehave);
        return std::accumulate(lent.begin(), lent.end(), 0);
      });
      outcome = "sum " + std::to_string(sum);
    } catch (const FB::script_error& e) {
      outcome = e.what();
    }
    workerLeft.set();
  });
  ASSERT_TRUE(runHandedOverCall(*host)) << "the worker's call never reached the browser";
  worker.join();
  EXPECT_EQ("sum 448", outcome);
}

// A waiter that gives up before the main thread starts its call marks it
// abandoned: when the browser gets to it later, nothing runs.
TEST(MainThreadCallRace, AnAbandonedCallNeverRuns) {
  int runs = 0;
  auto count = [&runs]() { ++runs; };
  boost::shared_ptr<FB::CrossThreadCall> call = boost::make_shared<FB::CrossThreadCall>(
      boost::make_shared<FB::FunctorCallImpl<decltype(count)> >(count, boost::shared_ptr<void>()));
  FB::CrossThreadCall::Cell* cell = new FB::CrossThreadCall::Cell(call);
  {
    boost::unique_lock<boost::mutex> lock(call->mutex());
    EXPECT_FALSE(call->waitUntilReturned(lock, []() { return true; }));
  }
  // The call object still lives (as it does while a shutdown runs it).
  FB::CrossThreadCall::syncCallbackFunctor(cell);
  EXPECT_EQ(0, runs);
}

// A worker is inside the browser's hand-over, with the instance, when the
// main thread shuts the host down: shutdown waits until the hand-over is
// through, so the browser is never called for an instance it has destroyed.
TEST(MainThreadCallRace, ShutdownReturnsOnlyOnceNoHandOverIsWithTheBrowser) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  Event inBrowser, shutdownReturned;
  bool browserCalledAfterShutdown = false;
  host->onHandOver = [&]() {
    inBrowser.set();
    browserCalledAfterShutdown = shutdownReturned.waitFor(kChanceToMisbehave);
  };
  int runs = 0;
  bool handedOver = false;
  boost::thread worker([&]() {
    handedOver = host->ScheduleAsyncCall([](void* data) { ++*static_cast<int*>(data); }, &runs);
  });
  ASSERT_TRUE(inBrowser.waitFor(std::chrono::seconds(10))) << "the worker never handed over";
  host->shutdown();
  shutdownReturned.set();
  worker.join();
  EXPECT_FALSE(browserCalledAfterShutdown);
  // Shutdown ran the call; the browser's copy finds nothing to do.
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(1, runs);
  host->runMainThreadCalls();
  EXPECT_EQ(1, runs);
}

}  // namespace
