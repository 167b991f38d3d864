#include "talk/base/physicalsocketserver.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/bounded_wait.h"

namespace talk_base {
namespace {

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// True when the kernel reports the thread blocked in poll: the number of
// the system call it sleeps in leads its /proc "syscall" line.
bool BlockedInPoll(pid_t thread) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  if (!(file >> number)) return false;  // "running" while it is not in a call
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

::testing::AssertionResult WaitUntilBlockedInPoll(const std::atomic<pid_t>& thread) {
  return zvk_test::waitUntil("the waiting thread to block in poll",
                             [&] { return thread != 0 && BlockedInPoll(thread); });
}

int PendingBytes(int fd) {
  int pending = -1;
  ioctl(fd, FIONREAD, &pending);
  return pending;
}

// A pipe with data waiting in it, counting the events it is handed.
class ReadyPipeDispatcher : public Dispatcher {
 public:
  explicit ReadyPipeDispatcher(PhysicalSocketServer* server) : server_(server) {
    EXPECT_EQ(0, pipe(fds_));
    EXPECT_EQ(1, write(fds_[1], "x", 1));
  }
  ~ReadyPipeDispatcher() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  uint32_t WantedEvents() override { return EVENT_READ; }
  void HandleEvent(uint32_t events, int error) override {
    ++handled;
    last_events = events;
    if (remove_on_event) server_->RemoveDispatcher(this);
  }
  int Descriptor() override { return fds_[0]; }

  int handled = 0;
  uint32_t last_events = 0;
  bool remove_on_event = false;

 private:
  PhysicalSocketServer* server_;
  int fds_[2];
};

TEST(PhysicalSocketServerTest, ZeroWaitWithNothingReadyReturnsTrue) {
  PhysicalSocketServer server;
  EXPECT_TRUE(server.Wait(0, true));
  EXPECT_TRUE(server.Wait(0, false));
}

TEST(PhysicalSocketServerTest, SignalsCoalesceIntoOneByteThatTheWaitDrains) {
  PhysicalSocketServer server;
  EventDispatcher event(&server);
  event.Signal();
  event.Signal();
  event.Signal();
  EXPECT_EQ(1, PendingBytes(event.Descriptor()));

  EXPECT_TRUE(server.Wait(0, true));
  EXPECT_EQ(0, PendingBytes(event.Descriptor()));

  event.Signal();  // the flag was cleared with the drain, so this writes again
  EXPECT_EQ(1, PendingBytes(event.Descriptor()));
}

TEST(PhysicalSocketServerTest, WakeUpBeforeWaitEndsTheNextWait) {
  PhysicalSocketServer server;
  server.WakeUp();
  server.WakeUp();
  EXPECT_TRUE(server.Wait(WAIT_FOREVER, false));  // returns after one round
  // The one byte was consumed: a time-limited wait now runs out instead.
  EXPECT_TRUE(server.Wait(0, false));
}

TEST(PhysicalSocketServerTest, WakeUpFromAnotherThreadEndsAWaitInProgress) {
  PhysicalSocketServer server;
  std::atomic<pid_t> waiter_id{0};
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    waiter_id = CurrentThreadId();
    EXPECT_TRUE(server.Wait(WAIT_FOREVER, true));
    EXPECT_TRUE(woken) << "the wait ended before the wake-up";
  });
  ASSERT_TRUE(WaitUntilBlockedInPoll(waiter_id));
  woken = true;
  server.WakeUp();
  waiter.join();
}

TEST(PhysicalSocketServerTest, OtherDescriptorsCountOnlyWhenProcessingIo) {
  PhysicalSocketServer server;
  ReadyPipeDispatcher ready(&server);
  server.AddDispatcher(&ready);
  server.AddDispatcher(&ready);  // no duplicate: handled once per round

  server.WakeUp();
  EXPECT_TRUE(server.Wait(WAIT_FOREVER, false));
  EXPECT_EQ(0, ready.handled) << "only the wake-up pipe is watched without I/O";

  EXPECT_TRUE(server.Wait(0, true));
  EXPECT_EQ(1, ready.handled);
  EXPECT_EQ(static_cast<uint32_t>(EVENT_READ), ready.last_events);
  server.RemoveDispatcher(&ready);
  server.RemoveDispatcher(&ready);  // not registered any more: nothing happens
}

TEST(PhysicalSocketServerTest, AHandlerMayRemoveItselfWhileEventsAreHandedOut) {
  PhysicalSocketServer server;
  ReadyPipeDispatcher first(&server), second(&server);
  first.remove_on_event = true;
  server.AddDispatcher(&first);
  server.AddDispatcher(&second);
  EXPECT_TRUE(server.Wait(0, true));
  EXPECT_EQ(1, first.handled);
  EXPECT_TRUE(server.Wait(0, true));
  EXPECT_EQ(1, first.handled) << "removed, so not handled again";
  EXPECT_GE(second.handled, 1);
  server.RemoveDispatcher(&second);
}

std::atomic<int> g_signals_seen{0};
extern "C" void CountSignal(int) { ++g_signals_seen; }

// A signal that interrupts the wait must not end it: only the wake-up does.
// Each signal is sent while the waiter is blocked in poll, so each one ends
// a poll with EINTR, and the wait must go back to polling.
TEST(PhysicalSocketServerTest, InterruptedWaitGoesOnWaiting) {
  struct sigaction action = {};
  action.sa_handler = CountSignal;  // no SA_RESTART: the poll sees EINTR
  struct sigaction previous;
  ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

  PhysicalSocketServer server;
  std::atomic<pid_t> waiter_id{0};
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    waiter_id = CurrentThreadId();
    EXPECT_TRUE(server.Wait(WAIT_FOREVER, false));
    EXPECT_TRUE(woken) << "the wait ended before the wake-up";
  });
  for (int i = 0; i < 3; ++i) {
    const int seen = g_signals_seen;
    ASSERT_TRUE(WaitUntilBlockedInPoll(waiter_id)) << "before signal " << i;
    pthread_kill(waiter.native_handle(), SIGUSR1);
    ASSERT_TRUE(zvk_test::waitUntil("the waiter to take signal " + std::to_string(i),
                                    [&] { return g_signals_seen > seen; }));
  }
  ASSERT_TRUE(WaitUntilBlockedInPoll(waiter_id)) << "after the signals";
  woken = true;
  server.WakeUp();
  waiter.join();
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace talk_base
