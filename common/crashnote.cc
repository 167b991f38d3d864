// The crash note: on a fatal signal, the signal number and a short stack go to
// the system log (and the product log), then the signal is delivered again
// with its default action so the process ends as it would have.
//
// The handler keeps to fixed buffers for its own texts and warms up backtrace()
// at installation (its first call loads the unwinder, which allocates). The
// product log line, the sink flush and the symbolised frame lines still
// allocate, as they must to say anything useful; the system-log note is written
// first so that it survives even if a later step cannot complete.
//
// A flush of the product log only asks the logger thread to write out its
// ring, so before the signal is delivered again the handler flushes once more
// and gives that thread a short while: otherwise the lines that explain the
// crash die with the process.
#include <execinfo.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/OsServices.h"
#include "common/zvkhelpers.h"
#include "talk/base/logging.h"

namespace zvk {
namespace {

const int kFatalSignals[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS};
const int kMaxFrames = 10;
const long kLogDrainGraceNs = 200L * 1000 * 1000;

extern "C" void handleFatalSignal(int signal_number) { onFatalSignal(signal_number); }

}  // namespace

void installSignalHandlers() {
  void* warm_up[1];
  backtrace(warm_up, 1);
  for (int signal_number : kFatalSignals) signal(signal_number, handleFatalSignal);
}

void onFatalSignal(int signal_number) {
  void* frames[kMaxFrames];
  const int frame_count = backtrace(frames, kMaxFrames);

  char note[64];
  snprintf(note, sizeof(note), "Fennolark Error: signal %d\n", signal_number);
  osServices().systemLog(note);
  LOG(LS_ERROR) << "Error: signal " << signal_number;
  talk_base::LogMessage::FlushStreamSinks();

  char** lines = backtrace_symbols(frames, frame_count);
  if (lines) {
    for (int i = 0; i < frame_count; ++i) {
      char line[512];
      snprintf(line, sizeof(line), "%s\n", lines[i]);
      osServices().systemLog(line);
      LOG(LS_ERROR) << lines[i];
    }
    free(lines);
  }

  talk_base::LogMessage::FlushStreamSinks();
  struct timespec grace = {0, kLogDrainGraceNs};
  nanosleep(&grace, nullptr);

  signal(signal_number, SIG_DFL);
  kill(getpid(), signal_number);
}

}  // namespace zvk
