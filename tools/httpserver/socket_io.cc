/*
 * Socket reads and writes that poll in 50 ms slices, check the stop signal between slices, and
 * give up after 30 seconds without readiness. readRequestHead, discardBytes and finishConnection
 * all read through readSome, and writeAll waits the same way for room to send.
 */
#include "tools/httpserver/socket_io.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zvk {
namespace httpserver {

namespace {

const int kPollSliceMs = 50;
const int kIdleLimitMs = 30 * 1000;
const size_t kMaxHeadBytes = 64 * 1024;

// Waits until fd is ready for events; false on stop, idle limit or error.
bool waitReady(int fd, StopSignal& stop, short events) {
  // 600 slices of 50 ms make the 30 s limit. The count restarts on every call, so it bounds
  // silence rather than a whole transfer. A slice cut short by EINTR still counts in full.
  for (int waited = 0; waited < kIdleLimitMs; waited += kPollSliceMs) {
    if (stop.raised()) return false;
    pollfd entry = {fd, events, 0};
    const int ready = poll(&entry, 1, kPollSliceMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

// One read; 0 at end of input, -1 on error, stop or idle limit.
ssize_t readSome(int fd, StopSignal& stop, char* buffer, size_t size) {
  if (!waitReady(fd, stop, POLLIN)) return -1;
  ssize_t count;
  do {
    count = recv(fd, buffer, size, 0);
  } while (count < 0 && errno == EINTR);
  return count;
}

}  // namespace

bool readRequestHead(int fd, StopSignal& stop, std::string* head, std::string* rest) {
  std::string data;
  char buffer[4096];
  // The size is checked before each read, so data can grow almost 4 KiB past 64 KiB. The search
  // covers all of data, so a "\r\n\r\n" split across two reads is still found.
  while (data.size() < kMaxHeadBytes) {
    const ssize_t count = readSome(fd, stop, buffer, sizeof buffer);
    if (count <= 0) return false;
    data.append(buffer, count);
    const size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
      *head = data.substr(0, end);
      *rest = data.substr(end + 4);
      return true;
    }
  }
  return false;
}

bool discardBytes(int fd, StopSignal& stop, long long count) {
  char buffer[4096];
  while (count > 0) {
    const ssize_t read = readSome(fd, stop, buffer, sizeof buffer);
    if (read <= 0) return false;
    count -= read;
  }
  return true;
}

bool writeAll(int fd, StopSignal& stop, const char* data, size_t size) {
  while (size > 0) {
    if (!waitReady(fd, stop, POLLOUT)) return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the process.
    const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

void finishConnection(int fd, StopSignal& stop) {
  shutdown(fd, SHUT_WR);
  char buffer[4096];
  while (readSome(fd, stop, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

}  // namespace httpserver
}  // namespace zvk
