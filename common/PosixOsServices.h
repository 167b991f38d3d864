#ifndef COMMON_POSIXOSSERVICES_H_
#define COMMON_POSIXOSSERVICES_H_

#include <string>
#include <vector>

#include "common/OsServices.h"

namespace zvk {

// The services that are the same on every POSIX system: syslog(3), a shell
// pipe, and running a program with an argument vector (never through a shell).
class PosixOsServices : public OsServices {
 public:
  void systemLog(const std::string& text) override;
  bool readFirstOutputLine(const std::string& command, size_t max_chars,
                           std::string* line) override;

 protected:
  // Runs `program` (looked up on PATH when it holds no "/") with `args` and
  // waits for it. The raw wait status; the one a shell gives for a command it
  // cannot run (exit 127) when it cannot be started.
  static int runProgram(const std::string& program, const std::vector<std::string>& args);
};

}  // namespace zvk

#endif  // COMMON_POSIXOSSERVICES_H_
