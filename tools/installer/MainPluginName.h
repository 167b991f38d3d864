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

}  // namespace installer
}  // namespace zvk

#endif  // TOOLS_INSTALLER_MAINPLUGINNAME_H_
