#include "common/OsServices_linux.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/common/os_test_support.h"

namespace zvk {
namespace {

using testing::TempFolder;

// Sets an environment variable (or removes it, for null) for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

std::string passwordDatabaseHome() {
  struct passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(LinuxOsServicesTest, FoldersFollowTheEnvironment) {
  LinuxOsServices services;
  const std::string database_home = passwordDatabaseHome();
  struct Case {
    const char* home;
    const char* data;
    std::string expected_home;
    std::string expected_data;
  };
  const Case cases[] = {
      {"/home/ann", nullptr, "/home/ann", "/home/ann/.local/share"},
      {"/home/ann/", "/srv/data/", "/home/ann", "/srv/data"},
      {"/home/ann", "relative/data", "/home/ann", "/home/ann/.local/share"},
      {"/home/ann", "", "/home/ann", "/home/ann/.local/share"},
      {nullptr, nullptr, database_home, database_home + "/.local/share"},
      {"", "/x", database_home, "/x"},
  };
  for (const Case& c : cases) {
    ScopedEnv home("HOME", c.home);
    ScopedEnv data("XDG_DATA_HOME", c.data);
    EXPECT_EQ(c.expected_home, services.homeFolder()) << (c.home ? c.home : "(unset)");
    EXPECT_EQ(c.expected_data, services.applicationDataFolder()) << (c.data ? c.data : "(unset)");
  }
}

TEST(LinuxOsServicesTest, ReadsOnlyTheFirstLineUpToTheLimit) {
  LinuxOsServices services;
  struct Case {
    const char* command;
    size_t max_chars;
    const char* expected;
  };
  const Case cases[] = {
      {"printf 'one\\ntwo\\n'", 49, "one\n"},
      {"printf 'abcdef\\n'", 3, "abc"},
      {"printf 'abc\\n'", 3, "abc"},  // the line end does not fit
      {"true", 49, ""},
      {"exit 3", 49, ""},
  };
  for (const Case& c : cases) {
    std::string line = "stale";
    EXPECT_TRUE(services.readFirstOutputLine(c.command, c.max_chars, &line)) << c.command;
    EXPECT_EQ(c.expected, line) << c.command;
  }
}

// The installer is looked up on PATH here (the test binary has none beside it).
class PackageInstallerTest : public ::testing::Test {
 protected:
  PackageInstallerTest() : path_("PATH", bin_.path().c_str()) {}

  void installTool(const std::string& script) {
    const std::string file = bin_.path() + "/zvk-installer";
    std::ofstream(file) << "#!/bin/sh\n" << script;
    boost::filesystem::permissions(file, boost::filesystem::owner_all);
  }

  TempFolder bin_;
  ScopedEnv path_;
  LinuxOsServices services_;
};

TEST_F(PackageInstallerTest, PassesArgumentsWithoutAShellAndReturnsTheStatus) {
  const std::string record = bin_.path() + "/args";
  installTool("for a in \"$@\"; do echo \"[$a]\"; done > '" + record + "'\nexit 3\n");
  const int status = services_.runPackageInstaller("/tmp/a b/$(pkg).tgz", "/home/x/\"t\"");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  std::ifstream in(record);
  std::stringstream seen;
  seen << in.rdbuf();
  EXPECT_EQ("[-pkg]\n[/tmp/a b/$(pkg).tgz]\n[-target]\n[/home/x/\"t\"]\n", seen.str());
}

TEST_F(PackageInstallerTest, SuccessIsStatusZero) {
  installTool("exit 0\n");
  EXPECT_EQ(0, services_.runPackageInstaller("p", "t"));
}

TEST_F(PackageInstallerTest, MissingToolIsReportedLikeAShellWould) {
  const int status = services_.runPackageInstaller("p", "t");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(127, WEXITSTATUS(status));
}

}  // namespace
}  // namespace zvk
