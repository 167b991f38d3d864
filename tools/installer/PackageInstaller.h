#ifndef TOOLS_INSTALLER_PACKAGEINSTALLER_H_
#define TOOLS_INSTALLER_PACKAGEINSTALLER_H_

#include <chrono>
#include <cstdio>
#include <string>

namespace zvk {
namespace installer {

// How an install ended; each value is also zvk-installer's exit status.
enum class InstallStatus {
  kInstalled = 0,
  kFailed = 1,  // damaged, unsafe or unreadable package, or a file-system error
  // 2 is zvk-installer's wrong-usage status.
  kOlderThanInstalled = 3,  // would replace a main plug-in by an older version
  kCarriesUpdaterFile = 4,  // brings a file named like the updater's own
  kTargetBusy = 5,          // another install into the target went on too long
};

struct InstallOptions {
  // How long to wait for another install into the same target to end.
  std::chrono::milliseconds lockWait{std::chrono::minutes(2)};
  // Moves an entry; the file system's own, unless a test makes moves fail.
  int (*rename)(const char* from, const char* to) = std::rename;
};

// Installs a package (a gzip-compressed tar of plug-in files and folders) into
// a target folder, which is made if missing. Everything is unpacked into a
// staging folder inside the target first; only a package that unpacked whole
// is moved into place, one top-level entry at a time, each replacing an older
// entry of the same name. A top-level entry named like a main plug-in (see
// mainPluginKind) also takes the other versions of that main plug-in out of
// the target in the same move, so that only the new version is left. Entries
// with absolute paths or "..", links that could leave the target, hard links
// and special files refuse the package. So do a main plug-in older than one of
// its kind in the target (an old signed package must not bring back a known
// hole; the same version installs again, as a repair), two versions of one
// kind, and a file named like the updater's own (zvk-installer or the
// installer plug-in's library: the updater comes with the user's install,
// never with a package). One install at a time per target: the whole install
// holds an exclusive lock on the target folder's own descriptor, so the
// folder, which browsers scan, gets no lock file. Anything but kInstalled
// comes with a one-line reason in `error`, and the target's earlier content
// left as it was (or, should putting it back fail too, kept in a hidden
// folder of the target that the reason names).
InstallStatus installPackage(const std::string& package, const std::string& target,
                             std::string* error, const InstallOptions& options = {});

}  // namespace installer
}  // namespace zvk

#endif  // TOOLS_INSTALLER_PACKAGEINSTALLER_H_
