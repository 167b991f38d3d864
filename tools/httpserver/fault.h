#ifndef TOOLS_HTTPSERVER_FAULT_H_
#define TOOLS_HTTPSERVER_FAULT_H_

#include <string>

namespace zvk {
namespace httpserver {

// How to spoil one response. Written as comma-separated items:
//   status:CODE     answer CODE with a short text body instead of the file
//   delay:MS        wait MS milliseconds before the response starts
//   cut:N           announce the full length, send N body bytes, close
//   trickle:N/MS    send the body N bytes at a time, MS milliseconds apart
//   nolength        no Content-Length; the end of the body is the close
//   length:N        announce N bytes, whatever the body holds
// e.g. "delay:200,cut:1000". A request carries one in its "fault" query
// parameter, or the server has one for the request's path.
struct Fault {
  int status = 0;
  int delayMs = 0;
  long long cutAfter = -1;
  size_t trickleBytes = 0;
  int trickleMs = 0;
  bool noLength = false;
  long long announcedLength = -1;

  bool any() const {
    return status || delayMs || cutAfter >= 0 || trickleBytes || noLength || announcedLength >= 0;
  }
};

// False with a reason for an unknown item or a bad number.
bool parseFault(const std::string& text, Fault* fault, std::string* error);

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_FAULT_H_
