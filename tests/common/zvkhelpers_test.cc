#include "common/zvkhelpers.h"

#include <algorithm>
#include <filesystem>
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

using talk_base::LogMessage;
using talk_base::testing::MemoryStream;
using talk_base::testing::MemoryStreamRecord;
using testing::SandboxOsServices;
using testing::TempFolder;

// Keeps what the helpers log at info level and above.
class LogCapture {
 public:
  LogCapture() : record_(std::make_shared<MemoryStreamRecord>()) {
    LogMessage::SetStreamSink(new MemoryStream(record_), talk_base::LS_INFO);
  }
  ~LogCapture() { LogMessage::SetStreamSink(nullptr, talk_base::LS_NONE); }
  std::string text() { return record_->text(); }

 private:
  std::shared_ptr<MemoryStreamRecord> record_;
};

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

// The master version comes from a real shell pipeline over a sandbox home folder;
// its name holds a blank so that the quoting is exercised too.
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

}  // namespace
}  // namespace zvk
