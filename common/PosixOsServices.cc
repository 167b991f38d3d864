#include "common/PosixOsServices.h"

#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace zvk {

void PosixOsServices::systemLog(const std::string& text) { syslog(LOG_ERR, "%s", text.c_str()); }

bool PosixOsServices::readFirstOutputLine(const std::string& command, size_t max_chars,
                                          std::string* line) {
  line->clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::vector<char> buffer(max_chars + 1, '\0');
  if (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) *line = buffer.data();
  pclose(pipe);
  return true;
}

int PosixOsServices::runProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = args;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  pid_t child;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return 127 << 8;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace zvk
