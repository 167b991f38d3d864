/*
 * Exercises the logging in talk/base/logging.h through a fixture that turns thread ids on and
 * removes every sink and all debug output. Tests then install a MemoryStream sink whose writes
 * land in a shared record, which stays readable after the logging code deletes the stream. Each
 * line is checked by stripping the timestamp and thread-id prefix with StripPrefix and comparing
 * what is left, so the format cases do not depend on the clock. Other tests cover the severity
 * gate that skips formatting, sink replacement and flushing, concurrent writers, and how settings
 * strings set the minimum severity, the file sink and the debug output.
 */
#include "talk/base/logging.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/talk_base/log_test_support.h"

namespace talk_base {
namespace {

using testing::MemoryStream;
using testing::MemoryStreamRecord;

// Read while the test binary loads, before any test configures logging.
const int kMinSeverityAtLoad = LogMessage::MinSeverity();
// Both values are captured during static initialisation, so the first test sees the state before
// any fixture's SetUp has applied settings.
const bool kConfiguredAtLoad = LogMessage::LoggingConfigured();

// Formats the kernel thread id in lower-case hex with no prefix, the form StripPrefix compares
// against; for id 4660 it returns "1234".
std::string ThreadIdHex() {
  std::ostringstream id;
  id << std::hex << syscall(SYS_gettid);
  return id.str();
}

// Every line starts with the timestamp (on by default) and, since the fixture
// turns them on, the thread id. Returns the line without them, or "" when the
// prefix does not have the expected form.
std::string StripPrefix(const std::string& line) {
  // Static, so the pattern is compiled once. Group 1 captures the thread id; the timestamp is
  // weekday, month, day, time of day and year, then a colon and three-digit milliseconds.
  static const std::regex prefix(
      R"(^\[[A-Z][a-z]{2} [A-Z][a-z]{2} \d{2} \d{2}:\d{2}:\d{2} \d{4}:\d{3}\] \[([0-9a-f]+)\] )");
  std::smatch match;
  if (!std::regex_search(line, match, prefix)) return "";
  // A line logged from another thread, or with a differently formatted id, yields "" and fails the
  // comparison instead of passing with its prefix stripped.
  if (match[1] != ThreadIdHex()) return "";
  // The suffix is everything after the match: severity, file, line and text, with the newline.
  return match.suffix();
}

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Applied before every test so whatever an earlier test left is reset; the "thread" word adds
    // the id that StripPrefix requires.
    LogMessage::ApplySettings("thread none debug", "");  // no sinks, no debug output
    // A fresh record per test, shared with each MemoryStream, so writes and the destroyed flag can
    // be read after the logging code deletes the stream.
    record_ = std::make_shared<MemoryStreamRecord>();
  }
  // A null sink destroys the installed stream and, as SetStreamSinkDestroysEarlierSinks shows,
  // drops the minimum severity back to LS_NONE, so no sink leaks into the next test.
  void TearDown() override { LogMessage::SetStreamSink(nullptr, LS_NONE); }

  // The default capacity, the largest size_t, never fills; a smaller one lets the stream accept
  // only that many bytes, which AStreamThatBlocksLosesTheRestOfTheLine relies on.
  void InstallSink(int level, size_t capacity = static_cast<size_t>(-1)) {
    // The logging code takes the raw pointer and later destroys it; the record outlives it through
    // the shared pointer.
    LogMessage::SetStreamSink(new MemoryStream(record_, capacity), level);
  }

  std::shared_ptr<MemoryStreamRecord> record_;
};

TEST(LoggingAtLoadTest, NothingPassesUntilConfigured) {
  // A minimum of LS_NONE means every statement is gated off until settings or a sink are applied.
  EXPECT_EQ(LS_NONE, kMinSeverityAtLoad);
  EXPECT_FALSE(kConfiguredAtLoad);
}

TEST_F(LoggingTest, LineFormatWithoutErrorContext) {
  InstallSink(LS_SENSITIVE);
  // The file name is cut after the last slash or backslash, whichever comes last, so
  // "a\\b/mixed.cc" and "a/b\\mixed.cc" both give mixed.cc; a trailing slash leaves an empty name,
  // and 7, matching no severity, prints <unknown>.
  struct Case {
    const char* file;
    int severity;
    const char* expected;
  } cases[] = {
      {"src/a/b/zvkhelpers.cc", LS_ERROR, "ERROR(zvkhelpers.cc:42): text\n"},
      {"plain.cc", LS_WARNING, "WARNING(plain.cc:42): text\n"},
      {"dir\\win\\file.cc", LS_INFO, "INFO(file.cc:42): text\n"},
      {"a\\b/mixed.cc", LS_VERBOSE, "VERBOSE(mixed.cc:42): text\n"},
      {"a/b\\mixed.cc", LS_SENSITIVE, "SENSITIVE(mixed.cc:42): text\n"},
      {"trailing/", LS_ERROR, "ERROR(:42): text\n"},
      {"x.cc", 7, "<unknown>(x.cc:42): text\n"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so writes[0] is this case's line; the count is checked only after the
    // temporary LogMessage is gone.
    record_->writes.clear();
    { LogMessage(c.file, 42, c.severity).stream() << "text"; }
    // Exactly one write per statement: the whole line, newline included, reaches the sink in a
    // single call.
    ASSERT_EQ(1u, record_->writes.size()) << c.file;
    EXPECT_EQ(c.expected, StripPrefix(record_->writes[0])) << record_->writes[0];
  }
}

TEST_F(LoggingTest, ErrnoContextFollowsTheText) {
  InstallSink(LS_SENSITIVE);
  struct Case {
    int code;
    std::string digits;
  } cases[] = {{9, "00000009"}, {2, "00000002"}, {-1, "ffffffff"}, {0x1234abcd, "1234abcd"}};
  for (const Case& c : cases) {
    record_->writes.clear();
    {
      LogMessage("physicalsocketserver.cc", 7, LS_WARNING, ERRCTX_ERRNO, c.code).stream()
          << "Error in read()";
    }
    ASSERT_EQ(1u, record_->writes.size());
    char buffer[256];
    // Assigning the result to a string relies on the GNU form of strerror_r, which returns a
    // pointer to the message, not necessarily into buffer.
    std::string description = strerror_r(c.code, buffer, sizeof(buffer));
    EXPECT_EQ("WARNING(physicalsocketserver.cc:7): Error in read() : [0x" + c.digits + "] " +
                  description + "\n",
              StripPrefix(record_->writes[0]));
  }
}

TEST_F(LoggingTest, ErrnoMacroUsesTheCurrentErrno) {
  InstallSink(LS_INFO);
  // ENOENT is 2 on Linux, hence the expected [0x00000002]; the macro takes errno as it is when the
  // statement runs.
  errno = ENOENT;
  LOG_ERRNO(LS_ERROR) << "open failed";
  // A search rather than an exact match, because the text after the code is the system's
  // description.
  EXPECT_NE(std::string::npos, record_->text().find("open failed : [0x00000002] "));
}

TEST_F(LoggingTest, TimestampIsTheLocalTimeOfTheStatement) {
  InstallSink(LS_INFO);
  // Reading the clock before and after lets a second boundary pass during the statement; each
  // second in between is tried against the prefix.
  time_t before = time(nullptr);
  LOG(LS_INFO) << "now";
  time_t after = time(nullptr);
  std::string line = record_->text();
  bool matched = false;
  for (time_t t = before; t <= after && !matched; ++t) {
    tm local;
    localtime_r(&t, &local);
    char text[80];
    // Formats the prefix's fields up to the colon that comes before the milliseconds.
    strftime(text, sizeof(text), "[%a %b %d %H:%M:%S %Y:", &local);
    matched = line.compare(0, strlen(text), text) == 0;
  }
  EXPECT_TRUE(matched) << line;
  // Searching from index 24 skips the time-of-day colons at 14 and 17 and finds the colon after
  // the four-digit year at 25; four characters on, at 29, past three digits, must come the bracket
  // and space.
  EXPECT_EQ("] ", line.substr(line.find(':', 24) + 4, 2)) << "milliseconds take three digits";
}

// Counts how often it is formatted into a stream.
struct FormatCounter {
  // Points at the caller's counter, which each formatting increments.
  int* count;
};
// The count grows only when this operator runs, so a gated statement that never evaluates its
// stream arguments leaves it untouched.
std::ostream& operator<<(std::ostream& out, const FormatCounter& counter) {
  ++*counter.count;
  return out << "counted";
}

TEST_F(LoggingTest, SinkLevelFiltersAndGateSkipsFormatting) {
  InstallSink(LS_WARNING);
  // Installing the sink sets the minimum to the sink's level, so the gate rejects LS_INFO and
  // LS_VERBOSE.
  EXPECT_EQ(LS_WARNING, LogMessage::MinSeverity());
  int formatted = 0;
  LOG(LS_INFO) << FormatCounter{&formatted};
  LOG(LS_VERBOSE) << FormatCounter{&formatted};
  // Zero proves the gated statements never formatted their arguments, not merely discarded the
  // result.
  EXPECT_EQ(0, formatted);
  EXPECT_TRUE(record_->writes.empty());

  LOG(LS_WARNING) << FormatCounter{&formatted};
  LOG(LS_ERROR) << FormatCounter{&formatted};
  EXPECT_EQ(2, formatted);
  EXPECT_EQ(2u, record_->writes.size());
}

// A log statement as the body of an if must leave the if's else to the if,
// whether the statement passes the gate or not.
TEST_F(LoggingTest, AnElseAfterALogStatementBelongsToTheIf) {
  InstallSink(LS_WARNING);
  // Both the gated and the passing path are tried; a macro expanding to a bare if would attach the
  // else to its own if.
  for (bool condition : {true, false}) {
    int elseRuns = 0;
    if (condition)
      LOG(LS_INFO) << "below the minimum";
    else
      ++elseRuns;
    if (condition)
      LOG_ERRNO(LS_ERROR) << "above the minimum";
    else
      ++elseRuns;
    // With the condition false each else runs once; with it true neither may run.
    EXPECT_EQ(condition ? 0 : 2, elseRuns) << "condition " << condition;
  }
  // Only the LS_ERROR statement of the true round passes the LS_WARNING sink.
  EXPECT_EQ(1u, record_->writes.size());
}

TEST_F(LoggingTest, AStreamThatBlocksLosesTheRestOfTheLine) {
  InstallSink(LS_INFO, 10);
  // Ten bytes is less than the prefix alone, so this line fills the stream, the rest of it is
  // lost, and the next line adds nothing.
  LOG(LS_ERROR) << "a line far longer than ten bytes";
  LOG(LS_ERROR) << "the next line";
  EXPECT_EQ(10u, record_->text().size());
}

TEST_F(LoggingTest, SetStreamSinkDestroysEarlierSinks) {
  InstallSink(LS_INFO);
  auto second = std::make_shared<MemoryStreamRecord>();
  LogMessage::SetStreamSink(new MemoryStream(second), LS_ERROR);
  // Installing a second sink destroys the first MemoryStream, which marks its record; the minimum
  // then follows the new sink's level.
  EXPECT_TRUE(record_->destroyed);
  EXPECT_EQ(LS_ERROR, LogMessage::MinSeverity());
  // A null sink leaves LS_NONE whatever level is passed, since nothing remains to receive output.
  LogMessage::SetStreamSink(nullptr, LS_INFO);
  EXPECT_TRUE(second->destroyed);
  EXPECT_EQ(LS_NONE, LogMessage::MinSeverity());
}

TEST_F(LoggingTest, FlushReachesEverySink) {
  InstallSink(LS_INFO);
  // Each installed stream is flushed once per call.
  LogMessage::FlushStreamSinks();
  EXPECT_EQ(1, record_->flushes);
}

TEST_F(LoggingTest, LinesFromManyThreadsArriveWhole) {
  InstallSink(LS_INFO);
  const int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Four threads log at the same time; each of the 800 lines must reach the sink as one write
      // matching the full pattern, so no two lines interleave.
      for (int i = 0; i < kLines; ++i) LOG(LS_INFO) << "thread " << t << " line " << i;
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(static_cast<size_t>(kThreads * kLines), record_->writes.size());
  // A single \d for the thread number is enough because t stays below 10.
  std::regex whole(R"(^\[.*\] \[[0-9a-f]+\] INFO\(logging_test\.cc:\d+\): thread \d line \d+\n$)");
  for (const std::string& write : record_->writes)
    ASSERT_TRUE(std::regex_match(write, whole)) << write;
}

// Only the product's own set-up marks logging configured (so that it runs
// once): applying settings neither sets the mark nor clears it.
TEST_F(LoggingTest, ApplyingSettingsLeavesTheConfiguredMarkAlone) {
  for (bool configured : {false, true}) {
    // Both starting values are tried, so an ApplySettings that set or cleared the mark would fail
    // one of the rounds.
    LogMessage::SetLoggingConfigured(configured);
    LogMessage::ApplySettings("info debug", "");
    EXPECT_EQ(configured, LogMessage::LoggingConfigured());
  }
  // Reset so later tests do not see the mark left set.
  LogMessage::SetLoggingConfigured(false);
}

// Settings strings and what they leave behind. "file" opens a real file.
TEST_F(LoggingTest, SettingsStrings) {
  // As the cases show, a level word applies to the output word after it and the minimum is the
  // lowest level any output takes; with INFO ignored, "file" has no level before it and gets
  // LS_VERBOSE.
  struct Case {
    const char* settings;
    int min_severity;
    bool info_to_file;
    bool info_to_debug;
  } cases[] = {
      {"info file none debug thread", LS_INFO, true, false},
      {"info  file   none debug", LS_INFO, true, false},
      {" INFO file none debug", LS_VERBOSE, true, false},  // upper case is ignored: verbose stays
      {"warning debug", LS_WARNING, false, false},
      {"info debug", LS_INFO, false, true},
      {"error file verbose debug", LS_VERBOSE, false, true},
      {"none file none debug", LS_NONE, false, false},
  };
  char path[] = "/tmp/zvk-logging-test-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const Case& c : cases) {
    // Truncated each round so the search below finds only this case's line.
    std::ofstream(path, std::ios::trunc).close();
    // Resets to no sink and no debug output, so no case inherits the previous one's outputs.
    LogMessage::ApplySettings("none debug", "");
    LogMessage::ApplySettings(c.settings, path);
    EXPECT_EQ(c.min_severity, LogMessage::MinSeverity()) << c.settings;

    ::testing::internal::CaptureStderr();
    LOG(LS_INFO) << "to the debug output?";
    std::string debug_output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.info_to_debug, !debug_output.empty()) << c.settings;

    // Must come before the read so the file holds everything written to it.
    LogMessage::SetStreamSink(nullptr, LS_NONE);  // closes the file
    std::ifstream file(path);
    std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bool info_in_file = contents.find("to the debug output?") != std::string::npos;
    EXPECT_EQ(c.info_to_file, info_in_file) << c.settings;
  }
  unlink(path);
}

TEST_F(LoggingTest, ProductSettingsLeaveVerboseOutOfTheFile) {
  char path[] = "/tmp/zvk-logging-test-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  LogMessage::ApplySettings("info file none debug thread", path);
  // LS_VERBOSE is below the file's info level, so only the info line may reach the file.
  LOG(LS_VERBOSE) << "verbose line";
  LOG(LS_INFO) << "info line";
  LogMessage::SetStreamSink(nullptr, LS_NONE);
  std::ifstream file(path);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(file, line)) lines.push_back(line + "\n");
  ASSERT_EQ(1u, lines.size());
  // __LINE__ - 7 is the line of LOG(LS_INFO), seven lines up; moving either line breaks the
  // expectation.
  EXPECT_EQ("INFO(logging_test.cc:" + std::to_string(__LINE__ - 7) + "): info line\n",
            StripPrefix(lines[0]));
  unlink(path);
}

TEST_F(LoggingTest, AFileThatCannotBeOpenedInstallsNoSink) {
  InstallSink(LS_INFO);
  // The folder does not exist, so opening fails; the earlier sink is still destroyed, no sink
  // replaces it, and the minimum falls to LS_NONE.
  LogMessage::ApplySettings("info file", "/nonexistent-folder/zvk.log");
  EXPECT_TRUE(record_->destroyed);
  EXPECT_EQ(LS_NONE, LogMessage::MinSeverity());
}

}  // namespace
}  // namespace talk_base
