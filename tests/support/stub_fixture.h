#ifndef TESTS_SUPPORT_STUB_FIXTURE_H_
#define TESTS_SUPPORT_STUB_FIXTURE_H_

// Tests of the fake browser that need a plug-in on the other side: the stub
// plug-in library, loaded and embedded once in a page.

#include <string>

#include "support/fakebrowser/fake_browser_test.h"

namespace fakebrowser {

class StubTest : public FakeBrowserTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(browser.load(ZVK_STUB_PLUGIN_PATH)) << browser.loadError();
    page = browser.openPage("https://www.fennolark.com/path/page.html?q=1");
  }

  Instance embedStub(const Params& params = Params()) {
    return page.embed("application/x-zvk-stub", params);
  }

  // The stub's record of calls since the last clear, one per line.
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

  const NPNetscapeFuncs& table() { return browser.browserTable(); }

  Page page;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_STUB_FIXTURE_H_
