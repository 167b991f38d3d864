#ifndef TESTS_PLUGINAUTO_FIXTURE_PAGE_TEST_H_
#define TESTS_PLUGINAUTO_FIXTURE_PAGE_TEST_H_

// The fixture plug-in embedded once in a vendor page of the fake browser.

#include <gtest/gtest.h>

#include "support/fakebrowser/fake_browser_test.h"
#include "support/fakebrowser/page_model.h"

namespace fakebrowser {

class FixturePageTest : public FakeBrowserTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(browser.load(ZVK_FIXTURE_PLUGIN_PATH)) << browser.loadError();
    page = browser.openPage("https://www.fennolark.com/fixture.html");
    inst = page.embed("application/x-zvk-fixture");
    ASSERT_TRUE(inst.created());
  }

  // Gives the element its window (which attaches the plug-in) and takes its
  // scriptable object.
  void attachAndTakeObject() {
    inst.setWindow();
    object = inst.scriptableObject();
    ASSERT_NE(nullptr, object);
  }

  Page page;
  Instance inst;
  NPObject* object = nullptr;
};

}  // namespace fakebrowser

#endif  // TESTS_PLUGINAUTO_FIXTURE_PAGE_TEST_H_
