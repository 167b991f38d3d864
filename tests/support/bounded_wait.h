#ifndef TESTS_SUPPORT_BOUNDED_WAIT_H_
#define TESTS_SUPPORT_BOUNDED_WAIT_H_

// A test that waits for another thread or the browser gives up after a
// bound and says what it waited for, so a fault shows as a failure naming
// the missing event instead of a binary that hangs until ctest kills it.
// The bound only means "it hung": far above any run on a loaded machine,
// never a measure of speed.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace zvk_test {

constexpr std::chrono::seconds kHangBound(60);

// Runs `step` (by default it lets other threads run) until `done` holds,
// for at most kHangBound. Use as ASSERT_TRUE(waitUntil("what", done)).
inline ::testing::AssertionResult waitUntil(
    const std::string& what, const std::function<bool()>& done,
    const std::function<void()>& step = [] { std::this_thread::yield(); }) {
  const auto deadline = std::chrono::steady_clock::now() + kHangBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure()
             << "gave up after " << kHangBound.count() << " s waiting for " << what;
    }
    step();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zvk_test

#endif  // TESTS_SUPPORT_BOUNDED_WAIT_H_
