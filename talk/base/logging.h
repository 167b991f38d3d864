#ifndef TALK_BASE_LOGGING_H_
#define TALK_BASE_LOGGING_H_

// Log statements. Use the macros:
//   LOG(LS_INFO) << "Command is " << command;
//   LOG_ERRNO(LS_WARNING) << "Error in read()";   // appends errno's text
// A statement below LogMessage::MinSeverity() formats nothing: the macro is a
// condition around a temporary LogMessage whose destructor delivers the line.

#include <atomic>
#include <sstream>
#include <string>

namespace talk_base {

class StreamInterface;

enum LoggingSeverity {
  LS_SENSITIVE = 0,
  LS_VERBOSE = 1,
  LS_INFO = 2,
  LS_WARNING = 3,
  LS_ERROR = 4,
  LS_NONE = 5,
};

enum LogErrorContext { ERRCTX_NONE = 0, ERRCTX_ERRNO = 1 };

// Opens the product's log-file writer on `file_name` for the "file" keyword of
// the settings; null when the file cannot be opened or made unbuffered.
StreamInterface* CreateLogFileStream(const char* file_name);

class LogMessage {
 public:
  LogMessage(const char* file, int line, int severity, LogErrorContext err_ctx = ERRCTX_NONE,
             int err = 0);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return print_stream_; }

  static int MinSeverity() { return min_sev_; }
  static void ApplySettings(const char* settings, const char* file_name);
  // Destroys every sink and installs `stream` (owned from now on) when given.
  static void SetStreamSink(StreamInterface* stream, int level);
  // Takes no lock, so a fatal-signal handler may call it.
  static void FlushStreamSinks();
  static bool LoggingConfigured();
  static void SetLoggingConfigured(bool configured);

 private:
  std::ostringstream print_stream_;
  int severity_;
  std::string extra_;

  // Checked by every LOG statement on any thread, without the sinks lock.
  static std::atomic<int> min_sev_;
};

// Gives the streamed log statement the type void, so that it can be one arm
// of the conditional in the macros below ("&" binds more loosely than "<<").
class LogMessageVoidify {
 public:
  void operator&(std::ostream&) {}
};

}  // namespace talk_base

#define LOG_SEVERITY_PASSES(sev) (::talk_base::LogMessage::MinSeverity() <= (sev))

// The gate is a conditional expression rather than an if statement, so that
// "if (a) LOG(LS_INFO) << x; else b();" keeps its else. Below the minimum
// severity nothing on the right is evaluated.
#define LOG_V(sev)                                               \
  !LOG_SEVERITY_PASSES(sev) ? (void)0                            \
                            : ::talk_base::LogMessageVoidify() & \
                                  ::talk_base::LogMessage(__FILE__, __LINE__, sev).stream()

#define LOG(sev) LOG_V(::talk_base::sev)

#define LOG_ERRNO_EX(sev, err)                                                                     \
  !LOG_SEVERITY_PASSES(::talk_base::sev)                                                           \
      ? (void)0                                                                                    \
      : ::talk_base::LogMessageVoidify() & ::talk_base::LogMessage(__FILE__, __LINE__,             \
                                                                   ::talk_base::sev,               \
                                                                   ::talk_base::ERRCTX_ERRNO, err) \
                                               .stream()

#define LOG_ERRNO(sev) LOG_ERRNO_EX(sev, errno)

#endif  // TALK_BASE_LOGGING_H_
