// The fixture's members through the whole bridge: the fake browser calls the
// exported object, the plug-in calls page objects back.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PluginAuto/fixture_page_test.h"
#include "tests/support/bounded_wait.h"

namespace {

using fakebrowser::Instance;
using fakebrowser::Outcome;
using fakebrowser::Page;
using fakebrowser::Value;
using fakebrowser::ValueList;

// Every test runs against the instance's scriptable object, with the window already set.
class FixtureBridgeTest : public fakebrowser::FixturePageTest {
 protected:
  void SetUp() override {
    FixturePageTest::SetUp();
    // The base SetUp's ASSERT only returns from that function; without this check a test would go
    // on to attach an instance that was never created.
    if (!HasFatalFailure()) attachAndTakeObject();
  }
  // Does not check ok, so tests can read the exception text of a failing call.
  Outcome call(const std::string& name, const ValueList& args = ValueList()) {
    return browser.invoke(object, name, args);
  }
};

// Covers undefined, null, both booleans, an integer, a double, an ASCII and a non-ASCII string,
// and a page object. Equality means each value comes back as the same value of the same type, and
// the object comes back as the same object.
TEST_F(FixtureBridgeTest, EchoReturnsEveryValueType) {
  Value pageObject = page.newObject();
  for (const Value& v : {Value(), Value::null(), Value(true), Value(false), Value(42), Value(-2.5),
                         Value("text"), Value("\xC3\xA9t\xC3\xA9"), pageObject}) {
    Outcome r = call("echo", {v});
    EXPECT_TRUE(r.ok) << v.describe() << ": " << r.exception;
    EXPECT_EQ(v, r.value) << v.describe() << " came back as " << r.value.describe();
  }
}

// The direct type offers the same members as methods only: the browser
// calls them straight away, and a member read as a value is nothing.
TEST_F(FixtureBridgeTest, DirectTypeOffersTheMembersAsMethodsOnly) {
  // The direct MIME type is embedded in the same page, alongside the fixture's regular instance.
  Instance direct = page.embed("application/x-zvk-fixture-direct");
  ASSERT_TRUE(direct.created());
  direct.setWindow();
  NPObject* d = direct.scriptableObject();
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(browser.hasMethod(d, "echo"));
  EXPECT_FALSE(browser.hasProperty(d, "echo"));
  EXPECT_EQ(Value(7), browser.invoke(d, "echo", {Value(7)}).value);
  // Reading a method-only member as a property must fail with exactly this text.
  EXPECT_EQ("The specified member does not exist: echo", browser.getProperty(d, "echo").exception);
  Outcome child = browser.invoke(d, "makeChild");
  ASSERT_TRUE(child.ok) << child.exception;
  EXPECT_TRUE(browser.hasMethod(child.value.asObject(), "echo")) << "children are direct too";
  EXPECT_EQ(Value(true), browser.invoke(d, "isFixtureObject", {child.value}).value);

  // The regular object is the opposite: its members are properties, not methods.
  EXPECT_FALSE(browser.hasMethod(object, "echo"));
  EXPECT_TRUE(browser.hasProperty(object, "echo"));
  EXPECT_NE(d->_class, object->_class) << "a browser may remember a name's kind per class";
}

// The argument of fail becomes the exception text unchanged.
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
  // The map's keys come back joined with commas, and they include kind besides the key that was
  // given.
  EXPECT_EQ(Value("answer,kind"), call("mapKeys", {map.value}).value);
}

TEST_F(FixtureBridgeTest, ListsCrossBothWays) {
  // Reversing [1, "b", true] gives [true, "b", 1], so index 0 must be true and index 2 must be 1;
  // the array is read through integer property ids.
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
  // A plain page object must not pass as one of the plug-in's own objects.
  EXPECT_EQ(Value(false), call("isFixtureObject", {page.newObject()}).value);
}

TEST_F(FixtureBridgeTest, PageFunctionIsCalledNowAndFromAWorkerThread) {
  std::vector<std::string> seen;
  Value func = page.newFunction([&seen](const ValueList& args) {
    seen.push_back(args.empty() ? "none" : args[0].describe());
    return Value("from page");
  });
  // An empty argument array reaches the page function with no arguments, which it records as none.
  Outcome now = call("callBack", {func, page.newArray()});
  EXPECT_EQ(Value("from page"), now.value) << now.exception;
  EXPECT_TRUE(call("callBackFromThread", {func, Value("later")}).ok);
  // The worker's call arrives only when the browser pumps queued calls; pumpUntil must see it
  // within its own limit.
  EXPECT_TRUE(browser.pumpUntil([&seen] { return seen.size() == 2; }));
  // A string's describe text carries quotes, hence the escaped quotes around later.
  EXPECT_EQ(std::vector<std::string>({"none", "\"later\""}), seen);
}

TEST_F(FixtureBridgeTest, PropertyWithGetterAndSetter) {
  EXPECT_TRUE(browser.setProperty(object, "value", Value("stored")).ok);
  EXPECT_EQ(Value("stored"), browser.getProperty(object, "value").value);
}

// Browsers reach the built-in listener members as properties (hasMethod says
// no), then call the function object they read.
TEST_F(FixtureBridgeTest, FiredEventReachesAListener) {
  std::vector<std::string> seen;
  Value listener = page.newFunction([&seen](const ValueList& args) {
    seen.push_back(args.empty() ? "none" : args[0].describe());
    return Value();
  });
  // The listener members are hidden from hasMethod but readable as properties, so this is the only
  // path a browser has to them.
  EXPECT_FALSE(browser.hasMethod(object, "addEventListener"));
  Outcome adder = browser.getProperty(object, "addEventListener");
  ASSERT_TRUE(adder.ok) << adder.exception;
  Outcome added =
      browser.invokeDefault(adder.value.asObject(), {Value("fixture"), listener, Value(false)});
  ASSERT_TRUE(added.ok) << added.exception;
  EXPECT_EQ("", added.exception);
  Outcome fired = call("fireFixture", {Value(5)});
  EXPECT_TRUE(fired.ok) << fired.exception;
  // Advancing by 10 and pumping before the check means delivery need not happen inside fireFixture
  // itself.
  browser.advance(10);
  browser.pump();
  EXPECT_EQ("", browser.misuseReport());
  // Any script error the page recorded fails the test with its own text.
  for (const std::string& e : page.errors()) ADD_FAILURE() << e;
  EXPECT_EQ(std::vector<std::string>({"5"}), seen);
}

TEST_F(FixtureBridgeTest, InstanceDestroyedWhileAWorkerCallIsQueued) {
  int calls = 0;
  Value func = page.newFunction([&calls](const ValueList&) {
    ++calls;
    return Value();
  });
  // The count is taken first, so the wait below sees only the post made by this worker.
  size_t posted = browser.asyncCallsPosted();
  EXPECT_TRUE(call("callBackFromThread", {func, Value(1)}).ok);
  // The worker thread queues asynchronously; without waiting, destroy could come before the post,
  // and the test would not exercise a queued call.
  ASSERT_TRUE(zvk_test::waitUntil("the worker's call to be queued with the browser",
                                  [&]() { return browser.asyncCallsPosted() > posted; }));
  // Destroying before any pump leaves the call queued against a dead instance.
  EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
  browser.pump();
  EXPECT_EQ(0, calls) << "a destroyed instance's queued call reached the page";
  EXPECT_EQ("", browser.misuseReport());
}

// The browser drops the pending asynchronous calls of a destroyed instance.
// When the destroyed instance carried the request for the main-thread shot,
// calls that other instances queued must still run.
TEST_F(FixtureBridgeTest, CallsOfOtherInstancesRunWhenTheCarrierIsDestroyed) {
  // A second instance that is set up fully, so that it can queue its own calls.
  Instance other = page.embed("application/x-zvk-fixture");
  ASSERT_TRUE(other.created());
  other.setWindow();
  std::vector<std::string> ran;
  Value first = page.newFunction([&ran](const ValueList&) {
    ran.push_back("first instance");
    return Value();
  });
  Value second = page.newFunction([&ran](const ValueList&) {
    ran.push_back("second instance");
    return Value();
  });
  size_t posted = browser.asyncCallsPosted();
  ASSERT_TRUE(call("callBackLater", {first, Value(1)}).ok);
  ASSERT_TRUE(browser.invoke(other.scriptableObject(), "callBackLater", {second, Value(2)}).ok);
  // Only one post for two calls shows that the second call rode on the first instance's pending
  // shot.
  EXPECT_EQ(posted + 1, browser.asyncCallsPosted()) << "one shot carries both calls";
  // Destroys the instance that carried the shot, so the browser drops that shot together with the
  // instance.
  EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
  browser.pump();
  // Only the second instance's call is checked, and it must run exactly once.
  EXPECT_EQ(1, std::count(ran.begin(), ran.end(), std::string("second instance")));
}

}  // namespace
