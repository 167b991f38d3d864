/*
 * Implements the POSIX services: the system log goes through syslog at error priority, and a
 * program runs directly with posix_spawn. When asked, its standard error is captured through a
 * close-on-exec pipe, which is read to its end before the child is waited for.
 */
#include "common/PosixOsServices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

// The parent's environment, passed unchanged to every spawned program.
extern char** environ;

namespace zvk {

// The text is passed as the argument of "%s", so a "%" in it is printed as it is rather than read
// as a format.
void PosixOsServices::systemLog(const std::string& text) { syslog(LOG_ERR, "%s", text.c_str()); }

namespace {

// Reads `fd` to its end, so that the writer never blocks on a full pipe, and
// keeps the first `limit` bytes.
std::string readAtMost(int fd, size_t limit) {
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    // Once `limit` bytes are kept, nothing more is appended, but reading goes on until end of file
    // or an error.
    text.append(buffer, std::min(static_cast<size_t>(n), limit - text.size()));
  }
}

// A pipe neither of whose ends leaks into programs that other threads start.
bool makePipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace

int PosixOsServices::runProgram(const std::string& program, const std::vector<std::string>& args,
                                std::string* errorOutput) {
  std::vector<std::string> words = args;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  // argv points into `words`, so `words` must outlive the spawn; argv[0] is the program path
  // itself.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  int errors[2] = {-1, -1};
  const bool capture = errorOutput && makePipe(errors);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made in the child has no FD_CLOEXEC, so it stays open as standard error across
  // exec while both pipe ends close.
  if (capture) posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  pid_t child;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    // The parent's write end is closed before reading, so the read sees end of file once the
    // child's copies are gone.
    close(errors[1]);
    if (spawned == 0) *errorOutput = readAtMost(errors[0], kMaxErrorOutput);
    close(errors[0]);
  }
  // 127 << 8 is the wait status of exit code 127, so WEXITSTATUS gives 127.
  if (spawned != 0) return 127 << 8;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace zvk
