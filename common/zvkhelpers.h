#ifndef COMMON_ZVKHELPERS_H_
#define COMMON_ZVKHELPERS_H_

// What the installer plug-in knows about the machine: product folders, the
// installed main plug-in's version, plug-in name classification, and the crash
// note written to the system log on a fatal signal. No state; any thread.

#include <string>

namespace zvk {

// The installer plug-in's own version.
extern const char* const kPluginVersion;  // the project's version, e.g. "2.90.525.5"

std::string getInternetPlugInsFolder();
std::string getProductFolder();
std::string getBrandFolder();
std::string getPluginDataFolder();
std::string getLogsFolder();
std::string getDownloadsFolder();

std::string quotePath(const std::string& path);

enum PluginColor {
  kPluginColorInvalid = 0,
  kPluginColorRed = 1,
  kPluginColorGreen = 2,
  kPluginColorPlain = 3
};
int getPluginColor(const std::string& name);

// Empty when no installed main plug-in was found.
std::string findMasterPluginVersion();

void installSignalHandlers();
void onFatalSignal(int signal_number);

}  // namespace zvk

#endif  // COMMON_ZVKHELPERS_H_
