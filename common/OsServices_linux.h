#ifndef COMMON_OSSERVICES_LINUX_H_
#define COMMON_OSSERVICES_LINUX_H_

#include "common/OsServices.h"

namespace zvk {

// The Linux services: $HOME (else the password database), $XDG_DATA_HOME
// (else ~/.local/share) in place of Application Support, syslog(3), popen(3),
// and the project's own package installer tool, zvk-installer.
class LinuxOsServices : public OsServices {
 public:
  std::string homeFolder() override;
  std::string applicationDataFolder() override;
  void systemLog(const std::string& text) override;
  bool readFirstOutputLine(const std::string& command, size_t max_chars,
                           std::string* line) override;
  int runPackageInstaller(const std::string& package, const std::string& target) override;

  // Where zvk-installer is taken from: beside our own library file when it is
  // there, else the bare name for a PATH search.
  static std::string installerProgram();
};

}  // namespace zvk

#endif  // COMMON_OSSERVICES_LINUX_H_
