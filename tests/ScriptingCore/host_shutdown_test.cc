// A worker hands a call to the main thread while the main thread shuts the
// host down: shutdown runs the call, and the worker's hand-over must then
// count as done, or the worker frees what the call already freed.

#include <condition_variable>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include "scripting_test_support.h"
#include "ScriptingCore/script_error.h"
#include "tests/support/bounded_wait.h"

namespace {

using scripting_test::StandInHost;
using scripting_test::StandInHostPtr;

// Holds the worker inside its hand-over until shutdown has run the call, the
// order in which a page left while a worker reports meets it.
class ShutdownDuringHandOver {
 public:
  ShutdownDuringHandOver() : host(boost::make_shared<StandInHost>()) {
    host->onHandOver = [this]() {
      std::unique_lock<std::mutex> lock(mutex_);
      inHandOver_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this]() { return runs_ > 0; });
    };
  }

  // Runs `body` on a worker and shuts the host down from this, the main,
  // thread once the worker's call is being handed over; what `body` gave.
  std::string run(const boost::function<std::string()>& body) {
    std::string outcome;
    boost::thread worker([&outcome, &body]() { outcome = body(); });
    {
      std::unique_lock<std::mutex> lock(mutex_);
      EXPECT_TRUE(changed_.wait_for(lock, zvk_test::kHangBound, [this]() { return inHandOver_; }))
          << "the worker never began its hand-over";
    }
    host->shutdown();
    worker.join();
    return outcome;
  }

  // What the handed-over call does, on the main thread.
  void markRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++runs_;
    changed_.notify_all();
  }
  static void markRunEntry(void* self) { static_cast<ShutdownDuringHandOver*>(self)->markRun(); }

  int runs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return runs_;
  }

  StandInHostPtr host;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool inHandOver_ = false;
  int runs_ = 0;
};

TEST(HostShutdown, CallThatShutdownRanDuringItsHandOverCountsAsHandedOver) {
  struct Case {
    const char* caller;
    boost::function<std::string(ShutdownDuringHandOver&)> body;
    std::string outcome;
  } cases[] = {
      {"ScheduleAsyncCall",
       [](ShutdownDuringHandOver& t) {
         return std::string(t.host->ScheduleAsyncCall(&ShutdownDuringHandOver::markRunEntry, &t)
                                ? "scheduled"
                                : "refused");
       },
       "scheduled"},
      // Frees its call once, when it runs; freed again, it is a double free.
      {"ScheduleOnMainThread",
       [](ShutdownDuringHandOver& t) {
         boost::shared_ptr<int> owner = boost::make_shared<int>(0);
         t.host->ScheduleOnMainThread(owner, [&t]() { t.markRun(); });
         return std::string();
       },
       ""},
      // The waiting worker hears of the shutdown, not of a refused hand-over,
      // and the cell its call went out in is freed once, by the call.
      {"CallOnMainThread",
       [](ShutdownDuringHandOver& t) {
         try {
           t.host->CallOnMainThread([&t]() { t.markRun(); });
           return std::string("returned");
         } catch (const FB::script_error& e) {
           return std::string(e.what());
         }
       },
       "Shutting down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller);
    ShutdownDuringHandOver t;
    EXPECT_EQ(c.outcome, t.run([&c, &t]() { return c.body(t); }));
    EXPECT_EQ(1, t.runs());
    EXPECT_EQ(0, t.host->runMainThreadCalls());
  }
}

TEST(HostShutdown, PendingCallsTellWhetherARemoveTookTheCall) {
  int runs = 0;
  auto count = [](void* data) { ++*static_cast<int*>(data); };
  FB::PendingCalls list;
  EXPECT_TRUE(list.remove(list.add(count, &runs)));
  void* ticket = list.add(count, &runs);
  list.shutdown();
  EXPECT_FALSE(list.remove(ticket));
  EXPECT_EQ(1, runs);
}

}  // namespace
