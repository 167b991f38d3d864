#ifndef TESTS_COMMON_OS_TEST_SUPPORT_H_
#define TESTS_COMMON_OS_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/OsServices_linux.h"
#include "talk/base/logging.h"
#include "tests/talk_base/log_test_support.h"

namespace zvk {
namespace testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag = "zvk-test");
  ~TempFolder();
  const std::string& path() const { return path_; }
  // Creates an empty file (and its parent folders) below the folder.
  void touch(const std::string& relative) const;

 private:
  std::string path_;
};

// Keeps what is logged at info level and above.
class LogCapture {
 public:
  LogCapture() : record_(std::make_shared<talk_base::testing::MemoryStreamRecord>()) {
    talk_base::LogMessage::SetStreamSink(new talk_base::testing::MemoryStream(record_),
                                         talk_base::LS_INFO);
  }
  ~LogCapture() { talk_base::LogMessage::SetStreamSink(nullptr, talk_base::LS_NONE); }
  std::string text() { return record_->text(); }

 private:
  std::shared_ptr<talk_base::testing::MemoryStreamRecord> record_;
};

// The real Linux services with home and data folders of the test's choice,
// and the system log kept in memory. Installs itself for the test's lifetime.
class SandboxOsServices : public LinuxOsServices {
 public:
  SandboxOsServices(std::string home, std::string data);
  ~SandboxOsServices() override;

  std::string homeFolder() override { return home_; }
  std::string applicationDataFolder() override { return data_; }
  void systemLog(const std::string& text) override { system_log.push_back(text); }

  std::vector<std::string> system_log;

 private:
  std::string home_;
  std::string data_;
};

}  // namespace testing
}  // namespace zvk

#endif  // TESTS_COMMON_OS_TEST_SUPPORT_H_
