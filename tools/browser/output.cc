/*
 * Writes the tool's output one line at a time to standard output or standard error. A process-wide
 * flag, set by setTimestamps, decides whether each line gets a clock prefix.
 */
#include "tools/browser/output.h"

#include <stdio.h>
#include <time.h>

namespace zvk {
namespace browser {

namespace {
bool g_timestamps = false;

QString timestampPrefix() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds and nanoseconds are joined into milliseconds with three decimals, so 12 s and
  // 345678000 ns print as "[12345.678] ".
  const double ms = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return QStringLiteral("[%1] ").arg(ms, 0, 'f', 3);
}
}  // namespace

void setTimestamps(bool on) { g_timestamps = on; }

void printLine(Channel channel, const QString& line) {
  FILE* stream = channel == Channel::kOut ? stdout : stderr;
  // The prefix, line and newline are built into one buffer and written with a single fwrite.
  const QString text = (g_timestamps ? timestampPrefix() : QString()) + line + QLatin1Char('\n');
  const QByteArray bytes = text.toUtf8();
  fwrite(bytes.constData(), 1, bytes.size(), stream);
  fflush(stream);
}

}  // namespace browser
}  // namespace zvk
