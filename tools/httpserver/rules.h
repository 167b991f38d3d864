#ifndef TOOLS_HTTPSERVER_RULES_H_
#define TOOLS_HTTPSERVER_RULES_H_

#include <string>
#include <vector>

#include "tools/httpserver/http_server.h"

namespace zvk {
namespace httpserver {

// Adds "PATH=FAULTS" fault rules from a command line; false with a reason for
// the first malformed one.
bool addFaultRules(const std::vector<std::string>& rules, HttpServer* server, std::string* error);

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_RULES_H_
