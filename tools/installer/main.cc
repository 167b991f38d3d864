// zvk-installer -pkg PACKAGE -target FOLDER
// Exit status 0 when installed, 2 on wrong usage, otherwise the InstallStatus
// of the failure (1 failed, 3 older than the installed version, 4 brings an
// updater file, 5 another install held the target too long), with the reason
// on standard error in one line.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/installer/PackageInstaller.h"

namespace {

const char kUsage[] = "usage: zvk-installer -pkg PACKAGE -target FOLDER\n";

bool parseArguments(int argc, char** argv, std::string* package, std::string* target) {
  if (argc != 5) return false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-pkg") == 0)
      *package = argv[i + 1];
    else if (std::strcmp(argv[i], "-target") == 0)
      *target = argv[i + 1];
    else
      return false;
  }
  return !package->empty() && !target->empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::string package, target, error;
  if (!parseArguments(argc, argv, &package, &target)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const zvk::installer::InstallStatus status =
      zvk::installer::installPackage(package, target, &error);
  if (status != zvk::installer::InstallStatus::kInstalled) {
    std::fprintf(stderr, "zvk-installer: %s\n", error.c_str());
  }
  return static_cast<int>(status);
}
