#ifndef SCRIPTINGCORE_TICKETNUMBERS_H_
#define SCRIPTINGCORE_TICKETNUMBERS_H_

// Numbers for tickets that travel as the browser's void* user data. They are
// exactly as wide as a pointer, so that the browser hands back the number it
// was given; on a 32-bit build that means the count wraps after 2^32 tickets.
// Zero is never handed out, and after a wrap a number still in use is
// skipped, so a ticket always names exactly one pending call.

#include <stdint.h>

namespace FB {

class TicketNumbers {
 public:
  explicit TicketNumbers(uintptr_t first = 1) : m_next(first) {}

  // The next number that is not zero and for which inUse(number) is false.
  template <class InUse>
  uintptr_t next(const InUse& inUse) {
    for (;;) {
      uintptr_t number = m_next++;
      if (number != 0 && !inUse(number)) return number;
    }
  }

 private:
  uintptr_t m_next;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_TICKETNUMBERS_H_
