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

}  // namespace
}  // namespace installer
}  // namespace zvk
