#ifndef COMMON_POSIXOSSERVICES_H_
#define COMMON_POSIXOSSERVICES_H_

#include <string>
#include <vector>

#include "common/OsServices.h"

namespace zvk {

// The services that are the same on every POSIX system: syslog(3) and
// running a program with an argument vector (never through a shell,
// never looked up on PATH).
class PosixOsServices : public OsServices {
 public:
  void systemLog(const std::string& text) override;

 protected:
  // Runs the program file `program` with `args` and waits for it. The raw
  // wait status; the one a shell gives for a command it cannot run (exit 127)
  // when it cannot be started. With `errorOutput`, what the program writes to
  // its standard error, its first kMaxErrorOutput bytes.
  static int runProgram(const std::string& program, const std::vector<std::string>& args,
                        std::string* errorOutput = nullptr);
  static constexpr size_t kMaxErrorOutput = 4096;
};

}  // namespace zvk

#endif  // COMMON_POSIXOSSERVICES_H_
