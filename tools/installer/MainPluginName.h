#ifndef TOOLS_INSTALLER_MAINPLUGINNAME_H_
#define TOOLS_INSTALLER_MAINPLUGINNAME_H_

#include <string>

namespace zvk {
namespace installer {

// Which main plug-in a file or bundle name in the plug-ins folder is a
// version of: "zvkplugin_", "rzvkplugin_" or "gzvkplugin_" (given in lower
// case, matched in any case, as the installer plug-in's version scan lists
// names) followed by a version of four "."-separated numbers that ends the
// name or is followed by "." or "_" (where the scan stops reading). Empty for
// any other name.
std::string mainPluginKind(const std::string& name);

// The version of a main plug-in name (one mainPluginKind names), as written
// there, e.g. "3.1.4.10"; empty for any other name.
std::string mainPluginVersion(const std::string& name);

// Orders two versions of four "."-separated numbers as numbers, field by
// field, whatever their length or leading zeros ("3.1.4.10" is newer than
// "3.1.4.2"): negative, zero or positive as `a` is older, the same or newer.
int compareVersions(const std::string& a, const std::string& b);

}  // namespace installer
}  // namespace zvk

#endif  // TOOLS_INSTALLER_MAINPLUGINNAME_H_
