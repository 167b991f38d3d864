#ifndef COMMON_OSSERVICES_LINUX_H_
#define COMMON_OSSERVICES_LINUX_H_

#include "common/PosixOsServices.h"

namespace zvk {

// The Linux services: $HOME (else the password database), $XDG_DATA_HOME
// (else ~/.local/share) in place of Application Support, and the project's own
// package installer tool, zvk-installer, whose reason for a failure (its
// standard error) goes to the product log.
class LinuxOsServices : public PosixOsServices {
 public:
  std::string homeFolder() override;
  std::string applicationDataFolder() override;
  int runPackageInstaller(const std::string& package, const std::string& target) override;

 protected:
  // Where zvk-installer is taken from, and only from: the folder of our own
  // library file, where the user's install or the system package put both.
  // A search of PATH would run whichever zvk-installer comes first there.
  virtual std::string installerFolder();
};

}  // namespace zvk

#endif  // COMMON_OSSERVICES_LINUX_H_
