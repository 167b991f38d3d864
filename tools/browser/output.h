#ifndef TOOLS_BROWSER_OUTPUT_H_
#define TOOLS_BROWSER_OUTPUT_H_

#include <QString>

namespace zvk {
namespace browser {

enum class Channel { kOut, kErr };

// With timestamps on, every line starts with the monotonic clock in
// milliseconds ("[12345.678] "), the clock CLOCK_MONOTONIC that plug-ins can
// read too, so their own log lines can be put in order with ours.
void setTimestamps(bool on);

// One whole line, flushed at once, so that lines of the page and of the
// plug-in (which writes to the same streams) do not interleave mid-line.
void printLine(Channel channel, const QString& line);

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_OUTPUT_H_
