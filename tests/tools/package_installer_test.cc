/*
 * Tests installPackage, which unpacks a package into a plug-ins folder, using packages made by
 * writePackage inside a fresh temporary root for each test. Each test places entries in the
 * target, writes a package, runs the install and checks the returned status, the error text and
 * exactly which names stand in the target afterwards. A refused or failed install must leave the
 * target as it was. InstallOptions are used to inject a short lock wait or a failing rename, to
 * reach paths real disks rarely take. The last test runs the built command-line tool and checks
 * its exit codes and messages.
 */
#include "tools/installer/PackageInstaller.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/tools/package_builder.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace installer {
namespace {

using testing::PackageEntry;
using testing::writePackage;

// Reads a file whole. A missing file yields an empty string instead of failing, and the tests'
// equality checks then report the mismatch.
std::string readFile(const fs::path& file) {
  std::ifstream in(file.string());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PackageInstallerTest : public ::testing::Test {
 protected:
  // unique_path replaces each % with a random hex digit, so separate runs get separate roots. The
  // target lies two folders deep and is not created here, so the first test shows that
  // installPackage creates it.
  PackageInstallerTest()
      : root_(fs::temp_directory_path() / fs::unique_path("zvk-installer-%%%%-%%%%")),
        package_((root_ / "package.tgz").string()),
        target_((root_ / "home/.mozilla/plugins").string()) {
    fs::create_directories(root_);
  }
  // Removes everything the test made, including the package and the target.
  ~PackageInstallerTest() override { fs::remove_all(root_); }

  // The names directly in the target folder.
  std::set<std::string> targetNames() const {
    std::set<std::string> names;
    // directory_iterator throws on a missing folder, so this is called only once something has
    // created the target.
    for (const fs::directory_entry& e : fs::directory_iterator(target_)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }

  void placeInTarget(const std::string& relative, const std::string& content) const {
    fs::path file = fs::path(target_) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file.string()) << content;
  }

  fs::path root_;
  std::string package_;
  std::string target_;
};

TEST_F(PackageInstallerTest, InstallsFilesFoldersAndLinksIntoANewTarget) {
  writePackage(package_, {
                             {PackageEntry::kFile, "zvkplugin_2.91.0.7.so", "binary"},
                             {PackageEntry::kFolder, "./Bundle.plugin/", ""},
                             {PackageEntry::kFile, "Bundle.plugin/Versions/A/Lib", "lib"},
                             {PackageEntry::kLink, "Bundle.plugin/Versions/Current", "A"},
                             {PackageEntry::kLink, "Bundle.plugin/Lib", "Versions/Current/Lib"},
                         });
  std::string error;
  // The package names its folder as "./Bundle.plugin/" and uses relative links, and the target
  // does not exist yet.
  ASSERT_EQ(InstallStatus::kInstalled, installPackage(package_, target_, &error)) << error;
  EXPECT_EQ((std::set<std::string>{"zvkplugin_2.91.0.7.so", "Bundle.plugin"}), targetNames());
  EXPECT_EQ("binary", readFile(fs::path(target_) / "zvkplugin_2.91.0.7.so"));
  // Reading through Lib follows two links, Lib to Versions/Current/Lib and Current to A, so both
  // links must have been made with their relative targets.
  EXPECT_EQ("lib", readFile(fs::path(target_) / "Bundle.plugin/Lib"));
}

TEST_F(PackageInstallerTest, ReplacesEntriesOfTheSameNameAndKeepsOthers) {
  placeInTarget("zvkplugin.plugin/old", "old");
  placeInTarget("other.so", "other");
  writePackage(package_, {{PackageEntry::kFile, "zvkplugin.plugin/new", "new"}});
  std::string error;
  ASSERT_EQ(InstallStatus::kInstalled, installPackage(package_, target_, &error)) << error;
  EXPECT_EQ((std::set<std::string>{"zvkplugin.plugin", "other.so"}), targetNames());
  // The old folder's content does not survive: an entry with a name from the package is replaced
  // whole, not merged.
  EXPECT_FALSE(fs::exists(fs::path(target_) / "zvkplugin.plugin/old"));
  EXPECT_EQ("new", readFile(fs::path(target_) / "zvkplugin.plugin/new"));
  EXPECT_EQ("other", readFile(fs::path(target_) / "other.so"));
}

// A package that brings a main plug-in leaves that one version of it: the
// other versions of the same kind go, whatever their case or form (file or
// bundle folder); other kinds, look-alikes and everything else stay.
TEST_F(PackageInstallerTest, AMainPluginReplacesItsOtherVersions) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // placed in the target, folders by a file inside
    std::vector<PackageEntry> package;
    std::set<std::string> after;
  };
  // Used as the only package entry in three of the cases.
  const PackageEntry v3141 = {PackageEntry::kFile, "zvkplugin_3.1.4.1.so", "new"};
  const Case cases[] = {
      {"one older version",
       {"zvkplugin_2.91.0.7.so", "libzvkinstallplugin.so", "zvk-installer"},
       {v3141},
       {"zvkplugin_3.1.4.1.so", "libzvkinstallplugin.so", "zvk-installer"}},
      {"several versions, files and bundles in any case",
       {"zvkplugin_2.91.0.7.so", "zvkplugin_1.0.0.1/Info.txt",
        "ZVKPLUGIN_2.0.0.0.plugin/Contents/Info"},
       {{PackageEntry::kFile, "zvkplugin_3.1.4.1.plugin/Info.txt", "new"}},
       {"zvkplugin_3.1.4.1.plugin"}},
      {"other kinds and look-alikes stay",
       {"rzvkplugin_2.91.0.7.so", "gzvkplugin_2.91.0.7.so", "zvkplugin_2.91.0.7.so",
        "zvkplugin.plugin/Info", "zvkplugin_3.1.so", "zvkplugin_notes.txt",
        "xzvkplugin_2.91.0.7.so"},
       {v3141},
       {"rzvkplugin_2.91.0.7.so", "gzvkplugin_2.91.0.7.so", "zvkplugin_3.1.4.1.so",
        "zvkplugin.plugin", "zvkplugin_3.1.so", "zvkplugin_notes.txt", "xzvkplugin_2.91.0.7.so"}},
      {"a variant replaces only its own kind",
       {"rzvkplugin_2.91.0.7.so", "zvkplugin_2.91.0.7.so", "gzvkplugin_2.91.0.7.so"},
       {{PackageEntry::kFile, "rzvkplugin_3.1.4.1.so", "new"}},
       {"rzvkplugin_3.1.4.1.so", "zvkplugin_2.91.0.7.so", "gzvkplugin_2.91.0.7.so"}},
      {"the same version again",
       {"zvkplugin_3.1.4.1.so", "zvkplugin_2.91.0.7.so"},
       {v3141},
       {"zvkplugin_3.1.4.1.so"}},
      {"no main plug-in at the top of the package",
       {"zvkplugin_2.91.0.7.so"},
       {{PackageEntry::kFile, "readme.txt", "new"},
        {PackageEntry::kFile, "sub/zvkplugin_3.1.4.1.so", "new"}},
       {"zvkplugin_2.91.0.7.so", "readme.txt", "sub"}},
  };
  // The target is removed at the start of each case, so placeInTarget recreates it holding only
  // that case's entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    for (const std::string& name : c.before) placeInTarget(name, "old");
    writePackage(package_, c.package);
    std::string error;
    ASSERT_EQ(InstallStatus::kInstalled, installPackage(package_, target_, &error)) << error;
    EXPECT_EQ(c.after, targetNames());
    for (const PackageEntry& entry : c.package) {
      // Every package entry must read "new", so the main plug-in that remains is the package's
      // copy and not an old one with the same name.
      EXPECT_EQ("new", readFile(fs::path(target_) / entry.name)) << entry.name;
    }
  }
}

// No main plug-in is ever replaced by an older one of its kind: an old signed
// package must not bring back a hole that a newer version closed. The same
// version installs again (a repair); other kinds are not compared.
TEST_F(PackageInstallerTest, RefusesOlderMainPluginsAndInstallsTheSameOrNewer) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // placed in the target with content "old"
    std::vector<std::string> package;
    InstallStatus status;
    std::string reason;  // the whole reason, when refused
    std::set<std::string> after;
  };
  const InstallStatus kOlder = InstallStatus::kOlderThanInstalled;
  const InstallStatus kInstalled = InstallStatus::kInstalled;
  const Case cases[] = {
      {"older",
       {"zvkplugin_3.1.4.1.so"},
       {"zvkplugin_2.95.0.1.so"},
       kOlder,
       "Package refused: 2.95.0.1 is older than the installed 3.1.4.1",
       {}},
      {"older by number, newer as text",
       {"zvkplugin_3.1.4.10.so"},
       {"zvkplugin_3.1.4.2.so"},
       kOlder,
       "Package refused: 3.1.4.2 is older than the installed 3.1.4.10",
       {}},
      {"older than a bundle folder in another case",
       {"ZvkPlugin_4.0.0.0.plugin/Info"},
       {"zvkplugin_3.9.9.9.so"},
       kOlder,
       "Package refused: 3.9.9.9 is older than the installed 4.0.0.0",
       {}},
      {"older than one of two installed",
       {"zvkplugin_1.0.0.0.so", "zvkplugin_5.0.0.0.so"},
       {"zvkplugin_3.0.0.0.so"},
       kOlder,
       "Package refused: 3.0.0.0 is older than the installed 5.0.0.0",
       {}},
      {"older variant beside a newer other one",
       {"rzvkplugin_3.1.4.1.so"},
       {"zvkplugin_9.0.0.0.so", "rzvkplugin_3.1.4.0.so"},
       kOlder,
       "Package refused: 3.1.4.0 is older than the installed 3.1.4.1",
       {}},
      {"newer by number",
       {"zvkplugin_3.1.4.2.so"},
       {"zvkplugin_3.1.4.10.so"},
       kInstalled,
       "",
       {"zvkplugin_3.1.4.10.so"}},
      {"the same version again",
       {"zvkplugin_3.1.4.1.so"},
       {"zvkplugin_3.1.4.1.so"},
       kInstalled,
       "",
       {"zvkplugin_3.1.4.1.so"}},
      {"the same version written otherwise",
       {"ZVKPLUGIN_3.1.4.1.so"},
       {"zvkplugin_3.01.4.1.so"},
       kInstalled,
       "",
       {"zvkplugin_3.01.4.1.so"}},
      {"other kinds are not compared",
       {"rzvkplugin_9.0.0.0.so", "gzvkplugin_9.0.0.0.so", "zvkplugin_1.0.0.0.so"},
       {"zvkplugin_2.0.0.0.so"},
       kInstalled,
       "",
       {"rzvkplugin_9.0.0.0.so", "gzvkplugin_9.0.0.0.so", "zvkplugin_2.0.0.0.so"}},
      {"an older copy deeper in the package is no main plug-in",
       {"zvkplugin_3.0.0.0.so"},
       {"old/zvkplugin_1.0.0.0.so"},
       kInstalled,
       "",
       {"zvkplugin_3.0.0.0.so", "old"}},
      {"two versions of one kind",
       {},
       {"zvkplugin_3.0.0.0.so", "ZVKPLUGIN_3.0.0.1.so"},
       InstallStatus::kFailed,
       "the package holds more than one zvkplugin_ main plug-in",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    fs::create_directories(target_);
    for (const std::string& name : c.before) placeInTarget(name, "old");
    // Taken before the install, so a refusal can be shown to leave the same names behind.
    const std::set<std::string> before = targetNames();
    std::vector<PackageEntry> entries;
    for (const std::string& name : c.package) entries.push_back({PackageEntry::kFile, name, "new"});
    writePackage(package_, entries);
    std::string error;
    EXPECT_EQ(c.status, installPackage(package_, target_, &error)) << error;
    if (c.status == kInstalled) {
      EXPECT_EQ(c.after, targetNames());
      for (const std::string& name : c.package) {
        EXPECT_EQ("new", readFile(fs::path(target_) / name)) << name;
      }
    } else {
      // The whole reason must match, not just a part of it.
      EXPECT_EQ(c.reason, error);
      EXPECT_EQ(before, targetNames());
      for (const std::string& name : c.before) {
        EXPECT_EQ("old", readFile(fs::path(target_) / name)) << name;
      }
    }
  }
}

// The updater comes with the user's install or the system package: a package
// that would replace it, anywhere, in any case, as any kind of entry, is refused.
TEST_F(PackageInstallerTest, RefusesPackagesCarryingTheUpdatersOwnFiles) {
  // Each package carries an updater file in a different way: plain, in mixed case beside a valid
  // main plug-in, nested in a folder, as a link, or as a folder.
  const std::vector<PackageEntry> refused[] = {
      {{PackageEntry::kFile, "zvk-installer", "x"}},
      {{PackageEntry::kFile, "libzvkinstallplugin.so", "x"}},
      {{PackageEntry::kFile, "zvkplugin_9.0.0.0.so", "x"},
       {PackageEntry::kFile, "ZVK-Installer", "x"}},
      {{PackageEntry::kFile, "bin/zvk-installer", "x"}},
      {{PackageEntry::kLink, "LibZvkInstallPlugin.so", "zvkplugin_9.0.0.0.so"}},
      {{PackageEntry::kFolder, "zvk-installer/", ""}},
  };
  for (const std::vector<PackageEntry>& entries : refused) {
    SCOPED_TRACE(entries.back().name);
    fs::remove_all(target_);
    // The updater's own copy holds "ours", so each refusal can be seen to leave it unchanged.
    placeInTarget("zvk-installer", "ours");
    placeInTarget("zvkplugin_3.1.4.1.so", "old");
    writePackage(package_, entries);
    std::string error;
    EXPECT_EQ(InstallStatus::kCarriesUpdaterFile, installPackage(package_, target_, &error));
    EXPECT_EQ(0u, error.find("Package refused: it carries the updater's own file ")) << error;
    EXPECT_EQ((std::set<std::string>{"zvk-installer", "zvkplugin_3.1.4.1.so"}), targetNames());
    EXPECT_EQ("ours", readFile(fs::path(target_) / "zvk-installer"));
  }
  // Names that only start like them are ordinary files.
  writePackage(package_, {{PackageEntry::kFile, "zvk-installer.txt", "x"},
                          {PackageEntry::kFile, "libzvkinstallplugin.so.notes", "x"}});
  std::string error;
  EXPECT_EQ(InstallStatus::kInstalled, installPackage(package_, target_, &error)) << error;
}

// Another install holding the target past the bound fails this one without
// touching anything; once it ends, the install goes ahead.
TEST_F(PackageInstallerTest, WaitsForAnotherInstallOnlyUpToTheBound) {
  placeInTarget("zvkplugin_2.0.0.0.so", "old");
  writePackage(package_, {{PackageEntry::kFile, "zvkplugin_3.0.0.0.so", "new"}});
  const int other = open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_LE(0, other);
  // The test takes the exclusive flock on the target folder itself, standing in for another
  // install that holds it.
  ASSERT_EQ(0, flock(other, LOCK_EX));
  InstallOptions options;
  // 50 ms keeps the busy case short; the lock stays held for the whole first call.
  options.lockWait = std::chrono::milliseconds(50);
  std::string error;
  EXPECT_EQ(InstallStatus::kTargetBusy, installPackage(package_, target_, &error, options));
  EXPECT_EQ("another install into " + target_ + " did not end in time", error);
  EXPECT_EQ(std::set<std::string>{"zvkplugin_2.0.0.0.so"}, targetNames());

  // Closing the descriptor drops the flock, so the same call with the same options now succeeds
  // and replaces version 2.0.0.0.
  close(other);
  EXPECT_EQ(InstallStatus::kInstalled, installPackage(package_, target_, &error, options)) << error;
  EXPECT_EQ(std::set<std::string>{"zvkplugin_3.0.0.0.so"}, targetNames());
}

// A staging folder left by a killed installer goes with the next install; a
// folder of put-aside entries stays, as it may hold the only copy.
TEST_F(PackageInstallerTest, RemovesStagingLeftByAKilledInstaller) {
  placeInTarget(".zvk-staging-AbC123/zvkplugin_1.0.0.0.so", "half");
  placeInTarget(".zvk-replaced-AbC123/zvkplugin_0.9.0.0.so", "kept");
  writePackage(package_, {{PackageEntry::kFile, "zvkplugin_3.0.0.0.so", "new"}});
  std::string error;
  EXPECT_EQ(InstallStatus::kInstalled, installPackage(package_, target_, &error)) << error;
  // Both folders share the same suffix, yet only the staging folder is removed.
  EXPECT_EQ((std::set<std::string>{".zvk-replaced-AbC123", "zvkplugin_3.0.0.0.so"}), targetNames());
}

// Keeps a folder where it is, also for root: with the immutable attribute
// where the file system has one, else (for others than root) by taking away
// the write permission that a folder needs to move to another parent.
class ImmovableFolder {
 public:
  // On Linux it first tries to set the immutable flag through the folder's descriptor. Only when
  // that fails, and only for a user other than root, it falls back to removing write permission.
  // Otherwise held() stays false.
  explicit ImmovableFolder(const fs::path& folder) : folder_(folder.string()) {
#if defined(__linux__)
    fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0 && setImmutable(true)) {
      how_ = kImmutable;
      return;
    }
#endif
    // Root bypasses permission checks, so this fallback is tried only for other users. The
    // destructor restores 0755.
    if (geteuid() != 0 && chmod(folder_.c_str(), 0555) == 0) how_ = kReadOnly;
  }
  ~ImmovableFolder() {
#if defined(__linux__)
    // The flag is cleared before the descriptor closes; an immutable folder would stop the fixture
    // from removing the root.
    if (how_ == kImmutable) setImmutable(false);
    if (fd_ >= 0) close(fd_);
#endif
    if (how_ == kReadOnly) chmod(folder_.c_str(), 0755);
  }
  bool held() const { return how_ != kNotHeld; }

 private:
#if defined(__linux__)
  // Reads the current attribute flags and changes only the immutable bit, so other attributes keep
  // their values. It returns false where the file system has no such flags or the process may not
  // change them.
  bool setImmutable(bool on) {
    int flags = 0;
    if (ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  int fd_ = -1;
#endif
  // Records which hold was taken, so the destructor undoes only that one.
  enum { kNotHeld, kImmutable, kReadOnly } how_ = kNotHeld;
  std::string folder_;
};

// The move fails halfway: the new entries are in, an entry of the same name
// and one other version are set aside, then another version cannot move.
// Everything goes back; no new version and nothing hidden is left.
TEST_F(PackageInstallerTest, AMoveThatFailsHalfwayPutsEverythingBack) {
  placeInTarget("keep.so", "old");
  placeInTarget("zvkplugin_1.0.0.1.so", "v1");
  placeInTarget("zvkplugin_2.91.0.7/Info.txt", "v2");
  const std::set<std::string> before = targetNames();
  ImmovableFolder stuck(fs::path(target_) / "zvkplugin_2.91.0.7");
  // Without either hold, nothing stops the installer from moving the folder, so the halfway
  // failure this test needs cannot be produced.
  if (!stuck.held()) {
    GTEST_SKIP() << "SKIPPED: this machine lets no folder be made immovable here "
                    "(no immutable attribute on this file system, and root ignores permissions)";
  }
  writePackage(package_, {{PackageEntry::kFile, "keep.so", "new"},
                          {PackageEntry::kFile, "zvkplugin_3.1.4.1.so", "v3"}});
  std::string error;
  EXPECT_EQ(InstallStatus::kFailed, installPackage(package_, target_, &error));
  // The message starts with the stuck folder's path; the system's reason after the colon is not
  // checked.
  EXPECT_EQ(0u, error.find("cannot remove the other version " + target_ + "/zvkplugin_2.91.0.7: "))
      << error;
  EXPECT_EQ(before, targetNames());
  EXPECT_EQ("old", readFile(fs::path(target_) / "keep.so"));
  EXPECT_EQ("v1", readFile(fs::path(target_) / "zvkplugin_1.0.0.1.so"));
  EXPECT_EQ("v2", readFile(fs::path(target_) / "zvkplugin_2.91.0.7/Info.txt"));
}

// A file system that stops taking renames after a number of them (full,
// turned read-only, or pulled away mid-install).
int renamesLeft = 0;
// Lets renamesLeft renames through to std::rename and then fails every later call with EROFS. Each
// call spends one rename, whether it succeeds or not.
int renameUntilRefused(const char* from, const char* to) {
  if (renamesLeft-- > 0) return std::rename(from, to);
  errno = EROFS;
  return -1;
}

// Moves: keep.so aside, the new keep.so in, then the new main plug-in in.
TEST_F(PackageInstallerTest, MovesThatTheFileSystemRefuses) {
  InstallOptions options;
  // The installer calls this in place of std::rename, so the test decides which move is refused.
  options.rename = renameUntilRefused;
  const std::string refusal = std::strerror(EROFS);
  writePackage(package_, {{PackageEntry::kFile, "keep.so", "new"},
                          {PackageEntry::kFile, "zvkplugin_3.1.4.1.so", "v3"}});
  std::string error;

  // The very first move: the old entry cannot be set aside, nothing changed.
  placeInTarget("keep.so", "old");
  // With zero renames allowed, setting the old keep.so aside is refused at once.
  renamesLeft = 0;
  EXPECT_EQ(InstallStatus::kFailed, installPackage(package_, target_, &error, options));
  EXPECT_EQ("cannot replace " + target_ + "/keep.so: " + refusal, error);
  EXPECT_EQ(std::set<std::string>{"keep.so"}, targetNames());
  EXPECT_EQ("old", readFile(fs::path(target_) / "keep.so"));

  // The third move fails and so does every move back: what was set aside is
  // kept, never deleted, in the folder the reason names.
  renamesLeft = 2;
  // With two renames allowed, the main plug-in's move is the one refused. No rename works after
  // it, so the new keep.so stays in place and the old one stays set aside.
  EXPECT_EQ(InstallStatus::kFailed, installPackage(package_, target_, &error, options));
  const std::string head = "cannot install " + target_ + "/zvkplugin_3.1.4.1.so: " + refusal +
                           "; not everything could be put back, the rest is in ";
  ASSERT_EQ(0u, error.find(head)) << error;
  // The folder holding the set-aside entries is whatever path the message names after the fixed
  // head.
  const fs::path kept = error.substr(head.size());
  EXPECT_EQ(fs::path(target_), kept.parent_path());
  EXPECT_EQ("old", readFile(kept / "keep.so"));
  // Only keep.so and that folder remain: the main plug-in never arrived, and no staging folder is
  // left.
  EXPECT_EQ((std::set<std::string>{"keep.so", kept.filename().string()}), targetNames());
  EXPECT_EQ("new", readFile(fs::path(target_) / "keep.so"));
}

// Each refused package leaves the target exactly as it was.
TEST_F(PackageInstallerTest, RefusesPackagesThatCouldLeaveTheTarget) {
  struct Case {
    const char* what;
    std::vector<PackageEntry> entries;
    const char* reason;
  };
  // Each reason is matched as a substring of the error. "write through a link" would put x into d
  // by way of l; "bad file after good ones" shows that a valid earlier entry is not installed
  // either.
  const std::vector<Case> cases = {
      {"absolute path", {{PackageEntry::kFile, "/tmp/zvk-evil", "x"}}, "absolute path"},
      {"dot-dot", {{PackageEntry::kFile, "../evil", "x"}}, "leaves the target"},
      {"inner dot-dot", {{PackageEntry::kFile, "a/../../evil", "x"}}, "leaves the target"},
      {"absolute link", {{PackageEntry::kLink, "l", "/etc"}}, "link leaves the target"},
      {"link without a target", {{PackageEntry::kLink, "l", ""}}, "link without a target: l"},
      {"nameless entry", {{PackageEntry::kFile, "", "x"}}, "an entry has no name"},
      {"upward link", {{PackageEntry::kLink, "l", "a/../.."}}, "link leaves the target"},
      {"write through a link",
       {{PackageEntry::kFolder, "d", ""},
        {PackageEntry::kLink, "l", "d"},
        {PackageEntry::kFile, "l/x", "x"}},
       "non-folder"},
      {"hard link",
       {{PackageEntry::kFile, "a", "x"}, {PackageEntry::kHardLink, "b", "a"}},
       "hard links"},
      {"special file", {{PackageEntry::kFifo, "pipe", ""}}, "special files"},
      {"same file twice",
       {{PackageEntry::kFile, "a", "1"}, {PackageEntry::kFile, "a", "2"}},
       "cannot write"},
      {"empty package", {}, "holds no files"},
      {"bad file after good ones",
       {{PackageEntry::kFile, "keep.so", "new"}, {PackageEntry::kFile, "/abs", "x"}},
       "absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    placeInTarget("keep.so", "kept");
    writePackage(package_, c.entries);
    std::string error;
    EXPECT_EQ(InstallStatus::kFailed, installPackage(package_, target_, &error));
    EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    EXPECT_EQ(std::set<std::string>{"keep.so"}, targetNames());
    EXPECT_EQ("kept", readFile(fs::path(target_) / "keep.so"));
  }
  // The absolute entry would have landed in /tmp and the dot-dot entry beside the target folder;
  // neither file exists.
  EXPECT_FALSE(fs::exists("/tmp/zvk-evil"));
  EXPECT_FALSE(fs::exists(root_ / "home/.mozilla/evil"));
}

// A damaged package on which the archive reader fails without giving any
// error text (found by fuzzing).
const char kDamagedWithoutReason[] =
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xd3\xbb\x0d\x84\x40\x0c\x04\x50\x97\x72\x25"
    "\xac\x91\x81\x7a\xb6\x85\xfb\xf4\xcf\x8a\x90\x1c\xa4\xd3\xbe\x97\x8c\xe4\x64\x9c\x4c\x8f"
    "\xfb\xb5\x61\xab\x3a\x73\xb8\xe6\x90\x91\xb5\x2e\xb5\xef\x2d\xce\xfb\x96\x95\xf1\x6a\x0f"
    "\xfc\x16\xbf\xcf\xb7\xbf\x47\x65\xcc\x29\x83\x99\x75\xfb\x9f\x7a\xff\x8b\x09\x00\x00\x00"
    "\x00\x00\x00\x00\x83\x00\xfc\xb5\x03\xd7\x21\xa9\xe5\x00\x28\x00\x00";

TEST_F(PackageInstallerTest, DamagedOrMissingPackagesInstallNothing) {
  // A package of 51 files is built once here; the cases below copy it cut short.
  std::vector<PackageEntry> big = {
      {PackageEntry::kFile, "zvkplugin_1.so", std::string(300000, 'z')}};
  for (int i = 0; i < 50; ++i)
    big.push_back({PackageEntry::kFile, "f" + std::to_string(i), std::to_string(rand())});
  writePackage(package_, big);
  const std::string whole = readFile(package_);

  struct Case {
    const char* what;
    std::string bytes;  // empty: no package file at all
  };
  const Case cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"cut near the end", whole.substr(0, whole.size() - 40)},
      {"not an archive", "this is not a package\n"},
      {"no reason from the reader",
       std::string(kDamagedWithoutReason, sizeof(kDamagedWithoutReason) - 1)},
      {"missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    placeInTarget("keep.so", "kept");
    // The previous case's package is removed first; for "missing" nothing is written, so no
    // package file exists.
    fs::remove(package_);
    if (!c.bytes.empty()) std::ofstream(package_) << c.bytes;
    std::string error;
    EXPECT_EQ(InstallStatus::kFailed, installPackage(package_, target_, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::set<std::string>{"keep.so"}, targetNames());
  }
}

// Content past 2 GiB lands where it belongs, also where off_t defaults to
// 32 bits (it used to wrap around there). The hole costs no disk space.
TEST_F(PackageInstallerTest, InstallsContentLyingPastTwoGibibytes) {
  // 2500 MiB is 2,621,440,000 bytes, more than the 2,147,483,647 that a signed 32-bit offset can
  // hold.
  const long long at = 2500LL * 1024 * 1024;
  PackageEntry sparse = {PackageEntry::kFile, "big.so", "tail"};
  sparse.contentAt = at;
  writePackage(package_, {sparse});

  std::string error;
  ASSERT_EQ(InstallStatus::kInstalled, installPackage(package_, target_, &error)) << error;
  const fs::path file = fs::path(target_) / "big.so";
  // The file's size is the hole plus the 4 content bytes.
  EXPECT_EQ(static_cast<boost::uintmax_t>(at + 4), fs::file_size(file));
  std::ifstream in(file.string(), std::ios::binary);
  in.seekg(std::streamoff(at));
  // Five zeroed bytes, so reading four leaves a terminating zero for the string comparison.
  char tail[5] = {};
  in.read(tail, 4);
  EXPECT_EQ(std::string("tail"), tail);
}

// Quotes the program path and sends its standard error to a file in scratch; callers quote their
// own arguments. The std::system result is decoded with the wait macros, and a tool that did not
// exit normally gives -1.
int runTool(const std::string& arguments, std::string* error_output, const fs::path& scratch) {
  const std::string stderr_file = (scratch / "stderr").string();
  const int status = std::system(
      (std::string("'") + ZVK_INSTALLER_PROGRAM + "' " + arguments + " 2>'" + stderr_file + "'")
          .c_str());
  *error_output = readFile(stderr_file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PackageInstallerTest, CommandLineExitStatus) {
  writePackage(package_, {{PackageEntry::kFile, "zvkplugin_3.0.0.1.so", "x"}});
  const std::string pkg = "'" + package_ + "'", target = "'" + target_ + "'";
  std::string error_output;
  EXPECT_EQ(0, runTool("-pkg " + pkg + " -target " + target, &error_output, root_));
  EXPECT_EQ("", error_output);
  // The same arguments in the other order succeed again, as does reinstalling the same version.
  EXPECT_EQ(0, runTool("-target " + target + " -pkg " + pkg, &error_output, root_));

  EXPECT_EQ(2, runTool("-pkg " + pkg, &error_output, root_));
  EXPECT_EQ("usage: zvk-installer -pkg PACKAGE -target FOLDER\n", error_output);
  // An unknown option such as -dest is a usage error as well.
  EXPECT_EQ(2, runTool("-pkg " + pkg + " -dest " + target, &error_output, root_));

  // A package file that does not exist gives status 1.
  EXPECT_EQ(1, runTool("-pkg '" + (root_ / "none.tgz").string() + "' -target " + target,
                       &error_output, root_));
  EXPECT_EQ(0u, error_output.find("zvk-installer: cannot read package ")) << error_output;

  writePackage(package_, {{PackageEntry::kFile, "zvkplugin_2.0.0.1.so", "x"}});
  EXPECT_EQ(3, runTool("-pkg " + pkg + " -target " + target, &error_output, root_));
  EXPECT_EQ("zvk-installer: Package refused: 2.0.0.1 is older than the installed 3.0.0.1\n",
            error_output);
  writePackage(package_, {{PackageEntry::kFile, "zvk-installer", "x"}});
  // A package carrying the updater's own file gives status 4, and the message names that file.
  EXPECT_EQ(4, runTool("-pkg " + pkg + " -target " + target, &error_output, root_));
  EXPECT_EQ("zvk-installer: Package refused: it carries the updater's own file zvk-installer\n",
            error_output);
}

}  // namespace
}  // namespace installer
}  // namespace zvk
