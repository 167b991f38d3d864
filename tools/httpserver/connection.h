#ifndef TOOLS_HTTPSERVER_CONNECTION_H_
#define TOOLS_HTTPSERVER_CONNECTION_H_

#include <boost/function.hpp>
#include <map>
#include <string>
#include <vector>

#include "tools/httpserver/fault.h"
#include "tools/httpserver/request.h"
#include "tools/httpserver/stop_signal.h"

namespace zvk {
namespace httpserver {

typedef boost::function<void(const std::string&)> LogFunction;

// Where a page hands a line to whoever runs the server: a request for this
// path with the query parameter line=TEXT (see SiteConfig::report).
extern const char kReportPath[];  // "/zvk-report"

// What every connection of one server shares; read-only while it runs.
struct SiteConfig {
  std::string root;
  std::map<std::string, Fault> faultRules;  // by decoded URL path
  LogFunction log;                          // may be empty
  // Requests sent as to a proxy (a whole URL) are served only for hosts in
  // these domains (lower case) and refused with 403 for any other, so a
  // browser using the server as its proxy reaches nothing else as if it were
  // there. Empty: every host is served.
  std::vector<std::string> proxyDomains;
  // When set, a request for kReportPath is answered here: this gets its
  // "line" parameter. Empty: that path is an ordinary file path.
  LogFunction report;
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
