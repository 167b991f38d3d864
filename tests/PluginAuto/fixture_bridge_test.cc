// The fixture's members through the whole bridge: the fake browser calls the
// exported object, the plug-in calls page objects back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fakebrowser/fake_browser_test.h"
#include "support/fakebrowser/page_model.h"

namespace {

using fakebrowser::Instance;
using fakebrowser::Outcome;
using fakebrowser::Page;
using fakebrowser::Value;
using fakebrowser::ValueList;

class FixtureBridgeTest : public fakebrowser::FakeBrowserTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(browser.load(ZVK_FIXTURE_PLUGIN_PATH)) << browser.loadError();
    page = browser.openPage("https://www.fennolark.com/fixture.html");
    inst = page.embed("application/x-zvk-fixture");
    ASSERT_TRUE(inst.created());
    inst.setWindow();
    object = inst.scriptableObject();
    ASSERT_NE(nullptr, object);
  }
  Outcome call(const std::string& name, const ValueList& args = ValueList()) {
    return browser.invoke(object, name, args);
  }
  Page page;
  Instance inst;
  NPObject* object = nullptr;
};

TEST_F(FixtureBridgeTest, EchoReturnsEveryValueType) {
  Value pageObject = page.newObject();
  for (const Value& v : {Value(), Value::null(), Value(true), Value(false), Value(42),
                         Value(-2.5), Value("text"), Value("\xC3\xA9t\xC3\xA9"), pageObject}) {
    Outcome r = call("echo", {v});
    EXPECT_TRUE(r.ok) << v.describe() << ": " << r.exception;
    EXPECT_EQ(v, r.value) << v.describe() << " came back as " << r.value.describe();
  }
}

TEST_F(FixtureBridgeTest, ScriptErrorReachesThePageWithItsText) {
  Outcome r = call("fail", {Value("the exact text")});
  EXPECT_EQ("the exact text", r.exception);
  // As page script reaches it: read the member, then call the function.
  Outcome getter = browser.getProperty(object, "getLastException");
  ASSERT_TRUE(getter.value.isObject());
  EXPECT_EQ(Value("the exact text"), browser.invokeDefault(getter.value.asObject()).value);
  Outcome good = call("echo", {Value(1)});
  EXPECT_TRUE(good.ok) << "the object stays usable after an error";
}

TEST_F(FixtureBridgeTest, MapsCrossBothWays) {
  Outcome map = call("makeMap", {Value("answer"), Value(42)});
  ASSERT_TRUE(map.ok) << map.exception;
  EXPECT_EQ(Value(42), browser.getProperty(map.value.asObject(), "answer").value);
  EXPECT_EQ(Value("answer,kind"), call("mapKeys", {map.value}).value);
}

// Disabled: the bridge reads page array elements through decimal-text
// identifiers, and the fake browser's arrays answer integer identifiers
// only (real engines answer both). Enable once the two agree.
TEST_F(FixtureBridgeTest, DISABLED_ListsCrossBothWays) {
  Outcome reversed = call("reverse", {page.newArray({Value(1), Value("b"), Value(true)})});
  ASSERT_TRUE(reversed.ok) << reversed.exception;
  ASSERT_TRUE(reversed.value.isObject());
  EXPECT_EQ(Value(3), browser.getProperty(reversed.value.asObject(), "length").value);
  EXPECT_EQ(Value(true), browser.getProperty(reversed.value.asObject(), 0).value);
  EXPECT_EQ(Value(1), browser.getProperty(reversed.value.asObject(), 2).value);
}

TEST_F(FixtureBridgeTest, PluginObjectPassedBackIsRecognised) {
  Outcome child = call("makeChild");
  ASSERT_TRUE(child.ok) << child.exception;
  EXPECT_EQ(Value(true), call("isFixtureObject", {child.value}).value);
  EXPECT_EQ(Value(false), call("isFixtureObject", {page.newObject()}).value);
}

TEST_F(FixtureBridgeTest, PageFunctionIsCalledNowAndFromAWorkerThread) {
  std::vector<std::string> seen;
  Value func = page.newFunction([&seen](const ValueList& args) {
    seen.push_back(args.empty() ? "none" : args[0].describe());
    return Value("from page");
  });
  Outcome now = call("callBack", {func, page.newArray()});
  EXPECT_EQ(Value("from page"), now.value) << now.exception;
  EXPECT_TRUE(call("callBackFromThread", {func, Value("later")}).ok);
  EXPECT_TRUE(browser.pumpUntil([&seen] { return seen.size() == 2; }));
  EXPECT_EQ(std::vector<std::string>({"none", "\"later\""}), seen);
}

TEST_F(FixtureBridgeTest, PropertyWithGetterAndSetter) {
  EXPECT_TRUE(browser.setProperty(object, "value", Value("stored")).ok);
  EXPECT_EQ(Value("stored"), browser.getProperty(object, "value").value);
}

// Disabled: events reach page listeners through the host's combined page
// call, which the bridge does not complete in the fake browser yet.
TEST_F(FixtureBridgeTest, DISABLED_FiredEventReachesAListener) {
  std::vector<std::string> seen;
  Value listener = page.newFunction([&seen](const ValueList& args) {
    seen.push_back(args.empty() ? "none" : args[0].describe());
    return Value();
  });
  ASSERT_TRUE(call("addEventListener", {Value("fixture"), listener, Value(false)}).ok);
  EXPECT_TRUE(call("fireFixture", {Value(5)}).ok);
  browser.pump();
  EXPECT_EQ(std::vector<std::string>({"5"}), seen);
}

TEST_F(FixtureBridgeTest, InstanceDestroyedWhileAWorkerCallIsQueued) {
  int calls = 0;
  Value func = page.newFunction([&calls](const ValueList&) {
    ++calls;
    return Value();
  });
  EXPECT_TRUE(call("callBackFromThread", {func, Value(1)}).ok);
  EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
  browser.pump();
  EXPECT_EQ("", browser.misuseReport());
}

}  // namespace
