/*
 * Tests the manager that gathers calls queued for plug-in instances and runs them in one shot when
 * the browser calls back. `FakeHandOver` stands in for the browser's asynchronous call:
 * `requestShot` records the carrying instance, `destroyed` drops that instance's requests, and
 * `pump` calls `shoot` once for each request pending at that moment. `Recorder` logs its name when
 * it runs and can queue a follow-up call from inside its run, which shows calls queued during a
 * shot. The fixture connects the manager to the fake before each test.
 */
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

#include "NpapiCore/OneShotManager.h"

namespace {

using FB::Npapi::OneShotManager;

// The browser's asynchronous call as a queue of requests, each carried by an
// instance; like browsers, it drops the requests of a destroyed instance.
class FakeHandOver : public FB::Npapi::OneShotHandOver {
 public:
  // Every request is accepted and only remembered, so `requests.size()` counts how many shots the
  // manager asked for.
  bool requestShot(NPP carrier) override {
    requests.push_back(carrier);
    return true;
  }
  // Tells the manager that a carrier's destruction loses its request. The carrier test shows the
  // manager then asks again through another live instance.
  bool dropsRequestsOfDestroyedInstances() const override { return true; }
  void destroyed(NPP npp) {
    std::vector<NPP> kept;
    for (NPP r : requests)
      if (r != npp) kept.push_back(r);
    requests.swap(kept);
  }
  // Runs the requests pending now, as the main thread would.
  void pump(OneShotManager& manager) {
    // Taking the list first means requests made during these shots wait for the next pump, as a
    // real main thread would.
    std::vector<NPP> now;
    now.swap(requests);
    for (size_t i = 0; i < now.size(); ++i) manager.shoot();
  }
  std::vector<NPP> requests;
};

struct Recorder {
  static void call(void* data) { static_cast<Recorder*>(data)->run(); }
  void run() {
    log->push_back(name);
    // Queues the follow-up from inside the running call, with the key chosen by the test.
    if (then) manager->enqueue(thenKey, &Recorder::call, then);
  }
  std::string name;
  std::vector<std::string>* log;
  Recorder* then = nullptr;
  NPP thenKey = nullptr;
  OneShotManager* manager = nullptr;
};

// Distinct fake handles ordered by n, so key(1) sorts before key(2). They are only compared and
// never dereferenced.
NPP key(int n) { return reinterpret_cast<NPP>(static_cast<intptr_t>(0x100 * n)); }

class OneShotManagerTest : public ::testing::Test {
 protected:
  OneShotManagerTest() { manager.setHandOver(&handOver); }
  Recorder* rec(const std::string& name) {
    recorders.push_back(Recorder());
    recorders.back().name = name;
    recorders.back().log = &log;
    recorders.back().manager = &manager;
    return &recorders.back();
  }
  OneShotManager manager;
  FakeHandOver handOver;
  std::vector<std::string> log;
  // `push_back` on a deque keeps the addresses of earlier elements, which matters because `rec`
  // hands out pointers to them.
  std::deque<Recorder> recorders;
};

typedef std::vector<std::string> Log;

TEST_F(OneShotManagerTest, OneShotRunsEveryInstanceInKeyOrderAndLateCallsToo) {
  manager.addInstance(key(2));
  manager.addInstance(key(1));
  Recorder* late = rec("late");
  Recorder* b1 = rec("b1");
  b1->then = late;
  b1->thenKey = key(2);
  manager.enqueue(key(2), &Recorder::call, b1);
  manager.enqueue(key(1), &Recorder::call, rec("a1"));
  manager.enqueue(key(2), &Recorder::call, rec("b2"));
  // Three calls were queued but only one shot was asked for, while `pendingShots` counts all
  // three.
  EXPECT_EQ(1u, handOver.requests.size());
  EXPECT_EQ(3u, manager.pendingShots());
  handOver.pump(manager);
  // key(1)'s "a1" runs first although it was queued second. "late", queued by b1 during the shot,
  // runs in the same shot.
  EXPECT_EQ(Log({"a1", "b1", "b2", "late"}), log);
  EXPECT_EQ(0u, manager.pendingShots());
  manager.enqueue(key(1), &Recorder::call, rec("again"));
  // The pump emptied the requests, and this one entry is the new shot asked for by the call queued
  // afterwards.
  EXPECT_EQ(1u, handOver.requests.size()) << "a new shot is asked for after the queue emptied";
}

TEST_F(OneShotManagerTest, CallsOfUnknownOrRemovedInstancesNeverRun) {
  manager.enqueue(key(1), &Recorder::call, rec("never registered"));
  manager.addInstance(key(1));
  manager.addInstance(key(2));
  manager.enqueue(key(1), &Recorder::call, rec("discarded"));
  manager.enqueue(key(2), &Recorder::call, rec("kept"));
  manager.removeInstance(key(1));
  manager.enqueue(key(1), &Recorder::call, rec("after removal"));
  // Only "kept" is pending. The call queued before registration, the one discarded by
  // `removeInstance` and the one queued after removal are all dropped.
  EXPECT_EQ(1u, manager.pendingShots());
  handOver.destroyed(key(1));
  handOver.pump(manager);
  EXPECT_EQ(Log({"kept"}), log);
}

TEST_F(OneShotManagerTest, ShotLostWithItsCarrierIsAskedAgainThroughALiveInstance) {
  manager.addInstance(key(1));
  manager.addInstance(key(2));
  manager.enqueue(key(1), &Recorder::call, rec("carrier's"));
  manager.enqueue(key(2), &Recorder::call, rec("other's"));
  ASSERT_EQ(std::vector<NPP>({key(1)}), handOver.requests);
  manager.removeInstance(key(1));
  handOver.destroyed(key(1));
  // Removing the carrier makes the manager ask again through key(2), the live instance.
  EXPECT_EQ(std::vector<NPP>({key(2)}), handOver.requests);
  handOver.pump(manager);
  EXPECT_EQ(Log({"other's"}), log);
}

void throwingCall(void*) { throw std::runtime_error("fails on purpose"); }

TEST_F(OneShotManagerTest, FailingCallStaysInsideAndTheOthersStillRun) {
  manager.addInstance(key(1));
  // The call throws inside `shoot`, and the test expects the manager to catch it and go on to the
  // next call.
  manager.enqueue(key(1), &throwingCall, nullptr);
  manager.enqueue(key(1), &Recorder::call, rec("after the failure"));
  EXPECT_NO_THROW(handOver.pump(manager));
  EXPECT_EQ(Log({"after the failure"}), log);
}

TEST_F(OneShotManagerTest, CallsQueuedFromManyThreadsAllRunOnce) {
  manager.addInstance(key(1));
  std::vector<std::string> names(400, "x");
  // All 400 recorders are created before any thread starts, so the deque is not changed while the
  // threads read it; each thread uses its own run of 100.
  for (std::string& n : names) rec(n);
  boost::thread_group threads;
  for (int t = 0; t < 4; ++t) {
    threads.create_thread([this, t] {
      for (int i = 0; i < 100; ++i)
        manager.enqueue(key(1), &Recorder::call, &recorders[t * 100 + i]);
    });
  }
  threads.join_all();
  // Concurrent enqueues still lead to a single shot request.
  EXPECT_EQ(1u, handOver.requests.size());
  handOver.pump(manager);
  EXPECT_EQ(400u, log.size());
  EXPECT_EQ(0u, manager.pendingShots());
}

}  // namespace
