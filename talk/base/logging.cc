#include "talk/base/logging.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <utility>
#include <vector>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "talk/base/stream.h"

namespace talk_base {
namespace {

typedef std::pair<StreamInterface*, int> StreamAndSeverity;

// Process-wide state. The plain values are written only by configuration,
// which runs before other threads log; the sink list is guarded by the lock.
// Read by every thread that logs, set on the thread that applies settings.
std::atomic<int> g_debug_level{LS_NONE};
std::atomic<bool> g_timestamps{true};
std::atomic<bool> g_thread_ids{false};
bool g_logging_configured = false;

// Neither the list nor its lock is ever destroyed: a thread may still log
// while the process's static objects are being torn down.
std::vector<StreamAndSeverity>& g_streams = *new std::vector<StreamAndSeverity>;

boost::recursive_mutex& SinksLock() {
  static boost::recursive_mutex* lock = new boost::recursive_mutex;
  return *lock;
}

const char* SeverityName(int severity) {
  static const char* const kNames[] = {"SENSITIVE", "VERBOSE", "INFO", "WARNING", "ERROR"};
  if (severity >= LS_SENSITIVE && severity <= LS_ERROR) return kNames[severity];
  return "<unknown>";
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  const char* last = slash > backslash ? slash : backslash;
  return last ? last + 1 : path;
}

unsigned long CurrentThreadId() { return static_cast<unsigned long>(syscall(SYS_gettid)); }

void WriteTimestamp(std::ostream& out) {
  timeval now;
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  tm local;
  localtime_r(&seconds, &local);
  char text[80];
  strftime(text, sizeof(text), "%a %b %d %H:%M:%S %Y", &local);
  out << "[" << text << ":" << std::setw(3) << std::setfill('0') << (now.tv_usec / 1000)
      << std::setfill(' ') << "] ";
}

std::string ErrnoContext(int err) {
  std::ostringstream text;
  text << "[0x" << std::setfill('0') << std::hex << std::setw(8) << static_cast<uint32_t>(err)
       << "]";
  char buffer[256];
  buffer[0] = '\0';
  // The GNU strerror_r may return a static string instead of filling the buffer.
  const char* description = strerror_r(err, buffer, sizeof(buffer));
  if (description && *description) text << " " << description;
  return text.str();
}

int LowestSinkLevel() {
  int level = LS_NONE;
  for (const StreamAndSeverity& sink : g_streams) level = std::min(level, sink.second);
  return level;
}

}  // namespace

std::atomic<int> LogMessage::min_sev_{LS_NONE};

LogMessage::LogMessage(const char* file, int line, int severity, LogErrorContext err_ctx, int err)
    : severity_(severity) {
  if (g_timestamps) WriteTimestamp(print_stream_);
  if (g_thread_ids) print_stream_ << "[" << std::hex << CurrentThreadId() << std::dec << "] ";
  print_stream_ << SeverityName(severity_) << "(" << BaseName(file) << ":" << line << "): ";
  if (err_ctx == ERRCTX_ERRNO) extra_ = ErrnoContext(err);
}

LogMessage::~LogMessage() {
  if (!extra_.empty()) print_stream_ << " : " << extra_;
  print_stream_ << std::endl;
  const std::string line = print_stream_.str();

  if (severity_ >= g_debug_level) {
    std::cerr << line;
    std::cerr.flush();
  }

  boost::lock_guard<boost::recursive_mutex> lock(SinksLock());
  for (const StreamAndSeverity& sink : g_streams) {
    if (severity_ >= sink.second) sink.first->WriteAll(line.data(), line.size(), nullptr, nullptr);
  }
}

void LogMessage::ApplySettings(const char* settings, const char* file_name) {
  int current_level = LS_VERBOSE;
  int debug_level = g_debug_level;
  int file_level;
  {
    boost::lock_guard<boost::recursive_mutex> lock(SinksLock());
    file_level = LowestSinkLevel();
  }

  std::istringstream tokens(settings ? settings : "");
  std::string token;
  while (std::getline(tokens, token, ' ')) {
    if (token.empty()) continue;
    if (token == "tstamp")
      g_timestamps = true;
    else if (token == "thread")
      g_thread_ids = true;
    else if (token == "sensitive")
      current_level = LS_SENSITIVE;
    else if (token == "verbose")
      current_level = LS_VERBOSE;
    else if (token == "info")
      current_level = LS_INFO;
    else if (token == "warning")
      current_level = LS_WARNING;
    else if (token == "error")
      current_level = LS_ERROR;
    else if (token == "none")
      current_level = LS_NONE;
    else if (token == "file")
      file_level = current_level;
    else if (token == "debug")
      debug_level = current_level;
  }

  StreamInterface* stream = nullptr;
  if (file_level != LS_NONE) stream = CreateLogFileStream(file_name);

  g_debug_level = debug_level;
  SetStreamSink(stream, file_level);
}

void LogMessage::SetStreamSink(StreamInterface* stream, int level) {
  std::vector<StreamAndSeverity> old_sinks;
  {
    boost::lock_guard<boost::recursive_mutex> lock(SinksLock());
    old_sinks.swap(g_streams);
    if (stream) g_streams.push_back(StreamAndSeverity(stream, level));
    min_sev_ = std::min(g_debug_level.load(), LowestSinkLevel());
  }
  // Destroyed outside the sinks lock: a sink may stop a thread of its own,
  // which could be waiting for that lock to log. No thread can reach the old
  // sinks any more once they are off the list.
  for (const StreamAndSeverity& sink : old_sinks) delete sink.first;
}

void LogMessage::FlushStreamSinks() {
  for (const StreamAndSeverity& sink : g_streams) sink.first->Flush();
}

bool LogMessage::LoggingConfigured() { return g_logging_configured; }

void LogMessage::SetLoggingConfigured(bool configured) { g_logging_configured = configured; }

}  // namespace talk_base
