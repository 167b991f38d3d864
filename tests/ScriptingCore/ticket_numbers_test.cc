// Ticket numbers for the browser's main-thread calls: pointer-wide, so they
// wrap after 2^32 calls on a 32-bit build. A wrapped count must never hand
// out zero, nor the number of a call that has not run yet.

#include <stdint.h>

#include <set>

#include <gtest/gtest.h>

#include "ScriptingCore/TicketNumbers.h"

namespace {

TEST(TicketNumbersTest, WrapSkipsZeroAndNumbersStillInUse) {
  const uintptr_t top = UINTPTR_MAX;
  std::set<uintptr_t> inUse = {top, 1, 3};
  FB::TicketNumbers numbers(top - 1);
  auto used = [&inUse](uintptr_t n) { return inUse.count(n) != 0; };

  EXPECT_EQ(top - 1, numbers.next(used));
  EXPECT_EQ(2u, numbers.next(used));  // past top, 0 and 1
  EXPECT_EQ(4u, numbers.next(used));
}

}  // namespace
