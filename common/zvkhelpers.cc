#include "common/zvkhelpers.h"

#include <boost/algorithm/string/predicate.hpp>

#include "common/masterVersionScan.h"
#include "common/OsServices.h"
#include "common/productVersion.h"
#include "talk/base/logging.h"

namespace zvk {

const char* const kPluginVersion = ZVK_PLUGIN_VERSION;

std::string getInternetPlugInsFolder() {
  // Two slashes in a row after the home folder: the commands use this text as is.
  return osServices().homeFolder() + "/" + kPlugInsSubfolder;
}

std::string getProductFolder() { return osServices().applicationDataFolder() + "/" + "Fenno Lark"; }

std::string getBrandFolder() { return osServices().applicationDataFolder() + "/" + "FennoLark"; }

std::string getPluginDataFolder() { return getProductFolder() + "/" + "zvkinstallplugin"; }

std::string getLogsFolder() { return getPluginDataFolder() + "/" + "logs"; }

std::string getDownloadsFolder() { return getPluginDataFolder() + "/" + "downloads"; }

std::string quotePath(const std::string& path) { return "\"" + path + "\""; }

int getPluginColor(const std::string& name) {
  const size_t kCompared = 9;
  if (name.size() >= kCompared) {
    const std::string head = name.substr(0, kCompared);
    if (boost::algorithm::iequals(head, std::string("rzvkplugin").substr(0, kCompared)))
      return kPluginColorRed;
    if (boost::algorithm::iequals(head, std::string("gzvkplugin").substr(0, kCompared)))
      return kPluginColorGreen;
    if (boost::algorithm::iequals(head, "zvkplugin")) return kPluginColorPlain;
  }
  LOG(LS_ERROR) << "Invalid plugin color " << name;
  return kPluginColorInvalid;
}

std::string findMasterPluginVersion() {
  const std::string folder = getInternetPlugInsFolder();
  // The log names the pipeline whose answer the scan gives (it runs no shell).
  LOG(LS_INFO) << "Command is "
               << "ls " + quotePath(folder) + "| grep -i " + "zvkplugin" +
                      " | cut -d '_' -f2 | cut -d '.' -f1-4";

  std::string listing;
  if (!listFolderAsLs(folder, &listing)) {
    LOG(LS_INFO) << "Failed to get master plugin version";
    return "";
  }
  // The pipeline's first line, read into a buffer of 50 bytes with its end.
  const std::string version = firstVersionLine(listing).substr(0, 49);
  if (!version.empty()) LOG(LS_INFO) << "Master plugin version is " << version;
  return version;
}

}  // namespace zvk
