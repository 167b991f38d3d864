/*
 * Turns command-line "PATH=FAULTS" strings into server fault rules, stopping at the first bad one.
 */
#include "tools/httpserver/rules.h"

namespace zvk {
namespace httpserver {

bool addFaultRules(const std::vector<std::string>& rules, HttpServer* server, std::string* error) {
  for (const std::string& rule : rules) {
    const size_t equals = rule.find('=');
    Fault fault;
    // The split is at the first "=", so the path cannot contain one. An empty rule fails the "/"
    // test.
    if (equals == std::string::npos || rule.compare(0, 1, "/") != 0) {
      *error = "fault rule \"" + rule + "\" is not PATH=FAULTS";
      return false;
    }
    if (!parseFault(rule.substr(equals + 1), &fault, error)) return false;
    server->addFaultRule(rule.substr(0, equals), fault);
  }
  return true;
}

}  // namespace httpserver
}  // namespace zvk
