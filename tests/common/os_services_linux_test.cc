/*
 * Tests LinuxOsServices against the real environment and real child processes. ScopedEnv swaps
 * HOME, XDG_DATA_HOME or PATH for one scope and puts back the earlier value or absence, so cases
 * in a loop do not leak into each other. PackageInstallerTest writes a shell script named
 * zvk-installer into a temporary folder, makes the services look there through ServicesBeside, and
 * collects the product log with LogCapture; each test then checks the arguments the tool sees, the
 * status returned, that PATH is not searched, and how the tool's standard error reaches the log.
 */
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

using testing::LogCapture;
using testing::TempFolder;

// Sets an environment variable (or removes it, for null) for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv, since the pointer getenv returned need
  // not stay valid once the variable changes.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was absent is unset again rather than left set to an empty value.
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

// The expected home when HOME is unset or empty: the password database entry for the real user id,
// or empty if there is none.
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
  // Per these cases a trailing slash is dropped from both folders, an unset, empty or relative
  // XDG_DATA_HOME falls back to HOME/.local/share, and an unset or empty HOME falls back to the
  // password database.
  const Case cases[] = {
      {"/home/ann", nullptr, "/home/ann", "/home/ann/.local/share"},
      {"/home/ann/", "/srv/data/", "/home/ann", "/srv/data"},
      {"/home/ann", "relative/data", "/home/ann", "/home/ann/.local/share"},
      {"/home/ann", "", "/home/ann", "/home/ann/.local/share"},
      {nullptr, nullptr, database_home, database_home + "/.local/share"},
      {"", "/x", database_home, "/x"},
  };
  for (const Case& c : cases) {
    // Both guards live for one iteration only, so each case starts from the test's own
    // environment.
    ScopedEnv home("HOME", c.home);
    ScopedEnv data("XDG_DATA_HOME", c.data);
    EXPECT_EQ(c.expected_home, services.homeFolder()) << (c.home ? c.home : "(unset)");
    EXPECT_EQ(c.expected_data, services.applicationDataFolder()) << (c.data ? c.data : "(unset)");
  }
}

// The services with the plug-in library's folder of the test's choice.
class ServicesBeside : public LinuxOsServices {
 public:
  explicit ServicesBeside(std::string folder) : folder_(std::move(folder)) {}

 protected:
  std::string installerFolder() override { return folder_; }

 private:
  std::string folder_;
};

// zvk-installer stand-ins are shell scripts in `beside_`, the library's folder.
class PackageInstallerTest : public ::testing::Test {
 protected:
  // beside_ is declared before services_, so members are built in that order and the folder exists
  // when services_ takes its path.
  PackageInstallerTest() : services_(beside_.path()) {}

  static void installTool(const std::string& folder, const std::string& script) {
    const std::string file = folder + "/zvk-installer";
    std::ofstream(file) << "#!/bin/sh\n" << script;
    // owner_all gives read, write and execute to the owner; without execute the script could not
    // be run.
    boost::filesystem::permissions(file, boost::filesystem::owner_all);
  }
  void installTool(const std::string& script) { installTool(beside_.path(), script); }

  TempFolder beside_;
  ServicesBeside services_;
  LogCapture log_;
};

TEST_F(PackageInstallerTest, PassesArgumentsWithoutAShellAndReturnsTheStatus) {
  const std::string record = beside_.path() + "/args";
  // Each argument is written in brackets on its own line, so a blank, quote or $( ) split or
  // expanded by a shell would show up as extra or changed lines.
  installTool("for a in \"$@\"; do echo \"[$a]\"; done > '" + record + "'\nexit 3\n");
  const int status = services_.runPackageInstaller("/tmp/a b/$(pkg).tgz", "/home/x/\"t\"");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  std::ifstream in(record);
  std::stringstream seen;
  seen << in.rdbuf();
  // Four arguments in order: -pkg, the package path, -target, the target, each unchanged.
  EXPECT_EQ("[-pkg]\n[/tmp/a b/$(pkg).tgz]\n[-target]\n[/home/x/\"t\"]\n", seen.str());
}

TEST_F(PackageInstallerTest, SuccessIsStatusZero) {
  installTool("exit 0\n");
  EXPECT_EQ(0, services_.runPackageInstaller("p", "t"));
}

// One earlier on PATH is never taken: anyone who can write to a folder
// there could have planted it.
TEST_F(PackageInstallerTest, OnlyTheToolBesideTheLibraryRuns) {
  TempFolder planted;
  const std::string ran = planted.path() + "/ran";
  installTool(planted.path(), "touch '" + ran + "'\nexit 0\n");
  // The planted folder comes first on PATH; the status 127 and the missing ran file expected below
  // show the tool there was not run.
  ScopedEnv path("PATH", (planted.path() + ":" + getenv("PATH")).c_str());
  const int status = services_.runPackageInstaller("p", "t");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(127, WEXITSTATUS(status));
  EXPECT_FALSE(boost::filesystem::exists(ran));
  // The log names the exact path that was looked for.
  EXPECT_NE(std::string::npos,
            log_.text().find("No package installer beside the plug-in library: looked for " +
                             beside_.path() + "/zvk-installer\n"))
      << log_.text();
}

// Its reason for a failure is the product log's line on why; a flood on its
// standard error neither blocks it nor floods the log.
TEST_F(PackageInstallerTest, TheToolsReasonGoesToTheLog) {
  installTool(
      "echo 'zvk-installer: Package refused: 2.95.0.1 is older than the installed "
      "3.1.4.1' >&2\nexit 3\n");
  int status = services_.runPackageInstaller("p", "t");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  EXPECT_NE(std::string::npos,
            log_.text().find("zvk-installer: Package refused: 2.95.0.1 is older than the "
                             "installed 3.1.4.1\n"))
      << log_.text();

  // A package's entry name in the reason cannot forge a line of its own.
  installTool(
      "printf 'zvk-installer: absolute path in package: /x\\nForged line\\n' >&2\nexit 1\n");
  services_.runPackageInstaller("p", "t");
  // The newline inside the tool's message becomes a question mark, so the text after it stays on
  // the tool's line instead of starting one of its own.
  EXPECT_NE(std::string::npos,
            log_.text().find("zvk-installer: absolute path in package: /x?Forged line\n"))
      << log_.text();

  const size_t logged = log_.text().size();
  installTool("head -c 1000000 /dev/zero | tr '\\0' x >&2\nexit 1\n");
  status = services_.runPackageInstaller("p", "t");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  // The tool writes a million bytes to standard error, yet the run ends with its status 1 and the
  // log grows by less than 8192 bytes.
  EXPECT_GT(logged + 8192u, log_.text().size());
}

}  // namespace
}  // namespace zvk
