/*
 * Checks the product log set-up against a fake OS services object that roots the home and
 * application-data folders in a temporary folder and records system-log texts instead of writing
 * them. SetUp installs the fake and clears the logging-configured flag. TearDown stops logging,
 * clears the flag again and removes the fake, so no test sees another's logger or services. The
 * tests cover the one log file per process and its line format, and lines logged just before the
 * process exits. They also cover the week-long pruning and file naming of PrepareLogFilePath,
 * removal of the old one-word brand folder, and a logs path that is a plain file.
 */
#include "common/productlogging.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "common/OsServices.h"
#include "talk/base/logging.h"
#include "tests/talk_base/temp_folder.h"

namespace talk_base {
namespace {

namespace fs = boost::filesystem;
using testing::ReadWholeFile;
using testing::TempFolder;

// Folders inside a temporary folder, and a system log that is only recorded.
class FakeOsServices : public zvk::OsServices {
 public:
  explicit FakeOsServices(const std::string& root) : root_(root) {}
  std::string homeFolder() override { return root_ + "/home"; }
  std::string applicationDataFolder() override { return root_ + "/appdata"; }
  // Keeps every text in call order, so a test can compare the whole list, as the failed set-up
  // test does with its single note.
  void systemLog(const std::string& text) override { notes.push_back(text); }
  // None of these tests runs an installer; the fixed 1 is never read here.
  int runPackageInstaller(const std::string&, const std::string&) override { return 1; }

  std::vector<std::string> notes;

 private:
  std::string root_;
};

// Seven days in seconds, 7*24*60*60 = 604800; the pruning test sets file times around now - kWeek.
const std::time_t kWeek = 7 * 24 * 60 * 60;

class ProductLoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty path the fake folders would be "/home" and "/appdata" at the filesystem root,
    // so the test stops before using them.
    ASSERT_FALSE(folder_.path().empty());
    zvk::setOsServices(&os_);
    // Each test starts unconfigured, as a fresh process would, so InitProductLogging does its full
    // set-up.
    LogMessage::SetLoggingConfigured(false);
  }
  void TearDown() override {
    // Logging is stopped before the services pointer is cleared, so the logger is down before the
    // fake it was set up with is unregistered.
    StopProductLogging();
    LogMessage::SetLoggingConfigured(false);
    zvk::setOsServices(nullptr);
  }

  // Lists every entry of the logs folder, files and folders alike, in directory order; boost
  // throws if the folder does not exist.
  std::vector<fs::path> LogFiles() {
    std::vector<fs::path> files;
    for (fs::directory_iterator it(logs_), end; it != end; ++it) files.push_back(it->path());
    return files;
  }
  // Creates or truncates an empty file, then sets the modification time that the pruning compares.
  void MakeFile(const fs::path& path, std::time_t last_write) {
    std::ofstream(path.string()).close();
    fs::last_write_time(path, last_write);
  }

  TempFolder folder_;
  // Members initialize in declaration order, so folder_ already exists and its path is valid when
  // os_, product_ and logs_ are built from it.
  FakeOsServices os_{folder_.path()};
  // The product folder name with a blank; the one-word spelling is the old brand folder tested
  // below.
  const fs::path product_ = folder_.path() + "/appdata/Fenno Lark";
  const fs::path logs_ = product_ / "zvkinstallplugin" / "logs";
};

TEST_F(ProductLoggingTest, OneLogFilePerProcessWithItsLinesInTheLogFormat) {
  // The seconds in the file's name must lie between this reading and the one after the first call.
  const std::time_t before = std::time(nullptr);
  InitProductLogging();
  const std::time_t after = std::time(nullptr);
  InitProductLogging();  // a second plug-in object: no second file
  ASSERT_TRUE(LogMessage::LoggingConfigured());
  // With INFO as the floor, the VERBOSE line below is dropped and never reaches the file.
  EXPECT_EQ(LS_INFO, LogMessage::MinSeverity());

  LOG(LS_VERBOSE) << "not in the file";
  LOG(LS_INFO) << "Master plugin version is " << 42 << " ";
  // The line number of the LOG statement just above, which the file's INFO(...) tag must carry.
  const int line = __LINE__ - 1;
  StopProductLogging();  // drains the ring into the file

  const std::vector<fs::path> files = LogFiles();
  ASSERT_EQ(1u, files.size());
  std::smatch name;
  const std::string file_name = files[0].filename().string();
  // Group 1 is the start time in seconds and group 2 the process id; the whole name must match,
  // including the .log.dec ending.
  ASSERT_TRUE(
      std::regex_match(file_name, name, std::regex(R"(zvkinstallplugin\.(\d+)_(\d+)\.log\.dec)")))
      << file_name;
  EXPECT_GE(std::stol(name[1]), before);
  EXPECT_LE(std::stol(name[1]), after);
  EXPECT_EQ(std::to_string(getpid()), name[2].str());

  // One whole line: a bracketed date with milliseconds, a bracketed hex number, the severity with
  // this file and line, then the text. The trailing blank streamed after 42 comes before the
  // newline. regex_match needs the whole file to fit, so a second line would fail.
  const std::regex format(R"(\[[A-Z][a-z]{2} [A-Z][a-z]{2} \d{2} \d{2}:\d{2}:\d{2} \d{4}:\d{3}\] )"
                          R"(\[[0-9a-f]+\] INFO\(productlogging_test\.cc:(\d+)\): )"
                          R"(Master plugin version is 42 \n)");
  const std::string contents = ReadWholeFile(files[0].string());
  std::smatch match;
  ASSERT_TRUE(std::regex_match(contents, match, format)) << contents;
  EXPECT_EQ(std::to_string(line), match[1].str());
  // A working set-up leaves no system-log note.
  EXPECT_TRUE(os_.notes.empty());
}

// The log file's thread holds lines for a while; a process that ends must
// not lose them (the library stays loaded, so no unload stops the thread).
TEST_F(ProductLoggingTest, LinesLoggedJustBeforeTheProcessExitsReachTheFile) {
  // Enough lines that some are likely still held by the log file's thread when exit is called.
  const int kLines = 500;
  // A death test runs the block in a child process that must exit with code 0; the child writes
  // into the same temporary folder.
  EXPECT_EXIT(
      {
        InitProductLogging();
        for (int i = 0; i < kLines; ++i) LOG(LS_INFO) << "line " << i << " of the last moments";
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // This process never started logging, so the only file is the child's.
  const std::vector<fs::path> files = LogFiles();
  ASSERT_EQ(1u, files.size());
  const std::string contents = ReadWholeFile(files[0].string());
  EXPECT_NE(std::string::npos, contents.find("line " + std::to_string(kLines - 1) + " of"))
      << contents.size() << " bytes written";
}

// Week-old files go, oldest first; a file exactly a week old, newer files and
// folders stay. The logging start time is read inside the call, so a round in
// which the clock's second changed is repeated.
TEST_F(ProductLoggingTest, PrunesFilesOlderThanAWeek) {
  // Up to five rounds; each rebuilds the logs folder from scratch with ages measured from its own
  // now.
  for (int attempt = 0; attempt < 5; ++attempt) {
    fs::remove_all(logs_);
    fs::create_directories(logs_ / "old-subfolder");
    const std::time_t now = std::time(nullptr);
    // A folder ten weeks old, to show that only files are pruned.
    fs::last_write_time(logs_ / "old-subfolder", now - 10 * kWeek);
    MakeFile(logs_ / "exactly-a-week.log.dec", now - kWeek);
    // One second past the week, so the cut-off is strictly older than kWeek.
    MakeFile(logs_ / "a-second-older.log.dec", now - kWeek - 1);
    MakeFile(logs_ / "ancient.txt", now - 30 * kWeek);
    MakeFile(logs_ / "fresh.log.dec", now - 60);

    const std::string path = PrepareLogFilePath("zvkinstallplugin", "log");
    // A changed second would shift both the expected name and the one-second boundary, so the
    // round is redone.
    if (std::time(nullptr) != now) continue;

    // Expected: logs/zvkinstallplugin.<now>_<pid>.log, built from the prefix and extension passed
    // in.
    EXPECT_EQ(logs_.string() + "/zvkinstallplugin." + std::to_string(now) + "_" +
                  std::to_string(getpid()) + ".log",
              path);
    EXPECT_TRUE(fs::exists(logs_ / "exactly-a-week.log.dec"));
    EXPECT_TRUE(fs::exists(logs_ / "fresh.log.dec"));
    EXPECT_TRUE(fs::is_directory(logs_ / "old-subfolder"));
    EXPECT_FALSE(fs::exists(logs_ / "a-second-older.log.dec"));
    EXPECT_FALSE(fs::exists(logs_ / "ancient.txt"));
    EXPECT_FALSE(fs::exists(path)) << "the new file is only named, not made";
    return;
  }
  // Reached only if all five rounds straddled a second.
  FAIL() << "the clock's second changed in every attempt";
}

TEST_F(ProductLoggingTest, TheOldOneWordFolderIsRemovedOnlyWhenItIsAFolder) {
  // The old brand name without the blank, under the same application-data folder.
  const fs::path brand = folder_.path() + "/appdata/FennoLark";
  fs::create_directories(brand / "inner");
  std::ofstream((brand / "inner" / "file").string()).close();
  // A folder is removed together with the folder and file inside it.
  PrepareLogFilePath("zvkinstallplugin", "log");
  EXPECT_FALSE(fs::exists(brand));

  // The same path as a plain file this time, which the call must leave alone.
  std::ofstream(brand.string()).close();
  PrepareLogFilePath("zvkinstallplugin", "log");
  EXPECT_TRUE(fs::is_regular_file(brand));
}

TEST_F(ProductLoggingTest, ALogsPathThatIsAPlainFileFailsThePreparation) {
  fs::create_directories(logs_.parent_path());
  // A plain file where the logs folder belongs, so the folder cannot be made.
  std::ofstream(logs_.string()).close();
  EXPECT_THROW(PrepareLogFilePath("zvkinstallplugin", "log"), fs::filesystem_error);
}

// The plug-in must start even when its log cannot be set up; the next plug-in
// object tries again.
TEST_F(ProductLoggingTest, AFailedSetUpRunsWithoutALogFileAndIsRetried) {
  fs::create_directories(logs_.parent_path());
  std::ofstream(logs_.string()).close();

  // The set-up failure must not escape InitProductLogging.
  EXPECT_NO_THROW(InitProductLogging());
  EXPECT_FALSE(LogMessage::LoggingConfigured());
  // With no file, the severity floor is LS_NONE, so nothing is logged.
  EXPECT_EQ(LS_NONE, LogMessage::MinSeverity());
  // Exactly one system-log note records the failure.
  EXPECT_EQ(std::vector<std::string>({"Fenno Lark Error in creating log file"}), os_.notes);

  // With the blocking file gone, the next call makes the folder and its one log file.
  fs::remove(logs_);
  InitProductLogging();
  EXPECT_TRUE(LogMessage::LoggingConfigured());
  EXPECT_EQ(1u, LogFiles().size());
}

}  // namespace
}  // namespace talk_base
