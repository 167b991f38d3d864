#ifndef TOOLS_HTTPSERVER_SOCKET_IO_H_
#define TOOLS_HTTPSERVER_SOCKET_IO_H_

#include <string>

#include "tools/httpserver/stop_signal.h"

namespace zvk {
namespace httpserver {

// Blocking socket helpers that give up when the server stops or the peer
// stays silent for the idle limit, so no connection thread can hang.

// Reads up to the blank line that ends a request head (at most 64 KiB).
// Bytes read past it are left in *rest.
bool readRequestHead(int fd, StopSignal& stop, std::string* head, std::string* rest);

// Reads and throws away count bytes (a request body we do not use).
bool discardBytes(int fd, StopSignal& stop, long long count);

bool writeAll(int fd, StopSignal& stop, const char* data, size_t size);

// Ends our side, lets the peer read everything sent (closing with unread
// input would reset the connection and could lose the tail of the response),
// then closes.
void finishConnection(int fd, StopSignal& stop);

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_SOCKET_IO_H_
