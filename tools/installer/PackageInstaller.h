#ifndef TOOLS_INSTALLER_PACKAGEINSTALLER_H_
#define TOOLS_INSTALLER_PACKAGEINSTALLER_H_

#include <string>

namespace zvk {
namespace installer {

// Installs a package (a gzip-compressed tar of plug-in files and folders) into
// a target folder, which is made if missing. Everything is unpacked into a
// staging folder inside the target first; only a package that unpacked whole
// is moved into place, one top-level entry at a time, each replacing an older
// entry of the same name. A top-level entry named like a main plug-in (see
// mainPluginKind) also takes the other versions of that main plug-in out of
// the target in the same move, so that only the new version is left. Entries
// with absolute paths or "..", links that could leave the target, hard links
// and special files refuse the package. True on success; otherwise false with
// a one-line reason in `error`, and the target's earlier content left as it
// was (or, should putting it back fail too, kept in a hidden folder of the
// target that the reason names).
bool installPackage(const std::string& package, const std::string& target, std::string* error);

}  // namespace installer
}  // namespace zvk

#endif  // TOOLS_INSTALLER_PACKAGEINSTALLER_H_
