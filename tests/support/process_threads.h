#ifndef TESTS_SUPPORT_PROCESS_THREADS_H_
#define TESTS_SUPPORT_PROCESS_THREADS_H_

// The threads of this process by the name the system keeps for each, so a
// test can watch one thread of its own (for instance that it ended) however
// many other threads the process starts and ends meanwhile. Linux only.

#include <dirent.h>

#include <fstream>
#include <set>
#include <string>

namespace zvk_test {

// The kernel's ids of this process's threads now.
inline std::set<long> threadIds() {
  std::set<long> ids;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return ids;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ids.insert(std::stol(entry->d_name));
  }
  closedir(tasks);
  return ids;
}

// Whether none of `ids` is a thread of this process any more.
inline bool allEnded(const std::set<long>& ids) {
  const std::set<long> now = threadIds();
  for (long id : ids) {
    if (now.count(id)) return false;
  }
  return true;
}

// The threads started since `before` that still run.
inline std::set<long> startedSince(const std::set<long>& before) {
  std::set<long> started;
  for (long id : threadIds()) {
    if (!before.count(id)) started.insert(id);
  }
  return started;
}

// How many threads of this process are named `name` (a thread's name is at
// most 15 bytes).
inline size_t threadsNamed(const std::string& name) {
  size_t count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  closedir(tasks);
  return count;
}

}  // namespace zvk_test

#endif  // TESTS_SUPPORT_PROCESS_THREADS_H_
