// Two zvk-installer processes on one plug-ins folder, as two tabs or two
// browser processes updating at once start them.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/tools/package_builder.h"

extern char** environ;

namespace fs = boost::filesystem;

namespace zvk {
namespace installer {
namespace {

using testing::PackageEntry;

const int kRounds = 40;
const int kDataFiles = 24;

// A package of one main plug-in and a folder of data files, every file
// holding `mark`, so that a file of the other package is told apart.
void writeMarkedPackage(const std::string& file, const std::string& mainPlugin,
                        const std::string& mark) {
  const std::string content = mark + std::string(64 * 1024, '.');
  std::vector<PackageEntry> entries = {{PackageEntry::kFile, mainPlugin, content}};
  for (int i = 0; i < kDataFiles; ++i) {
    entries.push_back({PackageEntry::kFile, "zvkplugin.data/part" + std::to_string(i), content});
  }
  testing::writePackage(file, entries);
}

std::string firstLineOf(const fs::path& file) {
  std::ifstream in(file.string());
  std::string line;
  std::getline(in, line, '.');
  return line;
}

pid_t startInstaller(const std::string& package, const std::string& target) {
  std::vector<std::string> words = {ZVK_INSTALLER_PROGRAM, "-pkg", package, "-target", target};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return child;
}

int exitStatusOf(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whatever the interleaving, the newer package installs (0), the older one
// either installs before it or is refused as older (3), and the folder ends
// with the newer main plug-in alone, every data file the newer package's, and
// nothing else: no staging folder, no put-aside entry.
TEST(ConcurrentInstallTest, TwoInstallersOnOneFolderLeaveTheNewestWhole) {
  const fs::path root = fs::temp_directory_path() / fs::unique_path("zvk-concurrent-%%%%-%%%%");
  const std::string target = (root / "plugins").string();
  const std::string older = (root / "older.tgz").string(), newer = (root / "newer.tgz").string();
  fs::create_directories(root);
  writeMarkedPackage(older, "zvkplugin_3.1.4.2.so", "older");
  writeMarkedPackage(newer, "zvkplugin_3.1.4.10.so", "newer");

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(target);
    fs::create_directories(target);
    std::ofstream((fs::path(target) / "zvkplugin_2.0.0.1.so").string()) << "installed";
    // Alternate which one starts first, so that either may win the lock.
    const bool olderFirst = round % 2 == 0;
    const pid_t first = startInstaller(olderFirst ? older : newer, target);
    const pid_t second = startInstaller(olderFirst ? newer : older, target);
    ASSERT_LT(0, first);
    ASSERT_LT(0, second);
    const int firstStatus = exitStatusOf(first), secondStatus = exitStatusOf(second);
    const int olderStatus = olderFirst ? firstStatus : secondStatus;
    const int newerStatus = olderFirst ? secondStatus : firstStatus;
    EXPECT_EQ(0, newerStatus);
    EXPECT_TRUE(olderStatus == 0 || olderStatus == 3) << olderStatus;

    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(target)) {
      names.insert(e.path().filename().string());
    }
    ASSERT_EQ((std::set<std::string>{"zvkplugin_3.1.4.10.so", "zvkplugin.data"}), names);
    EXPECT_EQ("newer", firstLineOf(fs::path(target) / "zvkplugin_3.1.4.10.so"));
    int dataFiles = 0;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(target) / "zvkplugin.data")) {
      EXPECT_EQ("newer", firstLineOf(e.path())) << e.path();
      ++dataFiles;
    }
    EXPECT_EQ(kDataFiles, dataFiles);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace installer
}  // namespace zvk
