/*
 * Checks the memory probe against fixed status texts and, when the fixture library's path is built
 * in, against the live-object count it reads from a shared library loaded at run time. The second
 * test depends on load order: the count is absent before dlopen and present after it.
 */
#include "tools/browser/memory_probe.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

TEST(MemoryProbeTest, ReadsTheResidentSizeLineOnly) {
  // Each case pairs a status text with the expected kilobytes. The VmPeak and RssAnon lines must
  // not be taken for VmRSS. Text with no VmRSS line, including empty text, expects -1.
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

#ifdef ZVK_FIXTURE_LIBRARY
// The fixture library counts its live objects; the probe only reads a
// library that is loaded already.
TEST(MemoryProbeTest, ReadsTheLiveObjectsOfALoadedTestLibraryOnly) {
  EXPECT_EQ(-1, zvk::browser::liveObjectsOf("libzvkfixture.so")) << "not loaded yet";
  void* fixture = dlopen(ZVK_FIXTURE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(fixture) << dlerror();
  EXPECT_EQ(0, zvk::browser::liveObjectsOf("libzvkfixture.so"));
  // A loaded library that keeps no count also gives -1, not 0.
  EXPECT_EQ(-1, zvk::browser::liveObjectsOf("libc.so.6")) << "a library that keeps no count";
  dlclose(fixture);
}
#endif

}  // namespace
