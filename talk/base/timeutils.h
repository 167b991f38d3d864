#ifndef TALK_BASE_TIMEUTILS_H_
#define TALK_BASE_TIMEUTILS_H_

#include <cstdint>

namespace talk_base {

// Millisecond clock values. They wrap every 2^32 ms (about 49.7 days), so
// compare them only through TimeDiff / TimeUntil, never with < or >.
uint32_t TimeMs();
uint32_t TimeAfter(int32_t elapsed);
int32_t TimeUntil(uint32_t later);
int32_t TimeDiff(uint32_t later, uint32_t earlier);

// The wall clock with microsecond resolution. A class so that users can hold
// one and tests can replace it.
class Timing {
 public:
  virtual ~Timing() = default;
  double WallClockSeconds();
};

}  // namespace talk_base

#endif  // TALK_BASE_TIMEUTILS_H_
