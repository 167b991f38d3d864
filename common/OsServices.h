#ifndef COMMON_OSSERVICES_H_
#define COMMON_OSSERVICES_H_

#include <string>

namespace zvk {

// The operating-system services the installer logic and the log file use.
// Each platform has one implementation (OsServices_linux.cc, Mac/OsServices_mac.mm);
// tests install their own with setOsServices. Every call is safe on any thread.
class OsServices {
 public:
  virtual ~OsServices() = default;

  // The user's home folder, UTF-8, without a trailing "/".
  virtual std::string homeFolder() = 0;
  // The per-user application-data folder (Application Support on macOS),
  // UTF-8, without a trailing "/".
  virtual std::string applicationDataFolder() = 0;
  // One note at error priority in the system log, outside the product's own log.
  virtual void systemLog(const std::string& text) = 0;
  // Installs a package file into a target folder with the platform's package
  // installer and waits for it. The raw status value, judged by isPackageInstalled.
  virtual int runPackageInstaller(const std::string& package, const std::string& target) = 0;
};

// The per-user plug-ins folder below the home folder, with its leading "/":
// "/Library/Internet Plug-Ins" on macOS, "/.mozilla/plugins" on Linux.
extern const char kPlugInsSubfolder[];

// Whether a raw status of runPackageInstaller means the package was installed:
// on Linux only a normal exit with status 0 (zvk-installer killed by SIGTERM,
// raw 15, failed); on macOS exit status 0 or the raw 15 that the vendor's
// older packages end with.
bool isPackageInstalled(int rawStatus);

// The services in force: the platform's own unless a test replaced them.
OsServices& osServices();
// Replaces the services for the whole process; null restores the platform's own.
// The caller keeps ownership and must restore before destroying its services.
void setOsServices(OsServices* services);

}  // namespace zvk

#endif  // COMMON_OSSERVICES_H_
