#include "tools/browser/memory_probe.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryProbeTest, ReadsTheResidentSizeLineOnly) {
  const struct {
    const char* status;
    double kilobytes;
  } cases[] = {
      {"Name:\tzvk-browser\nVmPeak:\t  900 kB\nVmRSS:\t  123456 kB\nRssAnon:\t 5 kB\n", 123456},
      {"VmRSS:\t7 kB", 7},
      {"Name:\tkthreadd\nVmPeak:\t900 kB\n", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zvk::browser::residentKilobytesIn(QString::fromLatin1(c.status)), c.kilobytes)
        << c.status;
  }
}

}  // namespace
