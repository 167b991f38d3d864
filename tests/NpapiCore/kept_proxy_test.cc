// The proxy of a page object passed to a method is kept after the call, for
// the next call that passes the same object; it holds a reference to the
// object meanwhile. Only objects that live as long as such a reference may
// be kept: never the page window, which a WebKit engine frees on navigation
// whatever its count, and never an object of another instance, which goes
// with its instance.

#include <gtest/gtest.h>

#include "NpapiCore/bridge_fixture.h"

namespace bridge_test {
namespace {

TEST_F(BridgeTest, OnlyThePagesScriptObjectsOtherThanItsWindowAreKeptAfterACall) {
  PlainApiPtr api = boost::make_shared<PlainApi>();
  api->methods = {"m"};
  api->keepArgs = false;
  Value exportedApi = exported(api);
  // Another plug-in instance on the page, with an object of its own.
  fakebrowser::Instance second = page.embed("application/x-zvk-stub");
  ASSERT_TRUE(second.created());
  FB::Npapi::NpapiBrowserHostPtr secondHost =
      boost::make_shared<FB::Npapi::NpapiBrowserHost>(&module, second.npp());
  secondHost->setBrowserFuncs(&browser.browserTable());
  PlainApiPtr secondApi = boost::make_shared<PlainApi>();
  Value secondObject = Value::adopt(secondHost->WrapJSAPI(secondApi, false));

  struct Case {
    const char* name;
    Value object;
    bool kept;
  } cases[] = {
      {"the window", Value(page.window()), false},
      {"another instance's object", secondObject, false},
      {"a page object", page.newObject(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t before = c.object.asObject()->referenceCount;
    ASSERT_TRUE(browser.invoke(exportedApi.asObject(), "m", {c.object}).ok);
    EXPECT_EQ(before + (c.kept ? 1 : 0), c.object.asObject()->referenceCount);
  }
  secondHost->shutdown();
}

}  // namespace
}  // namespace bridge_test
