#ifndef TESTS_SUPPORT_FAKEBROWSER_FAKE_BROWSER_TEST_H_
#define TESTS_SUPPORT_FAKEBROWSER_FAKE_BROWSER_TEST_H_

// A GoogleTest fixture around the fake browser: at the end of every test it
// destroys the instances, closes the pages, shuts the module down and fails
// the test on any leaked or doubly released object, unfreed or wrongly freed
// memory, or browser call off the main thread.

#include <gtest/gtest.h>

#include "support/fakebrowser/fake_browser.h"

namespace fakebrowser {

class FakeBrowserTest : public ::testing::Test {
 protected:
  void TearDown() override {
    browser.closeAll();
    EXPECT_EQ("", browser.balanceReport());
  }

  FakeBrowser browser;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_FAKE_BROWSER_TEST_H_
