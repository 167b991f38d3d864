#ifndef TALK_BASE_PHYSICALSOCKETSERVER_H_
#define TALK_BASE_PHYSICALSOCKETSERVER_H_

#include <poll.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "talk/base/socketserver.h"

namespace talk_base {

enum DispatcherEvent {
  EVENT_READ = 1,
  EVENT_WRITE = 2,
  EVENT_CONNECT = 4,
  EVENT_CLOSE = 8,
  EVENT_ACCEPT = 16,
};

// An object that owns a file descriptor the server's loop watches.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual uint32_t WantedEvents() = 0;
  virtual void BeforeEvent(uint32_t events) {}
  virtual void HandleEvent(uint32_t events, int error) = 0;
  virtual int Descriptor() = 0;
  virtual bool DescriptorClosed() { return false; }
};

class PhysicalSocketServer;

// A pipe that other threads write one byte to in order to wake the loop.
// Signals coalesce: until the loop has drained the pipe, more signals write
// nothing, so any number of wake-ups costs one byte.
class EventDispatcher : public Dispatcher {
 public:
  explicit EventDispatcher(PhysicalSocketServer* server);
  ~EventDispatcher() override;

  void Signal();

  uint32_t WantedEvents() override { return EVENT_READ; }
  void BeforeEvent(uint32_t events) override;
  void HandleEvent(uint32_t events, int error) override {}
  int Descriptor() override { return read_fd_; }

 private:
  PhysicalSocketServer* server_;
  int read_fd_ = -1;
  int write_fd_ = -1;
  bool signalled_ = false;
  boost::mutex mutex_;
};

// The server's own wake-up: its event ends the Wait in progress.
class Signaler : public EventDispatcher {
 public:
  Signaler(PhysicalSocketServer* server, bool* waiting)
      : EventDispatcher(server), waiting_(waiting) {}
  void HandleEvent(uint32_t events, int error) override { *waiting_ = false; }

 private:
  bool* waiting_;
};

// A wait loop over the registered dispatchers' descriptors.
//
// Wait(ms, process_io) rounds: build the descriptor set under the server lock
// (every dispatcher with process_io, else only the wake-up pipe), poll without
// the lock, then under the lock hand each ready dispatcher its events. The loop
// ends on the time limit, on a wake-up, or on a poll error (false). A signal
// interrupting the poll only shortens the round: the wait goes on for the time
// that is left.
class PhysicalSocketServer : public SocketServer {
 public:
  PhysicalSocketServer();
  ~PhysicalSocketServer() override;

  bool Wait(int cms, bool process_io) override;
  void WakeUp() override;

  void AddDispatcher(Dispatcher* dispatcher);
  void RemoveDispatcher(Dispatcher* dispatcher);

 private:
  void HandleReadyDispatchers(const std::vector<pollfd>& ready);

  std::vector<Dispatcher*> dispatchers_;
  boost::recursive_mutex lock_;
  bool waiting_ = false;
  std::unique_ptr<Signaler> signal_wakeup_;
};

}  // namespace talk_base

#endif  // TALK_BASE_PHYSICALSOCKETSERVER_H_
