// The member lock is always given back whole: a zone push that cannot
// allocate leaves it free, and a release touches nothing of the lock once
// another thread may have taken it, so that thread may destroy the object
// the lock belongs to as soon as it lets go.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ScriptingCore/MemberLock.h"
#include "test_api.h"

namespace {

// Set on a thread, the next allocation of that thread fails.
thread_local bool t_failNextAllocation = false;

void* allocate(std::size_t size) {
  if (t_failNextAllocation) {
    t_failNextAllocation = false;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

}  // namespace

// This test binary's allocations, so that a test can make one fail.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

TEST(MemberLockRelease, AZonePushThatCannotAllocateLeavesTheLockFree) {
  boost::shared_ptr<scripting_test::TestApi> api = boost::make_shared<scripting_test::TestApi>();
  // The zone stack allocates now and then: push until a push must.
  int pushed = 0;
  bool refused = false;
  while (!refused && pushed < 100000) {
    t_failNextAllocation = true;
    try {
      api->pushZone(FB::SecurityScope_Public);
      ++pushed;
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    t_failNextAllocation = false;
  }
  ASSERT_TRUE(refused) << "no push allocated";
  for (int i = 0; i < pushed; ++i) api->popZone();

  std::promise<FB::SecurityZone> zone;
  std::future<FB::SecurityZone> read = zone.get_future();
  std::thread other([api, &zone]() { zone.set_value(api->getZone()); });
  if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // It waits for good: leave it waiting, with its own reference.
    other.detach();
    FAIL() << "the refused push kept the member lock";
  }
  other.join();
  EXPECT_EQ(FB::SecurityScope_Public, read.get());
}

// Each thread drops its share of an object under the object's lock; the
// one that drops the last share destroys the object right after its
// release, while the others may still be inside theirs.
TEST(MemberLockRelease, TheLastUserMayDestroyTheLockAsSoonAsItLetsGo) {
  struct Shared {
    FB::MemberLock lock;
    int users = 0;  // guarded by the lock
  };
  const int kThreads = 4;
  const int kRounds = 500;
  for (int round = 0; round < kRounds; ++round) {
    Shared* shared = new Shared;
    shared->users = kThreads;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([shared]() {
        shared->lock.lock();
        const bool last = --shared->users == 0;
        shared->lock.unlock();
        if (last) delete shared;
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
}

}  // namespace
