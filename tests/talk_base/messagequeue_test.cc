/*
 * Tests the wrap-aware millisecond time helpers and MessageQueue: posting, getting and
 * dispatching, per-poster order across threads, Clear with and without an output list, Quit, and
 * the purging of a destroyed handler's messages. Payloads are CountedData, whose destructor bumps
 * a shared atomic, so each test checks that every payload is deleted exactly once, by a handler,
 * by Clear, by a purge or by the queue. The manager tests depend on a queue registering with
 * MessageQueueManager only on its first post and on the manager going away with the last
 * registered queue, so they assume no earlier test left one alive.
 */
#include "talk/base/messagequeue.h"

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "talk/base/thread.h"
#include "talk/base/timeutils.h"
#include "tests/talk_base/runtime_test_support.h"

namespace talk_base {
namespace {

using testing::CountedData;
using testing::RecordingHandler;

// TimeDiff gives the difference as a signed 32-bit value: 5 minus 0xFFFFFFFB wraps to 10, and a
// gap of exactly 2^31 comes out as INT32_MIN.
TEST(TimeHelpersTest, DifferencesSurviveTheWrapOfTheMillisecondClock) {
  struct Case {
    uint32_t later, earlier;
    int32_t diff;
  } cases[] = {
      {1000, 400, 600},      {400, 1000, -600},           {5, 0xFFFFFFFBu, 10},  // across the wrap
      {0xFFFFFFFBu, 5, -10}, {0x80000000u, 0, INT32_MIN},  // half the range is as far as it goes
  };
  for (const Case& c : cases) EXPECT_EQ(c.diff, TimeDiff(c.later, c.earlier)) << c.later;

  // Sixty seconds ahead, so the time remaining must be positive and at most sixty seconds.
  const uint32_t deadline = TimeAfter(60000);
  EXPECT_GT(TimeUntil(deadline), 0);
  EXPECT_LE(TimeUntil(deadline), 60000);
  Timing timing;
  // TimeMs wraps every 2^32 ms, which is 4294967.296 s, so the wall clock is reduced modulo that
  // before comparing, with five seconds of slack.
  EXPECT_NEAR(TimeMs() / 1000.0, std::fmod(timing.WallClockSeconds(), 4294967.296), 5.0);
}

TEST(MessageQueueTest, GetWithZeroWaitAndNothingPostedReturnsFalse) {
  MessageQueue queue;
  Message msg;
  // A zero wait returns at once instead of blocking on the empty queue.
  EXPECT_FALSE(queue.Get(&msg, 0));
  EXPECT_FALSE(queue.active()) << "never posted to, so unknown to the manager";
}

TEST(MessageQueueTest, MessagesFromManyThreadsKeepEachPostersOrder) {
  MessageQueue queue;
  RecordingHandler handler;
  std::atomic<int> destroyed{0};
  const int kThreads = 4, kPerThread = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    // Each poster's index is its message id and its loop counter the value, so the record can be
    // split per poster.
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        queue.Post(&handler, static_cast<uint32_t>(t), new CountedData(&destroyed, i));
    });
  }
  for (std::thread& poster : posters) poster.join();

  // Zero-wait Get drains everything queued and stops once the queue is empty.
  Message msg;
  while (queue.Get(&msg, 0)) queue.Dispatch(&msg);
  std::vector<int> next(kThreads, 0);
  for (const auto& received : handler.received()) {
    // next[t] is the value expected from poster t; posters may interleave, but each one's values
    // must arrive as 0, 1, 2 and on.
    EXPECT_EQ(next[received.first]++, received.second) << "poster " << received.first;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(kPerThread, next[t]);
  // RecordingHandler deletes every payload it receives, so all 2000 are destroyed.
  EXPECT_EQ(kThreads * kPerThread, destroyed.load());
}

TEST(MessageQueueTest, ClearMovesOrDestroysTheMatchingMessages) {
  RecordingHandler a, b;
  struct Case {
    MessageHandler* handler;
    uint32_t id;
    std::vector<int> removed;  // values, in order
  } cases[] = {
      {nullptr, ID_ANY, {0, 1, 2, 3}},
      {&a, ID_ANY, {0, 2}},
      {nullptr, 7, {1, 2}},
      {&b, 7, {1}},
      {&b, 9, {}},
  };
  for (const Case& c : cases) {
    MessageQueue queue;
    std::atomic<int> destroyed{0};
    queue.Post(&a, 1, new CountedData(&destroyed, 0));
    queue.Post(&b, 7, new CountedData(&destroyed, 1));
    queue.Post(&a, 7, new CountedData(&destroyed, 2));
    queue.Post(&b, 1, new CountedData(&destroyed, 3));

    MessageList removed;
    queue.Clear(c.handler, c.id, &removed);
    std::vector<int> values;
    for (const Message& msg : removed) {
      values.push_back(static_cast<CountedData*>(msg.data)->value);
      // Messages moved into the list keep their data, so the test deletes it.
      delete msg.data;
    }
    EXPECT_EQ(c.removed, values);
    EXPECT_EQ(static_cast<int>(c.removed.size()), destroyed.load())
        << "Clear into a list destroys nothing";

    destroyed = 0;
    // Clearing the rest without a list deletes what is left: four payloads minus those already
    // removed.
    queue.Clear(nullptr);
    EXPECT_EQ(static_cast<int>(4 - c.removed.size()), destroyed.load())
        << "Clear without a list destroys";
  }
}

TEST(MessageQueueTest, PostsAfterQuitAreIgnoredButEarlierOnesAreStillHandedOut) {
  MessageQueue queue;
  RecordingHandler handler;
  std::atomic<int> destroyed{0};
  queue.Post(&handler, 1, new CountedData(&destroyed, 1));
  queue.Quit();
  queue.Post(&handler, 2, new CountedData(&destroyed, 2));
  EXPECT_EQ(1, destroyed.load()) << "the ignored post's data is not leaked";

  Message msg;
  // Get without a wait argument still returns the message queued before Quit.
  ASSERT_TRUE(queue.Get(&msg));
  EXPECT_EQ(1u, msg.id);
  queue.Dispatch(&msg);
  EXPECT_FALSE(queue.Get(&msg));  // WAIT_FOREVER, but quitting
  EXPECT_TRUE(queue.IsQuitting());
}

TEST(MessageQueueTest, DestroyedHandlerIsPurgedFromEveryQueue) {
  MessageQueue first, second;
  RecordingHandler kept;
  std::atomic<int> destroyed{0};
  std::unique_ptr<RecordingHandler> doomed(new RecordingHandler);
  for (MessageQueue* queue : {&first, &second}) {
    queue->Post(doomed.get(), 1, new CountedData(&destroyed));
    queue->Post(&kept, 2, new CountedData(&destroyed));
    queue->Post(doomed.get(), 3, new CountedData(&destroyed));
  }
  // Destroying the handler removes and deletes its two messages from each queue, four in all,
  // before either queue is read.
  doomed.reset();
  EXPECT_EQ(4, destroyed.load());

  for (MessageQueue* queue : {&first, &second}) {
    Message msg;
    ASSERT_TRUE(queue->Get(&msg, 0));
    EXPECT_EQ(&kept, msg.handler);
    queue->Dispatch(&msg);
    // Only the message for kept was left.
    EXPECT_FALSE(queue->Get(&msg, 0));
  }
}

// A handler that deletes itself while handling a message must not be called
// again for the messages still queued behind it.
TEST(MessageQueueTest, HandlerDeletingItselfInsideDispatchGetsNoMoreMessages) {
  MessageQueue queue;
  std::atomic<int> destroyed{0};
  RecordingHandler* self_deleting = new RecordingHandler;
  RecordingHandler witness;
  // The handler deletes its payload first, then itself; the purge its destruction triggers removes
  // message 2, so Dispatch never reaches the freed handler.
  self_deleting->on_message = [self_deleting](Message*) { delete self_deleting; };
  queue.Post(self_deleting, 1, new CountedData(&destroyed));
  queue.Post(self_deleting, 2, new CountedData(&destroyed));
  queue.Post(&witness, 3, new CountedData(&destroyed));

  Message msg;
  while (queue.Get(&msg, 0)) queue.Dispatch(&msg);
  // One payload deleted by the handler, one by the purge and one by the witness.
  EXPECT_EQ(3, destroyed.load());
  ASSERT_EQ(1u, witness.received().size());
}

TEST(MessageQueueManagerTest, LastQueueGoingDeletesTheManagerAndTheNextPostMakesOne) {
  ASSERT_FALSE(MessageQueueManager::HasInstance()) << "an earlier test left an active queue";
  RecordingHandler handler;
  {
    MessageQueue queue;
    EXPECT_FALSE(MessageQueueManager::HasInstance()) << "a queue never posted to is not registered";
    // The first post registers the queue, which creates the manager.
    queue.Post(&handler);
    EXPECT_TRUE(queue.active());
    EXPECT_TRUE(MessageQueueManager::HasInstance());
  }
  // Destroying the only registered queue deleted the manager.
  EXPECT_FALSE(MessageQueueManager::HasInstance());
  MessageQueue again;
  // A post after that must create a fresh manager.
  again.Post(&handler);
  EXPECT_TRUE(MessageQueueManager::HasInstance());
}

// The first post to a queue registers it with the manager; a handler's
// destruction walks the manager's queues. Run together, with new queues and
// handlers all the time, they must never block each other (ThreadSanitizer
// also checks the lock order here).
TEST(MessageQueueManagerTest, FirstPostsAndHandlerPurgesNeverDeadlock) {
  const int kRounds = 2000;
  std::atomic<int> destroyed{0};
  MessageQueue steady;  // keeps the manager alive for the purges to walk
  RecordingHandler anchor;
  steady.Post(&anchor);

  // Each round registers a new queue and unregisters it when it goes, while the main thread keeps
  // destroying handlers that each walk the manager's queues.
  std::thread posters([&] {
    RecordingHandler handler;
    for (int i = 0; i < kRounds; ++i) {
      MessageQueue fresh;
      fresh.Post(&handler, 0, new CountedData(&destroyed));
      steady.Post(&handler, 0, new CountedData(&destroyed));
    }
    // Deletes this handler's messages still on steady before the handler itself goes.
    steady.Clear(&handler);
  });
  for (int i = 0; i < kRounds; ++i) {
    RecordingHandler doomed;
    // doomed is destroyed at the end of each iteration, purging the message just posted.
    steady.Post(&doomed, 0, new CountedData(&destroyed));
  }
  posters.join();
  steady.Clear(nullptr);
  // Two payloads per poster round and one per main round, each deleted exactly once.
  EXPECT_EQ(3 * kRounds, destroyed.load());
}

}  // namespace
}  // namespace talk_base
