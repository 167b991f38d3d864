#ifndef COMMON_OSSERVICES_LINUX_H_
#define COMMON_OSSERVICES_LINUX_H_

#include "common/PosixOsServices.h"

namespace zvk {

// The Linux services: $HOME (else the password database), $XDG_DATA_HOME
// (else ~/.local/share) in place of Application Support, and the project's own
// package installer tool, zvk-installer.
class LinuxOsServices : public PosixOsServices {
 public:
  std::string homeFolder() override;
  std::string applicationDataFolder() override;
  int runPackageInstaller(const std::string& package, const std::string& target) override;

  // Where zvk-installer is taken from: beside our own library file when it is
  // there, else the bare name for a PATH search.
  static std::string installerProgram();
};

}  // namespace zvk

#endif  // COMMON_OSSERVICES_LINUX_H_
