#ifndef TOOLS_HTTPSERVER_CONNECTION_H_
#define TOOLS_HTTPSERVER_CONNECTION_H_

#include <boost/function.hpp>
#include <map>
#include <string>

#include "tools/httpserver/fault.h"
#include "tools/httpserver/request.h"
#include "tools/httpserver/stop_signal.h"

namespace zvk {
namespace httpserver {

typedef boost::function<void(const std::string&)> LogFunction;

// What every connection of one server shares; read-only while it runs.
struct SiteConfig {
  std::string root;
  std::map<std::string, Fault> faultRules;  // by decoded URL path
  LogFunction log;                          // may be empty
};

// Answers one request on a connected socket and closes it (one request per
// connection: every response says "Connection: close").
void serveConnection(int fd, const SiteConfig& site, StopSignal& stop);

// The fault for a request: its "fault" query parameter, else the rule for
// its path, else none. False with a reason when the parameter is malformed.
bool faultForRequest(const Request& request, const SiteConfig& site, Fault* fault,
                     std::string* error);

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_CONNECTION_H_
