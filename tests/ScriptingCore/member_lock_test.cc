// The member lock of scriptable objects: a thread may take it again while
// it holds it, another thread waits until the last of those is let go, and
// under contention no waiter misses its wake-up (a miss hangs the test) and
// no two threads are inside at once (ThreadSanitizer watches the counter).

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptingCore/MemberLock.h"
#include "tests/support/bounded_wait.h"

namespace {

TEST(MemberLockTest, AnotherThreadWaitsForTheHoldersLastRelease) {
  FB::MemberLock lock;
  std::atomic<bool> taken(false);
  lock.lock();
  lock.lock();
  std::thread other([&] {
    lock.lock();
    taken = true;
    lock.unlock();
  });
  lock.unlock();
  // Still held once: the other thread reaches the lock and must wait.
  ASSERT_TRUE(zvk_test::waitUntil("the other thread to wait for the lock",
                                  [&] { return lock.contended(); }));
  EXPECT_FALSE(taken);
  lock.unlock();
  other.join();
  EXPECT_TRUE(taken);
}

TEST(MemberLockTest, ContendingThreadsTakeTurnsAndAllGetIn) {
  FB::MemberLock lock;
  const int kThreads = 4;
  const int kRounds = 20000;
  int inside = 0;  // a plain counter: only the lock keeps it consistent
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        lock.lock();
        lock.lock();  // as a method calling back into its own object
        ++inside;
        lock.unlock();
        lock.unlock();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(kThreads * kRounds, inside);
}

}  // namespace
