#ifndef TESTS_ZVKINSTALLPLUGIN_UPDATE_PAGE_TEST_H_
#define TESTS_ZVKINSTALLPLUGIN_UPDATE_PAGE_TEST_H_

// The installer plug-in embedded in a vendor's update page of the fake
// browser, with an empty downloads folder and the stand-in installer, and
// the page's three functions for a request: the base of the update tests of
// either plug-in library (each test program loads its own).

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "plugin_sandbox.h"
#include "support/fakebrowser/fake_browser_test.h"

namespace installer_test {

// The three page functions of one request, recording their one argument.
struct PageFunctions {
  void make(fakebrowser::Page& page) {
    success = page.newFunction(recorder(&successes));
    failure = page.newFunction(recorder(&failures));
    progress = page.newFunction(recorder(&progresses));
  }
  static fakebrowser::PageFunction recorder(std::vector<double>* into) {
    return [into](const fakebrowser::ValueList& args) {
      into->push_back(args.empty() ? -1 : args[0].asNumber());
      return fakebrowser::Value();
    };
  }
  bool reported() const { return !successes.empty() || !failures.empty(); }

  fakebrowser::Value success, failure, progress;
  std::vector<double> successes, failures, progresses;
};

class UpdatePageTest : public fakebrowser::FakeBrowserTest {
 protected:
  void SetUp() override {
    sandbox().resetInstaller();
    boost::system::error_code ignored;
    boost::filesystem::remove_all(sandbox().downloadsFolder(), ignored);
    ASSERT_TRUE(browser.load(sandbox().pluginPath())) << browser.loadError();
    page = browser.openPage("https://www.fennolark.com/update");
    inst = page.embed("application/x-zvkinstallplugin");
    ASSERT_EQ(NPERR_NO_ERROR, inst.setWindow());
    functions.make(page);
  }
  void TearDown() override {
    // A stand-in still waiting is let go, so that no installer outlives its test.
    sandbox().release();
    functions = PageFunctions();  // lets go of the page objects before the balance check
    FakeBrowserTest::TearDown();
  }
  static PluginSandbox& sandbox() { return PluginSandbox::get(); }

  // The page's request to update from `url`, reporting to `f`.
  fakebrowser::Outcome update(const std::string& url, const PageFunctions& f) {
    return browser.invoke(inst.scriptableObject(), "updatePlugin",
                          {fakebrowser::Value(url), f.success, f.failure, f.progress});
  }
  // Pumps until the page heard the outcome.
  bool pumpUntilReported(const PageFunctions& f) {
    return browser.pumpUntil([&f] { return f.reported(); });
  }

  fakebrowser::Page page;
  fakebrowser::Instance inst;
  PageFunctions functions;
};

}  // namespace installer_test

#endif  // TESTS_ZVKINSTALLPLUGIN_UPDATE_PAGE_TEST_H_
