// The log settings text: any words in any order configure the sinks without
// failing, the minimum severity stays a severity, and statements at every
// severity then reach the file sink (when the settings ask for one) safely.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "talk/base/logging.h"

namespace {

const std::string& logFile() {
  static const std::string path =
      "/tmp/zvk-logsettings-fuzzer-" + std::to_string(getpid()) + ".log";
  return path;
}

void logAtEverySeverity() {
  LOG(LS_SENSITIVE) << "sensitive line";
  LOG(LS_VERBOSE) << "verbose line";
  LOG(LS_INFO) << "info line";
  LOG(LS_WARNING) << "warning line";
  LOG(LS_ERROR) << "error line";
  LOG_ERRNO(LS_ERROR) << "error line with errno";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool fileOpens = input.ConsumeBool();
  const std::string settings = input.ConsumeRemainingBytesAsString();
  const char* fileName = fileOpens ? logFile().c_str() : "/nonexistent-folder/zvk.log";

  talk_base::LogMessage::ApplySettings(settings.c_str(), fileName);
  const int least = talk_base::LogMessage::MinSeverity();
  if (least < talk_base::LS_SENSITIVE || least > talk_base::LS_NONE) std::abort();
  // Debug output goes to standard error, which would bury the fuzzer's own.
  if (settings.find("debug") == std::string::npos) logAtEverySeverity();

  // Back to no sinks and no debug output, so every input starts alike.
  talk_base::LogMessage::ApplySettings("none debug", "");
  if (talk_base::LogMessage::MinSeverity() != talk_base::LS_NONE) std::abort();
  unlink(logFile().c_str());
  return 0;
}
