/*
 * Tests Thread: its name and priority rules around Start, the adopted main thread, running posted
 * messages on the started thread in order, and what Quit, Stop and destruction do with queued
 * messages. Cross-thread checks use WaitForQueue to wait until everything posted earlier has been
 * dispatched, and Gate to hold the worker inside one message while the test posts behind it.
 */
#include "talk/base/thread.h"

#include <cstdio>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "tests/talk_base/runtime_test_support.h"

namespace talk_base {
namespace {

using testing::CountedData;
using testing::FunctionHandler;
using testing::Gate;
using testing::RecordingHandler;
using testing::WaitForQueue;

std::string AddressText(const void* object) {
  char text[16];
  // snprintf truncates the result to at most 15 characters, the bound the name-length check uses.
  snprintf(text, sizeof(text), " 0x%p", object);
  return text;
}

TEST(ThreadTest, NamesCarryTheObjectAddressAndFreezeAtStart) {
  Thread thread;
  EXPECT_EQ("Thread" + AddressText(&thread), thread.name());
  // Six characters for "Thread" plus the at most fifteen that AddressText returns.
  EXPECT_LE(thread.name().size(), 6u + 15u);

  int owner = 0;
  // The owner's address, not the thread's, is appended to the given name.
  EXPECT_TRUE(thread.SetName("LoggerThread", &owner));
  EXPECT_EQ("LoggerThread" + AddressText(&owner), thread.name());
  EXPECT_TRUE(thread.SetName("Plain", nullptr));
  EXPECT_EQ("Plain", thread.name());

  ASSERT_TRUE(thread.Start());
  // Once started, name and priority are fixed and both setters report failure.
  EXPECT_FALSE(thread.SetName("Late", nullptr));
  EXPECT_FALSE(thread.SetPriority(PRIORITY_NORMAL));
  EXPECT_EQ("Plain", thread.name());
  EXPECT_FALSE(thread.Start()) << "already started";
  thread.Stop();
  EXPECT_FALSE(thread.started());
}

TEST(ThreadTest, TheLoadingThreadIsAdoptedAndCannotBeStarted) {
  // The thread running the tests is adopted rather than created, so it counts as started but not
  // owned, and Start refuses it.
  Thread* current = Thread::Current();
  ASSERT_NE(nullptr, current);
  EXPECT_EQ(ThreadManager::MainThread(), current);
  EXPECT_FALSE(current->owned());
  EXPECT_TRUE(current->started());
  EXPECT_FALSE(current->Start());
}

TEST(ThreadTest, MessagesRunOnTheThreadInPostingOrder) {
  Thread thread;
  ASSERT_TRUE(thread.Start());
  RecordingHandler handler;
  std::atomic<int> destroyed{0};
  Thread* seen_current = nullptr;
  // Records which Thread is current while the message runs on the worker.
  FunctionHandler probe([&] { seen_current = Thread::Current(); });
  for (int i = 0; i < 100; ++i) thread.Post(&handler, 1, new CountedData(&destroyed, i));
  thread.Post(&probe);
  // Returns once the worker has dispatched the hundred messages and the probe.
  ASSERT_TRUE(WaitForQueue(&thread));

  EXPECT_EQ(&thread, seen_current);
  const auto received = handler.received();
  ASSERT_EQ(100u, received.size());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(i, received[i].second);
  EXPECT_EQ(100, destroyed.load());
}

TEST(ThreadTest, QuitWakesARunBlockedWithoutTimeLimit) {
  Thread thread;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(WaitForQueue(&thread));  // Run is going; the queue is now empty and waits forever
  thread.Quit();
  thread.Join();  // returns only if the quit woke the blocked wait
  EXPECT_FALSE(thread.started());

  RecordingHandler handler;
  std::atomic<int> destroyed{0};
  // After Quit the post is ignored and its data deleted at once.
  thread.Post(&handler, 1, new CountedData(&destroyed));
  EXPECT_EQ(1, destroyed.load());
  Message msg;
  EXPECT_FALSE(thread.Get(&msg, 0)) << "posts after Quit are ignored";
}

TEST(ThreadTest, StopRunsWhatWasQueuedBeforeIt) {
  Gate gate;
  RecordingHandler handler;
  std::atomic<int> destroyed{0};
  Thread thread;
  ASSERT_TRUE(thread.Start());
  // The worker blocks inside the gate's message, so the post below queues behind it.
  gate.Hold(&thread);
  ASSERT_TRUE(gate.WaitUntilHeld());
  thread.Post(&handler, 5, new CountedData(&destroyed));
  // Released from another thread because Stop blocks the test thread until the worker finishes.
  std::thread releaser([&] { gate.Release(); });
  thread.Stop();
  releaser.join();
  // Stop let the worker dispatch the message posted before it.
  ASSERT_EQ(1u, handler.received().size());
  EXPECT_EQ(5u, handler.received()[0].first);
}

TEST(ThreadTest, DestroyingAThreadDestroysTheDataOfWhatIsLeft) {
  std::atomic<int> destroyed{0};
  RecordingHandler handler;
  {
    Thread thread;  // never started: nothing is dispatched
    thread.Post(&handler, 1, new CountedData(&destroyed));
    thread.Post(&handler, 2, new CountedData(&destroyed));
  }
  // Destroying the Thread deleted both queued payloads without calling the handler.
  EXPECT_EQ(2, destroyed.load());
  EXPECT_TRUE(handler.received().empty());
}

TEST(ThreadTest, ProcessMessagesReturnsFalseOnceQuitting) {
  Thread* current = Thread::Current();
  ASSERT_NE(nullptr, current);
  RecordingHandler handler;
  current->Post(&handler, 1);
  // Dispatches the message posted to the current thread and returns true when the zero wait ends.
  EXPECT_TRUE(current->ProcessMessages(0));
  EXPECT_EQ(1u, handler.received().size());

  Thread other;
  other.Quit();
  // Already quitting, so it returns false at once despite WAIT_FOREVER.
  EXPECT_FALSE(other.ProcessMessages(WAIT_FOREVER));
}

}  // namespace
}  // namespace talk_base
