#include "talk/base/physicalsocketserver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <boost/thread/lock_guard.hpp>

#include "talk/base/logging.h"
#include "talk/base/timeutils.h"

namespace talk_base {
namespace {

typedef boost::lock_guard<boost::recursive_mutex> ServerLock;

// Children started by the process (the package installer) must not inherit
// the wake-up pipe.
bool OpenCloseOnExecPipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
}

int PendingSocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof(error);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return 0;
  return error;
}

bool WantsRead(uint32_t wanted) { return (wanted & (EVENT_READ | EVENT_ACCEPT)) != 0; }
bool WantsWrite(uint32_t wanted) { return (wanted & (EVENT_WRITE | EVENT_CONNECT)) != 0; }

// What a ready descriptor means for the dispatcher that wants `wanted`.
uint32_t EventsFor(Dispatcher* dispatcher, uint32_t wanted, short revents, int error) {
  uint32_t events = 0;
  if (WantsRead(wanted) && (revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wanted & EVENT_ACCEPT)
      events |= EVENT_ACCEPT;
    else if (error || dispatcher->DescriptorClosed())
      events |= EVENT_CLOSE;
    else
      events |= EVENT_READ;
  }
  if (WantsWrite(wanted) && (revents & (POLLOUT | POLLHUP | POLLERR))) {
    if (wanted & EVENT_CONNECT)
      events |= error ? EVENT_CLOSE : EVENT_CONNECT;
    else
      events |= EVENT_WRITE;
  }
  return events;
}

}  // namespace

EventDispatcher::EventDispatcher(PhysicalSocketServer* server) : server_(server) {
  int fds[2];
  if (OpenCloseOnExecPipe(fds)) {
    read_fd_ = fds[0];
    write_fd_ = fds[1];
  } else {
    LOG(LS_ERROR) << "pipe failed";
  }
  server_->AddDispatcher(this);
}

EventDispatcher::~EventDispatcher() {
  server_->RemoveDispatcher(this);
  if (read_fd_ >= 0) close(read_fd_);
  if (write_fd_ >= 0) close(write_fd_);
}

void EventDispatcher::Signal() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  if (signalled_ || write_fd_ < 0) return;
  const uint8_t zero = 0;
  ssize_t written;
  do {
    written = write(write_fd_, &zero, 1);
  } while (written < 0 && errno == EINTR);
  if (written == 1) signalled_ = true;
}

void EventDispatcher::BeforeEvent(uint32_t events) {
  // Draining and clearing under one lock: a Signal racing with this either
  // finds the flag still set (and the wake-up in progress covers it) or
  // writes a fresh byte for the next round.
  boost::lock_guard<boost::mutex> lock(mutex_);
  uint8_t buffer[4];
  ssize_t got;
  do {
    got = read(read_fd_, buffer, sizeof(buffer));
  } while (got < 0 && errno == EINTR);
  signalled_ = false;
}

PhysicalSocketServer::PhysicalSocketServer() : signal_wakeup_(new Signaler(this, &waiting_)) {}

PhysicalSocketServer::~PhysicalSocketServer() { signal_wakeup_.reset(); }

void PhysicalSocketServer::WakeUp() { signal_wakeup_->Signal(); }

void PhysicalSocketServer::AddDispatcher(Dispatcher* dispatcher) {
  ServerLock lock(lock_);
  if (std::find(dispatchers_.begin(), dispatchers_.end(), dispatcher) == dispatchers_.end())
    dispatchers_.push_back(dispatcher);
}

void PhysicalSocketServer::RemoveDispatcher(Dispatcher* dispatcher) {
  ServerLock lock(lock_);
  auto found = std::find(dispatchers_.begin(), dispatchers_.end(), dispatcher);
  if (found != dispatchers_.end()) dispatchers_.erase(found);
}

// poll() rather than select(): a descriptor numbered FD_SETSIZE or above, common
// in a browser process, would overrun a descriptor set.
bool PhysicalSocketServer::Wait(int cms, bool process_io) {
  const bool forever = cms == WAIT_FOREVER;
  const uint32_t stop = TimeAfter(forever ? 0 : cms);
  int timeout = forever ? -1 : std::max(cms, 0);

  waiting_ = true;
  while (waiting_) {
    std::vector<pollfd> fds;
    {
      ServerLock lock(lock_);
      for (Dispatcher* dispatcher : dispatchers_) {
        if (!process_io && dispatcher != signal_wakeup_.get()) continue;
        const uint32_t wanted = dispatcher->WantedEvents();
        short events = (WantsRead(wanted) ? POLLIN : 0) | (WantsWrite(wanted) ? POLLOUT : 0);
        fds.push_back(pollfd{dispatcher->Descriptor(), events, 0});
      }
    }

    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready == 0) break;
    if (ready < 0 && errno != EINTR) {
      LOG_ERRNO(LS_ERROR) << "poll";
      return false;
    }
    if (ready > 0) {
      for (const pollfd& fd : fds) {
        if (fd.revents & POLLNVAL) {
          errno = EBADF;
          LOG_ERRNO(LS_ERROR) << "poll";
          return false;
        }
      }
      HandleReadyDispatchers(fds);
    }
    if (!forever) {
      // Once the time is used up the wait ends, even while some descriptor
      // stays ready round after round.
      timeout = TimeUntil(stop);
      if (timeout <= 0) break;
    }
  }
  return true;
}

void PhysicalSocketServer::HandleReadyDispatchers(const std::vector<pollfd>& ready) {
  std::vector<pollfd> pending(ready);
  ServerLock lock(lock_);
  // A handler may add or remove dispatchers: re-read the size at every step.
  for (size_t i = 0; i < dispatchers_.size(); ++i) {
    Dispatcher* dispatcher = dispatchers_[i];
    const int descriptor = dispatcher->Descriptor();
    short revents = 0;
    for (pollfd& fd : pending) {
      if (fd.fd != descriptor) continue;
      revents |= fd.revents;
      fd.revents = 0;  // each ready descriptor is handed out once
    }
    if (!revents) continue;
    const int error = PendingSocketError(descriptor);
    const uint32_t events = EventsFor(dispatcher, dispatcher->WantedEvents(), revents, error);
    if (events) {
      dispatcher->BeforeEvent(events);
      dispatcher->HandleEvent(events, error);
    }
  }
}

}  // namespace talk_base
