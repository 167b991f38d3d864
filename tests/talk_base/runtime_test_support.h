#ifndef TESTS_TALK_BASE_RUNTIME_TEST_SUPPORT_H_
#define TESTS_TALK_BASE_RUNTIME_TEST_SUPPORT_H_

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "talk/base/messagequeue.h"
#include "tests/support/bounded_wait.h"

namespace talk_base {
namespace testing {

// Message data that counts its own destruction.
class CountedData : public MessageData {
 public:
  CountedData(std::atomic<int>* destroyed, int value = 0) : destroyed_(destroyed), value(value) {}
  ~CountedData() override { ++*destroyed_; }

 private:
  std::atomic<int>* destroyed_;

 public:
  const int value;
};

// Records every message it receives (id and CountedData value) and owns the data.
class RecordingHandler : public MessageHandler {
 public:
  void OnMessage(Message* msg) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      CountedData* data = static_cast<CountedData*>(msg->data);
      received_.emplace_back(msg->id, data ? data->value : -1);
    }
    delete msg->data;
    if (on_message) on_message(msg);
  }
  std::vector<std::pair<uint32_t, int>> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::function<void(Message*)> on_message;

 private:
  std::mutex mutex_;
  std::vector<std::pair<uint32_t, int>> received_;
};

// Runs a function on the queue's thread when dispatched.
class FunctionHandler : public MessageHandler {
 public:
  explicit FunctionHandler(std::function<void()> function) : function_(std::move(function)) {}
  void OnMessage(Message* msg) override {
    delete msg->data;
    function_();
  }

 private:
  std::function<void()> function_;
};

// Waits for `future` for at most the hang bound; the failure names `what`.
template <class Future>
::testing::AssertionResult Awaited(const Future& future, const char* what) {
  if (future.wait_for(zvk_test::kHangBound) == std::future_status::ready) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "gave up after " << zvk_test::kHangBound.count() << " s waiting for " << what;
}

// Holds a thread inside one message until released, so the test decides when
// the thread gets to the messages behind it. Declare it before the thread, so
// the thread is stopped before the gate goes.
class Gate {
 public:
  Gate() : entered_future_(entered_.get_future()), release_future_(release_.get_future()) {}
  void Hold(MessageQueue* queue) { queue->Post(&handler_); }
  ::testing::AssertionResult WaitUntilHeld() {
    return Awaited(entered_future_, "the thread to enter the gate");
  }
  void Release() { release_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> release_;
  std::future<void> entered_future_;
  std::shared_future<void> release_future_;
  FunctionHandler handler_{[this] {
    entered_.set_value();
    release_future_.wait();
  }};
};

// Returns once the queue's thread has dispatched everything posted before.
// The handler outlives every test, so the thread never touches a freed one.
inline ::testing::AssertionResult WaitForQueue(MessageQueue* queue) {
  class Fence : public MessageHandler {
   public:
    void OnMessage(Message* msg) override {
      std::promise<void>* done =
          static_cast<TypedMessageData<std::promise<void>*>*>(msg->data)->data();
      delete msg->data;
      done->set_value();
    }
  };
  static Fence* fence = new Fence;
  std::promise<void> done;
  queue->Post(fence, 0, new TypedMessageData<std::promise<void>*>(&done));
  return Awaited(done.get_future(), "the queue's thread to reach a fence posted behind the rest");
}

}  // namespace testing
}  // namespace talk_base

#endif  // TESTS_TALK_BASE_RUNTIME_TEST_SUPPORT_H_
