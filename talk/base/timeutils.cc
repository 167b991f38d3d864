/*
 * Builds a millisecond clock from gettimeofday, truncated to 32 bits, and takes intervals by
 * unsigned subtraction read back as signed.
 */
#include "talk/base/timeutils.h"

#include <sys/time.h>

namespace talk_base {

uint32_t TimeMs() {
  timeval now;
  gettimeofday(&now, nullptr);
  // Unsigned arithmetic: the truncation to 32 bits is the intended wrap.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_usec) / 1000u);
}

// A negative elapsed gives an earlier time.
uint32_t TimeAfter(int32_t elapsed) { return TimeMs() + static_cast<uint32_t>(elapsed); }

// Example: TimeDiff(5, 0xFFFFFFFB) is 10 across the wrap; gaps above 2^31 ms come out negative.
int32_t TimeDiff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

int32_t TimeUntil(uint32_t later) { return TimeDiff(later, TimeMs()); }

double Timing::WallClockSeconds() {
  timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

}  // namespace talk_base
