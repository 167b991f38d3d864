/*
 * Implements the Linux services. The home and data folders come from the environment, with the
 * home folder falling back to the password database. Packages are installed by running
 * zvk-installer from the folder that holds the loaded library. The installer's raw status is
 * returned for isPackageInstalled to judge, and its reason text is logged as one line.
 * platformOsServices hands out one process-wide instance.
 */
#include "common/OsServices_linux.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "talk/base/logging.h"

namespace zvk {
namespace {

const char kInstallerName[] = "zvk-installer";

// Strips trailing slashes but keeps one character, so "/" stays "/" and "/home/a//" becomes
// "/home/a".
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string folderOfThisLibrary() {
  Dl_info info;
  // dladdr on a function of this library names the shared object holding it, not the host program.
  if (!dladdr(reinterpret_cast<void*>(&folderOfThisLibrary), &info) || !info.dli_fname) return "";
  std::string file = info.dli_fname;
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash);
}

bool isExecutableFile(const std::string& path) {
  struct stat st;
  // Requires a regular file that the current user may execute.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The installer's reason may quote entry names of the package: its control
// characters must not start lines of their own in the product log.
std::string asOneLine(std::string text) {
  for (char& c : text) {
    // For example, "a\nb" becomes "a?b".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

}  // namespace

std::string LinuxOsServices::homeFolder() {
  const char* home = getenv("HOME");
  if (home && *home) return withoutTrailingSlash(home);
  struct passwd entry;
  struct passwd* found = nullptr;
  // If the entry does not fit in 16384 bytes, the lookup fails and the result is "".
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return withoutTrailingSlash(found->pw_dir);
  }
  return "";
}

std::string LinuxOsServices::applicationDataFolder() {
  const char* data = getenv("XDG_DATA_HOME");
  // Relative values are invalid for this variable and are ignored.
  if (data && data[0] == '/') return withoutTrailingSlash(data);
  return homeFolder() + "/.local/share";
}

std::string LinuxOsServices::installerFolder() { return folderOfThisLibrary(); }

int LinuxOsServices::runPackageInstaller(const std::string& package, const std::string& target) {
  const std::string program = installerFolder() + "/" + kInstallerName;
  if (!isExecutableFile(program)) {
    LOG(LS_ERROR) << "No package installer beside the plug-in library: looked for " << program;
    // This is the raw form of a normal exit with status 127, so isPackageInstalled reports
    // failure.
    return 127 << 8;
  }
  std::string reason;
  const int status = runProgram(program, {"-pkg", package, "-target", target}, &reason);
  while (!reason.empty() && reason.back() == '\n') reason.pop_back();
  // Trailing newlines were stripped first, so no empty line is logged.
  if (!reason.empty()) LOG(LS_ERROR) << asOneLine(reason);
  return status;
}

const char kPlugInsSubfolder[] = "/.mozilla/plugins";

bool isPackageInstalled(int rawStatus) {
  // A raw 15 means killed by signal 15, so WIFEXITED is false.
  return WIFEXITED(rawStatus) && WEXITSTATUS(rawStatus) == 0;
}

OsServices& platformOsServices() {
  // Allocated once and never deleted, so the reference stays valid for the rest of the process.
  static LinuxOsServices* services = new LinuxOsServices;
  return *services;
}

}  // namespace zvk
