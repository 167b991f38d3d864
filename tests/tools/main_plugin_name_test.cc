#include "tools/installer/MainPluginName.h"

#include <gtest/gtest.h>

namespace zvk {
namespace installer {
namespace {

// The names the installer plug-in's version scan reads a version from, and
// look-alikes it must leave alone.
TEST(MainPluginNameTest, KindOfNamesInThePlugInsFolder) {
  struct Case {
    const char* name;
    const char* kind;
  };
  const Case cases[] = {
      {"zvkplugin_3.1.4.1.so", "zvkplugin_"},
      {"zvkplugin_2.91.0.7", "zvkplugin_"},  // a bundle folder
      {"zvkplugin_2.91.0.7.plugin", "zvkplugin_"},
      {"zvkplugin_10.0.123.4567_x86.so", "zvkplugin_"},
      {"ZvkPlugin_1.2.3.4.so", "zvkplugin_"},
      {"rzvkplugin_3.1.4.1.so", "rzvkplugin_"},
      {"RZVKPLUGIN_3.1.4.1", "rzvkplugin_"},
      {"gzvkplugin_3.1.4.1.so", "gzvkplugin_"},
      // Not a version of four numbers.
      {"zvkplugin_3.1.4.so", ""},
      {"zvkplugin_3.1.4", ""},
      {"zvkplugin_3.1.4.1b.so", ""},
      {"zvkplugin_3..1.4.1", ""},
      {"zvkplugin_.3.1.4.1", ""},
      {"zvkplugin_", ""},
      {"zvkplugin_notes.txt", ""},
      // Not one of the three prefixes at the start.
      {"zvkplugin.plugin", ""},
      {"zvkplugin-3.1.4.1.so", ""},
      {"zvkplugin3.1.4.1.so", ""},
      {"xzvkplugin_3.1.4.1.so", ""},
      {"bzvkplugin_3.1.4.1.so", ""},
      {"libzvkinstallplugin.so", ""},
      {"zvk-installer", ""},
      {".zvk-staging-a1b2c3", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.kind, mainPluginKind(c.name)) << c.name;
  }
}

TEST(MainPluginNameTest, VersionOfANameAsWritten) {
  EXPECT_EQ("3.1.4.1", mainPluginVersion("zvkplugin_3.1.4.1.so"));
  EXPECT_EQ("10.0.123.4567", mainPluginVersion("GZVKPLUGIN_10.0.123.4567_x86.so"));
  EXPECT_EQ("2.91.0.07", mainPluginVersion("rzvkplugin_2.91.0.07"));
  EXPECT_EQ("", mainPluginVersion("zvkplugin_3.1.4.so"));
  EXPECT_EQ("", mainPluginVersion("libzvkinstallplugin.so"));
}

// Numbers compare as numbers, the first differing field decides.
TEST(MainPluginNameTest, VersionsCompareFieldByFieldAsNumbers) {
  struct Case {
    const char* older;
    const char* newer;
  };
  const Case ordered[] = {
      {"3.1.4.2", "3.1.4.10"},
      {"2.95.0.1", "3.1.4.1"},
      {"3.1.4.9", "3.1.5.0"},
      {"9.9.9.9", "10.0.0.0"},
      {"1.0.0.99999999999999999999", "1.0.0.100000000000000000000"},  // past 64 bits
      {"1.0.0.0009", "1.0.0.10"},
  };
  for (const Case& c : ordered) {
    EXPECT_LT(compareVersions(c.older, c.newer), 0) << c.older << " < " << c.newer;
    EXPECT_GT(compareVersions(c.newer, c.older), 0) << c.newer << " > " << c.older;
  }
  EXPECT_EQ(0, compareVersions("3.1.4.1", "3.1.4.1"));
  EXPECT_EQ(0, compareVersions("3.01.4.001", "3.1.4.1"));
  EXPECT_EQ(0, compareVersions("0.0.0.0", "00.0.000.0"));
}

}  // namespace
}  // namespace installer
}  // namespace zvk
