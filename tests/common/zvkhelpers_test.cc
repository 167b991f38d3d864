#include "common/zvkhelpers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/productVersion.h"
#include "talk/base/logging.h"
#include "tests/common/os_test_support.h"
#include "tests/talk_base/log_test_support.h"

namespace zvk {
namespace {

using testing::LogCapture;
using testing::SandboxOsServices;
using testing::TempFolder;

TEST(ProductFoldersTest, ComposeFromHomeAndDataFolders) {
  SandboxOsServices services("/home/ann", "/home/ann/.local/share");
  struct Case {
    std::string (*helper)();
    const char* expected;
  };
  const Case cases[] = {
      {getInternetPlugInsFolder, "/home/ann//.mozilla/plugins"},
      {getProductFolder, "/home/ann/.local/share/Fenno Lark"},
      {getBrandFolder, "/home/ann/.local/share/FennoLark"},
      {getPluginDataFolder, "/home/ann/.local/share/Fenno Lark/zvkinstallplugin"},
      {getLogsFolder, "/home/ann/.local/share/Fenno Lark/zvkinstallplugin/logs"},
      {getDownloadsFolder, "/home/ann/.local/share/Fenno Lark/zvkinstallplugin/downloads"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.helper());
}

TEST(ProductFoldersTest, VersionAndQuoting) {
  // The project's version as the build generated it, in the four-number
  // form that the browser's type list and the page compare.
  EXPECT_STREQ(ZVK_PLUGIN_VERSION, kPluginVersion);
  const std::string version = kPluginVersion;
  EXPECT_EQ(3, std::count(version.begin(), version.end(), '.')) << version;
  EXPECT_EQ(std::string::npos, version.find_first_not_of("0123456789.")) << version;
  EXPECT_EQ("\"/a b/c\"", quotePath("/a b/c"));
  EXPECT_EQ("\"say \"hi\"\"", quotePath("say \"hi\""));  // inner quotes stay as they are
  EXPECT_EQ("\"\"", quotePath(""));
}

TEST(PluginColorTest, FirstNineCharactersDecide) {
  struct Case {
    const char* name;
    int color;
  };
  const Case cases[] = {
      {"zvkplugin", kPluginColorPlain},
      {"ZVKPLUGIN_1.2.3.4.so", kPluginColorPlain},
      {"rZvKpLuGiN.plugin", kPluginColorRed},
      {"rzvkplugiX", kPluginColorRed},  // only nine characters count
      {"rzvkplugX", kPluginColorInvalid},
      {"gzvkplugin_2.0.0.1.so", kPluginColorGreen},
      {"zvkplugi", kPluginColorInvalid},  // eight characters
      {"", kPluginColorInvalid},
      {"xzvkplugin", kPluginColorInvalid},
      {"bzvkplugin", kPluginColorInvalid},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(c.color, getPluginColor(c.name)) << c.name;
    const bool logged =
        log.text().find(std::string("Invalid plugin color ") + c.name + "\n") != std::string::npos;
    EXPECT_EQ(c.color == kPluginColorInvalid, logged) << c.name << ": " << log.text();
  }
}

// The master version comes from the plug-ins folder of a sandbox home folder,
// whose name holds a blank, which a shell would have split.
class MasterVersionTest : public ::testing::Test {
 protected:
  MasterVersionTest() : home_("zvk home"), services_(home_.path(), home_.path() + "/data") {}
  void install(const std::string& name) { home_.touch(".mozilla/plugins/" + name); }

  TempFolder home_;
  SandboxOsServices services_;
};

TEST_F(MasterVersionTest, ReadsTheVersionOfTheInstalledBundle) {
  install("zvkplugin_1.2.3.4.so");
  install("otherplugin_9.9.9.9.so");
  LogCapture log;
  EXPECT_EQ("1.2.3.4\n", findMasterPluginVersion());
  EXPECT_NE(std::string::npos,
            log.text().find("Command is ls \"" + home_.path() +
                            "//.mozilla/plugins\"| grep -i zvkplugin | cut -d '_' "
                            "-f2 | cut -d '.' -f1-4\n"));
  EXPECT_NE(std::string::npos, log.text().find("Master plugin version is 1.2.3.4\n"));
}

// The version the listing of the plug-ins folder gives, by what is in it.
TEST_F(MasterVersionTest, VersionByTheFilesInThePluginsFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // none: no plug-ins folder at all
    std::string version;
  };
  const std::string longVersion(60, '7');
  const Case cases[] = {
      {"no plug-ins folder", {}, ""},
      {"no main plug-in", {"otherplugin_9.9.9.9.so"}, ""},
      {"a name without an underscore: its first four fields",
       {"zvkplugin.a.b.c.d.e"},
       "zvkplugin.a.b.c\n"},
      {"the first bundle in listing order",
       {"zvkplugin_1.0.0.1.so", "rzvkplugin_3.0.0.3.so", "gzvkplugin_2.0.0.2.so"},
       "2.0.0.2\n"},
      {"a long line, cut at forty-nine characters",
       {"zvkplugin_" + longVersion},
       longVersion.substr(0, 49)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home_.path() + "/.mozilla");
    for (const std::string& file : c.files) install(file);
    LogCapture log;
    EXPECT_EQ(c.version, findMasterPluginVersion());
    if (c.version.empty()) {
      EXPECT_EQ(std::string::npos, log.text().find("Master plugin version is "));
    }
  }
}

// The answer the shell pipeline gives over the same folder, run here by a
// real shell with the folder as an argument, for folders of ordinary names.
std::string pipelineAnswer(const std::string& folder) {
  const std::string command =
      "sh -c 'ls \"$1\" | grep -i zvkplugin | cut -d _ -f2 | cut -d . -f1-4' sh '" + folder + "'";
  FILE* pipe = popen(command.c_str(), "r");
  char line[50] = {};
  const bool read = pipe && fgets(line, sizeof line, pipe);
  if (pipe) pclose(pipe);
  return read ? line : "";
}

TEST_F(MasterVersionTest, GivesTheAnswerOfTheShellPipeline) {
  const std::vector<std::vector<std::string>> folders = {
      {"zvkplugin_3.1.4.1.so"},
      {"ZVKPLUGIN_2.0.0.1.so", "gzvkplugin_3.0.0.0.so", "rzvkplugin_1.0.0.0"},
      {"zvkplugin_10.0.0.1_x86.so", "zvkplugin_9.0.0.1.so"},
      {"libzvkinstallplugin.so", "zvk-installer", "notes_zvkplugin.txt"},
      {"my_zvkplugin_2.1", "zvkplugin", "Zvkplugin.plugin"},
      {".zvkplugin_0.0.0.1.so", "readme"},
      {"a_b_c_zvkplugin.1.2.3.4.5", "zvkplugin_1.2"},
  };
  const std::string plugins = home_.path() + "//.mozilla/plugins";
  for (const std::vector<std::string>& names : folders) {
    boost::filesystem::remove_all(plugins);
    boost::filesystem::create_directories(plugins);
    for (const std::string& name : names) install(name);
    EXPECT_EQ(pipelineAnswer(plugins), findMasterPluginVersion()) << names.front();
  }
}

// A home folder whose path a shell would read as quotes, variables, commands
// and escapes is only a path: the right answer, and nothing run.
TEST(MasterVersionShellTest, ShellCharactersInTheFolderPathAreOnlyAPath) {
  TempFolder base("zvk-shell");
  const std::string home = base.path() + "/a\"b$HOME`touch ran1`$(touch ran2)\\c;d'e |f";
  SandboxOsServices services(home, home + "/data");
  boost::filesystem::create_directories(home + "/.mozilla/plugins");
  std::ofstream(home + "/.mozilla/plugins/zvkplugin_3.1.4.1.so").flush();
  EXPECT_EQ("3.1.4.1\n", findMasterPluginVersion());
  EXPECT_FALSE(boost::filesystem::exists("ran1"));
  EXPECT_FALSE(boost::filesystem::exists("ran2"));
}

}  // namespace
}  // namespace zvk
