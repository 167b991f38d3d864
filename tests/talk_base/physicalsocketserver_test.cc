#include "talk/base/physicalsocketserver.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace talk_base {
namespace {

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
  std::atomic<bool> woken{false};
  std::thread waker([&] {
    woken = true;
    server.WakeUp();
  });
  EXPECT_TRUE(server.Wait(WAIT_FOREVER, true));
  EXPECT_TRUE(woken);
  waker.join();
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

extern "C" void IgnoreSignal(int) {}

// A signal that interrupts the wait must not end it: only the wake-up does.
TEST(PhysicalSocketServerTest, InterruptedWaitGoesOnWaiting) {
  struct sigaction action = {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: the poll sees EINTR
  struct sigaction previous;
  ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

  PhysicalSocketServer server;
  std::atomic<bool> woken{false};
  std::atomic<bool> wait_returned{false};
  std::thread waiter([&] {
    EXPECT_TRUE(server.Wait(WAIT_FOREVER, false));
    EXPECT_TRUE(woken) << "the wait ended before the wake-up";
    wait_returned = true;
  });
  for (int i = 0; i < 20 && !wait_returned; ++i) {
    pthread_kill(waiter.native_handle(), SIGUSR1);
    std::this_thread::yield();
  }
  woken = true;
  server.WakeUp();
  waiter.join();
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace talk_base
