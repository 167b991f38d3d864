#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>

#include "common/OsServices_linux.h"
#include "common/zvkhelpers.h"
#include "talk/base/logging.h"
#include "talk/base/stream.h"
#include "tests/common/os_test_support.h"

namespace zvk {
namespace {

// In the crashing child, both the system log and the product log go to one
// pipe, each write tagged, so the parent sees what was written and in which order.
void writeTagged(int fd, char tag, const std::string& text) {
  std::string record = std::string(1, tag) + "|" + text;
  if (record.back() != '\n') record += '\n';
  ssize_t ignored = write(fd, record.data(), record.size());
  (void)ignored;
}

class PipeSystemLog : public LinuxOsServices {
 public:
  explicit PipeSystemLog(int fd) : fd_(fd) {}
  void systemLog(const std::string& text) override { writeTagged(fd_, 'S', text); }

 private:
  int fd_;
};

class PipeLogStream : public talk_base::StreamInterface {
 public:
  explicit PipeLogStream(int fd) : fd_(fd) {}
  talk_base::StreamResult Read(void*, size_t, size_t*, int*) override { return talk_base::SR_EOS; }
  talk_base::StreamResult Write(const void* data, size_t len, size_t* written, int*) override {
    writeTagged(fd_, 'L', std::string(static_cast<const char*>(data), len));
    if (written) *written = len;
    return talk_base::SR_SUCCESS;
  }
  bool Flush() override {
    writeTagged(fd_, 'F', "flush");
    return true;
  }

 private:
  int fd_;
};

[[noreturn]] void crashChild(int fd, int signal_number) {
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  setOsServices(new PipeSystemLog(fd));
  talk_base::LogMessage::SetStreamSink(new PipeLogStream(fd), talk_base::LS_INFO);
  installSignalHandlers();
  raise(signal_number);
  _exit(0);  // reached only if the handler returned
}

struct CrashOutcome {
  int status = 0;
  std::vector<std::string> records;
};

CrashOutcome crashWith(int signal_number) {
  int fds[2];
  EXPECT_EQ(0, pipe(fds));
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    crashChild(fds[1], signal_number);
  }
  close(fds[1]);
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) all.append(buffer, n);
  close(fds[0]);
  CrashOutcome outcome;
  waitpid(child, &outcome.status, 0);
  boost::algorithm::split(outcome.records, all, [](char c) { return c == '\n'; });
  if (!outcome.records.empty() && outcome.records.back().empty()) outcome.records.pop_back();
  return outcome;
}

size_t indexOf(const std::vector<std::string>& records, const std::string& prefix, size_t from) {
  for (size_t i = from; i < records.size(); ++i) {
    if (boost::algorithm::starts_with(records[i], prefix)) return i;
  }
  return records.size();
}

TEST(CrashNoteTest, NotesTheSignalAndStackThenDiesOfTheSameSignal) {
  const int signals[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS};
  for (int signal_number : signals) {
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    CrashOutcome outcome = crashWith(signal_number);
    ASSERT_TRUE(WIFSIGNALED(outcome.status));
    EXPECT_EQ(signal_number, WTERMSIG(outcome.status));

    const std::vector<std::string>& r = outcome.records;
    ASSERT_FALSE(r.empty());
    EXPECT_EQ("S|Fennolark Error: signal " + std::to_string(signal_number), r[0]);
    ASSERT_GE(r.size(), 3u);
    EXPECT_TRUE(boost::algorithm::starts_with(r[1], "L|")) << r[1];
    EXPECT_TRUE(boost::algorithm::ends_with(r[1], "Error: signal " + std::to_string(signal_number)))
        << r[1];
    EXPECT_EQ("F|flush", r[2]);

    // Then each frame: its system-log line, then the same text in the product log.
    size_t frames = 0;
    for (size_t i = 3; i + 1 < r.size(); i += 2, ++frames) {
      ASSERT_TRUE(boost::algorithm::starts_with(r[i], "S|")) << r[i];
      const std::string frame = r[i].substr(2);
      EXPECT_FALSE(frame.empty());
      EXPECT_TRUE(boost::algorithm::ends_with(r[i + 1], frame)) << r[i + 1];
    }
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, 10u);
    EXPECT_EQ(r.size(), indexOf(r, "S|Fennolark Error: signal ", 1)) << "one note only";
    EXPECT_EQ("F|flush", r.back()) << "flushed again before the signal is delivered";
  }
}

// With the real log file writer, whose flush only asks its thread to write: the
// lines about the crash still reach the file before the process dies.
TEST(CrashNoteTest, ProductLogFileHoldsTheCrashLines) {
  const std::string log_file = testing::TempFolder("zvk-crash").path() + ".log";
  pid_t child = fork();
  if (child == 0) {
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    setOsServices(new PipeSystemLog(-1));
    talk_base::LogMessage::ApplySettings("info file", log_file.c_str());
    installSignalHandlers();
    raise(SIGSEGV);
    // The handler sends the signal again to the whole process, where the log
    // file's thread may be the one to take it: wait for the end it brings
    // rather than race it to an exit of our own.
    sleep(30);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SIGSEGV, WTERMSIG(status));

  std::ifstream in(log_file);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(log_file.c_str());
  EXPECT_NE(std::string::npos, text.str().find("Error: signal 11\n")) << text.str();
  EXPECT_NE(std::string::npos, text.str().find("ERROR(crashnote.cc:")) << text.str();
}

}  // namespace
}  // namespace zvk
