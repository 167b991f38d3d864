// The installer plug-in's version query and the installer's main-plug-in rule
// read one plug-ins folder alike: whatever the installer leaves, the query
// reports the version it installed or kept.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "common/masterVersionScan.h"
#include "tests/tools/package_builder.h"
#include "tools/installer/PackageInstaller.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace installer {
namespace {

using testing::PackageEntry;

std::string queriedVersion(const std::string& folder) {
  std::string listing;
  EXPECT_TRUE(listFolderAsLs(folder, &listing));
  return firstVersionLine(listing);
}

TEST(VersionQueryAgreementTest, TheQueryReportsWhatTheInstallerLeft) {
  struct Case {
    std::vector<std::string> installed;
    const char* package;
    const char* reported;  // without its line end
  };
  const Case cases[] = {
      {{"zvkplugin_2.91.0.7.so"}, "zvkplugin_3.1.4.1.so", "3.1.4.1"},
      {{"ZVKPLUGIN_2.91.0.7.so", "ZvkPlugin_1.0.0.1.plugin"}, "zvkplugin_3.1.4.1.so", "3.1.4.1"},
      {{"zvkplugin_3.1.4.1.so"}, "ZVKPLUGIN_3.1.4.1.so", "3.1.4.1"},
      {{"Zvkplugin_3.1.4.10.so"}, "zvkplugin_3.1.4.2.so", "3.1.4.10"},  // refused, kept
      {{"zvkplugin_3.1.4.2.plugin"}, "ZVKPLUGIN_3.1.4.10.PLUGIN", "3.1.4.10"},
      {{"zvkplugin_notes.txt"}, "zvkplugin_3.1.4.1.so", "3.1.4.1"},
  };
  const fs::path root = fs::temp_directory_path() / fs::unique_path("zvk-agree-%%%%-%%%%");
  const std::string target = (root / "plugins").string(), package = (root / "p.tgz").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    fs::remove_all(root);
    fs::create_directories(target);
    for (const std::string& name : c.installed) std::ofstream(target + "/" + name).flush();
    testing::writePackage(package, {{PackageEntry::kFile, c.package, "new"}});
    std::string error;
    installPackage(package, target, &error);
    EXPECT_EQ(std::string(c.reported) + "\n", queriedVersion(target)) << error;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace installer
}  // namespace zvk
