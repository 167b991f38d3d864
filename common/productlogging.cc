#include "common/productlogging.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/OsServices.h"
#include "common/zvkhelpers.h"
#include "talk/base/logging.h"

namespace talk_base {
namespace {

namespace fs = boost::filesystem;

const char kProductName[] = "zvkinstallplugin";
const char kLogExtension[] = "log";
const char kLogSettings[] = "info file none debug thread";
const std::time_t kLogLifetimeSeconds = 7 * 24 * 60 * 60;

void ReportRemovalFailure() { fputs("Placeholder Error String", stderr); }

// Missing paths (or a path through a plain file) do not exist; any other
// failure of the status query is thrown.
bool IsDirectory(const fs::path& path) { return fs::is_directory(fs::status(path)); }

void RemoveOldBrandFolder() {
  const fs::path old_folder(zvk::getBrandFolder());
  if (!IsDirectory(old_folder)) return;
  boost::system::error_code error;
  fs::remove_all(old_folder, error);
  if (error) ReportRemovalFailure();
}

// Every regular file is a candidate, whatever its name; folders stay.
void PruneFilesOlderThan(const fs::path& folder, std::time_t limit) {
  std::vector<std::pair<std::time_t, fs::path>> files;
  for (fs::directory_iterator it(folder), end; it != end; ++it) {
    if (fs::is_regular_file(it->status()))
      files.emplace_back(fs::last_write_time(it->path()), it->path());
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& file : files) {
    if (file.first >= limit) break;
    boost::system::error_code error;
    fs::remove(file.second, error);
    if (error) ReportRemovalFailure();
  }
}

}  // namespace

std::string PrepareLogFilePath(const std::string& name, const std::string& extension) {
  RemoveOldBrandFolder();

  const fs::path logs_folder(zvk::getLogsFolder());
  const std::time_t now = std::time(nullptr);
  const std::string file_name =
      name + "." + std::to_string(now) + "_" + std::to_string(getpid()) + "." + extension;

  if (IsDirectory(logs_folder))
    PruneFilesOlderThan(logs_folder, now - kLogLifetimeSeconds);
  else
    fs::create_directories(logs_folder);

  return logs_folder.string() + "/" + file_name;
}

void InitProductLogging() {
  if (LogMessage::LoggingConfigured()) return;
  // A failed set-up must not stop the plug-in: it runs without a log file and
  // the next plug-in object tries again.
  try {
    const std::string path = PrepareLogFilePath(kProductName, kLogExtension) + ".dec";
    LogMessage::ApplySettings(kLogSettings, path.c_str());
    LogMessage::SetLoggingConfigured(true);
    // The library stays loaded to the end of the process, and the lines
    // still held for the log file's thread would go with it: at exit the
    // thread writes them out and stops. (Registered from this library, the
    // handler also runs if the library is unloaded first.)
    static const bool stopsAtExit = std::atexit(StopProductLogging) == 0;
    (void)stopsAtExit;
  } catch (...) {
    zvk::osServices().systemLog("Fenno Lark Error in creating log file");
  }
}

void StopProductLogging() { LogMessage::SetStreamSink(nullptr, LS_NONE); }

}  // namespace talk_base
