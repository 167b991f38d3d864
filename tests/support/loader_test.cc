/*
 * Tests that the fake browser loads the stub plug-in library, reads its MIME and name strings,
 * calls its exported entry points and drives an instance through creation, window, scripting and
 * teardown. The stub logs each call it receives; the test reads that log through functions found
 * by symbol in the loaded library. Logs are compared as exact text, so the order of the calls is
 * part of what is checked. openStub clears the log after loading, so a test sees its own calls but
 * not those made during the scan.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/fakebrowser/fake_browser_test.h"

namespace fakebrowser {
namespace {

const char kStubType[] = "application/x-zvk-stub";

class LoaderTest : public FakeBrowserTest {
 protected:
  // Gives "(no stub)" when the symbol is not found, for example with no library open, so a
  // comparison fails with a readable message instead of a call through NULL.
  std::string stubLog() {
    typedef const char* (*LogFn)();
    LogFn log = reinterpret_cast<LogFn>(browser.symbol("zvk_stub_log"));
    return log ? log() : "(no stub)";
  }
  void clearStubLog() {
    typedef void (*ClearFn)();
    ClearFn clear = reinterpret_cast<ClearFn>(browser.symbol("zvk_stub_clear_log"));
    if (clear) clear();
  }
  bool openStub() {
    if (!browser.open(ZVK_STUB_PLUGIN_PATH)) return false;
    clearStubLog();
    return true;
  }
};

TEST_F(LoaderTest, ScansAndInitializesThroughTheExportedEntryPoints) {
  ASSERT_TRUE(browser.open(ZVK_STUB_PLUGIN_PATH)) << browser.loadError();
  EXPECT_EQ("application/x-zvk-stub::Stub test plug-in;application/x-zvk-stub-other:stb:Other",
            browser.mimeDescription());
  std::string name, description;
  EXPECT_EQ(NPERR_NO_ERROR, browser.pluginText(NPPVpluginNameString, &name));
  EXPECT_EQ(NPERR_NO_ERROR, browser.pluginText(NPPVpluginDescriptionString, &description));
  EXPECT_EQ("Stub Plugin", name);
  EXPECT_EQ("Records the calls it gets", description);
  EXPECT_EQ(NPERR_NO_ERROR, browser.initialize());
  EXPECT_EQ(NPERR_NO_ERROR, browser.shutdown());

  // The scan asks for the MIME description and for variables 1 and 2, which are the name and
  // description read above. Then NP_Initialize logs the size of each function table as the stub
  // reports it.
  std::string expected =
      "NP_GetMIMEDescription\n"
      "NP_GetValue 1\n"
      "NP_GetValue 2\n"
      "NP_Initialize browser=" +
      std::to_string(sizeof(NPNetscapeFuncs)) +
      "/29 plugin=" + std::to_string(sizeof(NPPluginFuncs)) +
      "/29\n"
      "NP_Shutdown\n";
  EXPECT_EQ(expected, stubLog());
}

// A path that does not load leaves a non-empty load error, and initialize then fails.
TEST_F(LoaderTest, RefusesLibrariesItCannotUse) {
  EXPECT_FALSE(browser.open("/nonexistent/libnothing.so"));
  EXPECT_NE("", browser.loadError());
  EXPECT_NE(NPERR_NO_ERROR, browser.initialize());
}

TEST_F(LoaderTest, InstanceLifecycleReachesThePlugin) {
  ASSERT_TRUE(openStub()) << browser.loadError();
  ASSERT_EQ(NPERR_NO_ERROR, browser.initialize());
  Page page = browser.openPage("https://www.fennolark.com/x");
  // The nullptr attribute value shows up in the stub's log as "(null)".
  Instance inst = page.embed(kStubType, {{"onload", "f"}, {"empty", nullptr}, {"windowless", "1"}});
  ASSERT_TRUE(inst.created());
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow(320, 200));
  NPObject* so = inst.scriptableObject();
  ASSERT_TRUE(so != NULL);
  // The second call returns the same pointer, and the log below shows one NPP_GetValue, so the
  // browser asks only once.
  EXPECT_EQ(so, inst.scriptableObject());  // asked once
  ASSERT_EQ(1u, inst.setValues().size());
  EXPECT_EQ(NPPVpluginWindowBool, inst.setValues()[0].variable);
  // The stub's only setvalue during this lifecycle is the window flag, with a NULL value.
  EXPECT_EQ(NULL, inst.setValues()[0].value);
  EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
  EXPECT_TRUE(inst.isDestroyed());

  // After NPP_Destroy, the log shows the scriptable object being invalidated and then deallocated,
  // so the browser lets go of it only after destroy.
  std::string expected = std::string("NP_Initialize browser=") +
                         std::to_string(sizeof(NPNetscapeFuncs)) +
                         "/29 plugin=" + std::to_string(sizeof(NPPluginFuncs)) +
                         "/29\n"
                         "NPP_New application/x-zvk-stub mode=1 "
                         "onload=f empty=(null) windowless=1\n"
                         "NPP_SetWindow 320x200 type=2 ws_info\n"
                         "NPP_GetValue scriptable\n"
                         "NPP_Destroy\n"
                         "invalidate\n"
                         "deallocate\n";
  EXPECT_EQ(expected, stubLog());
}

TEST_F(LoaderTest, TypesTheLibraryDoesNotAnnounceAreNotInstantiated) {
  ASSERT_TRUE(openStub()) << browser.loadError();
  ASSERT_EQ(NPERR_NO_ERROR, browser.initialize());
  Page page = browser.openPage("https://www.fennolark.com/x");
  // Only exact announced types match, as in Linux browsers.
  Instance versioned = page.embed(std::string(kStubType) + ",version=1");
  // A type with parameters appended is not matched, while the library's second announced type is.
  EXPECT_FALSE(versioned.created());
  EXPECT_TRUE(page.embed("application/x-zvk-stub-other").created());
}

}  // namespace
}  // namespace fakebrowser
