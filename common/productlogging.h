#ifndef COMMON_PRODUCTLOGGING_H_
#define COMMON_PRODUCTLOGGING_H_

#include <string>

namespace talk_base {

// Once per process: chooses a new log file in the product's logs folder,
// prunes log files older than a week and the old one-word product folder, and
// sends LS_INFO and above to the file. Never throws: when the set-up fails the
// process runs without a log file, a note goes to the system log, and the next
// call tries again.
void InitProductLogging();

// Prepares the logs folder (pruning week-old files, creating it when missing)
// and returns the path of this process's new log file:
// <logs folder>/<name>.<seconds>_<process id>.<extension>. Throws the
// file-system error when the folder cannot be examined or made.
std::string PrepareLogFilePath(const std::string& name, const std::string& extension);

// Drains the log file's ring to the file and stops its thread, for the last
// release of the module: afterwards no thread of ours runs. The process keeps
// its one log file; later statements are not logged.
void StopProductLogging();

}  // namespace talk_base

#endif  // COMMON_PRODUCTLOGGING_H_
