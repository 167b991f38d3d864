// The page as a plug-in reaches it through the browser table: the window,
// its constructors, arrays, page functions, script evaluation and the call
// delegate.

#include <gtest/gtest.h>

#include <string.h>

#include "support/fakebrowser/call_delegate.h"
#include "support/stub_fixture.h"

namespace fakebrowser {
namespace {

// Once evaluated, this script defines the global __FB_CALL_900, as the recognition test checks.
const std::string kDelegate900 = callDelegateScript(900);

class PageModelTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    inst = embedStub();
    ASSERT_TRUE(inst.created());
  }

  NPIdentifier id(const char* name) { return table().getstringidentifier(name); }

  // A call through the table, its result copied out and released.
  Value call(NPObject* object, const char* method, const ValueList& args, bool* ok = NULL) {
    // The views borrow from args, which outlives the call; an empty list passes NULL rather than
    // the address of a missing first element.
    std::vector<NPVariant> views = borrowAll(args);
    NPVariant result;
    bool done = table().invoke(inst.npp(), object, id(method), views.empty() ? NULL : &views[0],
                               static_cast<uint32_t>(views.size()), &result);
    if (ok) *ok = done;
    // The result is copied out, with its own string bytes and object reference, before
    // releasevariantvalue frees the browser's copy, so the returned Value stays valid.
    Value copy = Value::fromVariant(result);
    table().releasevariantvalue(&result);
    return copy;
  }

  Value property(NPObject* object, const char* name) {
    NPVariant result;
    // EXPECT rather than ASSERT, so a failed lookup is reported but the helper still returns.
    EXPECT_TRUE(table().getproperty(inst.npp(), object, id(name), &result));
    Value copy = Value::fromVariant(result);
    table().releasevariantvalue(&result);
    return copy;
  }

  bool evaluate(const std::string& script, Value* result = NULL) {
    NPString text = {script.data(), static_cast<uint32_t>(script.size())};
    NPVariant answer;
    bool ok = table().evaluate(inst.npp(), page.window(), &text, &answer);
    // The answer is copied only when asked for, but it is released either way.
    if (result) *result = Value::fromVariant(answer);
    table().releasevariantvalue(&answer);
    return ok;
  }

  Instance inst;
};

TEST_F(PageModelTest, WindowOffersLocationDocumentAndConstructors) {
  NPObject* window = NULL;
  ASSERT_EQ(NPERR_NO_ERROR, table().getvalue(inst.npp(), NPNVWindowNPObject, &window));
  EXPECT_EQ(page.window(), window);
  Value location = property(window, "location");
  ASSERT_TRUE(location.isObject());
  EXPECT_EQ(Value("https://www.fennolark.com/path/page.html?q=1"),
            property(location.asObject(), "href"));
  // Objects compare by pointer, so this checks that the window gives the page's own document
  // object.
  EXPECT_EQ(Value(page.document()), property(window, "document"));

  bool ok = false;
  // Array is callable as a method of the window; push then returns the new length, 1 and then 2.
  Value array = call(window, "Array", {}, &ok);
  ASSERT_TRUE(ok && array.isObject());
  EXPECT_EQ(Value(1), call(array.asObject(), "push", {Value("a")}));
  EXPECT_EQ(Value(2), call(array.asObject(), "push", {Value(2.5)}));
  EXPECT_EQ(Value(2), property(array.asObject(), "length"));
  NPVariant second;
  ASSERT_TRUE(
      table().getproperty(inst.npp(), array.asObject(), table().getintidentifier(1), &second));
  EXPECT_EQ(Value(2.5), Value::fromVariant(second));

  Value object = call(window, "Object", {}, &ok);
  ASSERT_TRUE(ok && object.isObject());
  // A borrowed bool needs no release because it holds no string or object.
  NPVariant v = Value(true).borrow();
  EXPECT_TRUE(table().setproperty(inst.npp(), object.asObject(), id("flag"), &v));
  EXPECT_TRUE(table().hasproperty(inst.npp(), object.asObject(), id("flag")));
  EXPECT_EQ(Value(true), property(object.asObject(), "flag"));
  EXPECT_TRUE(table().removeproperty(inst.npp(), object.asObject(), id("flag")));
  EXPECT_FALSE(table().hasproperty(inst.npp(), object.asObject(), id("flag")));

  table().releaseobject(window);
}

TEST_F(PageModelTest, PageFunctionsAreCalledWithCopiesOfTheArguments) {
  ValueList seen;
  page.defineFunction("record", [&](const ValueList& args) {
    seen = args;
    return Value("done");
  });
  page.defineFunction("thrower", [](const ValueList&) -> Value { throw ScriptError("boom"); });

  // hasmethod is true for a defined function, but false for location, which is an object-valued
  // property.
  EXPECT_TRUE(table().hasmethod(inst.npp(), page.window(), id("record")));
  EXPECT_FALSE(table().hasmethod(inst.npp(), page.window(), id("location")));
  bool ok = false;
  EXPECT_EQ(Value("done"), call(page.window(), "record", {Value(1), Value("x")}, &ok));
  EXPECT_TRUE(ok);
  // The function received copies equal to the arguments passed.
  EXPECT_EQ((ValueList{Value(1), Value("x")}), seen);

  // Calling the function object itself.
  Value record = page.global("record");
  NPVariant arg = Value(false).borrow(), result;
  ASSERT_TRUE(table().invokeDefault(inst.npp(), record.asObject(), &arg, 1, &result));
  table().releasevariantvalue(&result);
  EXPECT_EQ(ValueList{Value(false)}, seen);

  // A function that throws and a name with no function both make the invoke fail, and each adds a
  // page error; the thrown message comes first.
  call(page.window(), "thrower", {}, &ok);
  EXPECT_FALSE(ok);
  call(page.window(), "missing", {}, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(2u, page.errors().size());
  EXPECT_EQ("boom", page.errors()[0]);
}

// The names come back with array indices first and named properties after; the id array is browser
// memory, freed with memfree.
TEST_F(PageModelTest, EnumerateListsIndicesThenNamesInTheBrowsersMemory) {
  Value array = page.newArray({Value(1), Value(2)});
  PageModel::set(array.asObject(), "extra", Value(3));
  NPIdentifier* ids = NULL;
  uint32_t count = 0;
  ASSERT_TRUE(table().enumerate(inst.npp(), array.asObject(), &ids, &count));
  ASSERT_EQ(3u, count);
  EXPECT_EQ(table().getintidentifier(0), ids[0]);
  EXPECT_EQ(table().getintidentifier(1), ids[1]);
  EXPECT_EQ(id("extra"), ids[2]);
  table().memfree(ids);
}

// a and b refer to each other and a is a global, so after the test drops its references only the
// page holds the cycle. Closing the page must break it for the live count to reach 0.
TEST_F(PageModelTest, ClosingThePageBreaksCyclesBetweenPageObjects) {
  Value a = page.newObject(), b = page.newObject();
  PageModel::set(a.asObject(), "other", b);
  PageModel::set(b.asObject(), "other", a);
  page.setGlobal("a", a);
  // Released by the test; the page still holds the cycle until it closes.
  a = Value();
  b = Value();
  page.close();
  EXPECT_TRUE(inst.isDestroyed());  // leaving a page ends its plug-ins
  EXPECT_EQ(0u, browser.objects().liveCount());
}

// The location expression is answered by the page itself; handleScript adds an answer for one
// exact text; any other script fails. Every script is logged in order, including the one that
// failed.
TEST_F(PageModelTest, ScriptsTheBrowserUnderstands) {
  Value href;
  ASSERT_TRUE(evaluate("window.location.href", &href));
  EXPECT_EQ(Value(page.url()), href);
  page.handleScript("answer()", [] { return Value(42); });
  Value answer;
  EXPECT_TRUE(evaluate("answer()", &answer));
  EXPECT_EQ(Value(42), answer);
  EXPECT_FALSE(evaluate("alert(1)"));
  EXPECT_EQ((std::vector<std::string>{"window.location.href", "answer()", "alert(1)"}),
            page.evaluatedScripts());
}

TEST_F(PageModelTest, CallDelegateIsRecognisedOnlyByItsExactText) {
  std::string altered = kDelegate900;
  // Adding one space after "delay);" is enough for the text not to be recognised, so no global is
  // defined.
  altered.replace(altered.find("delay);};"), 9, "delay); };");
  EXPECT_FALSE(evaluate(altered));
  EXPECT_TRUE(page.global("__FB_CALL_900").isUndefined());
  EXPECT_TRUE(evaluate(kDelegate900));
  EXPECT_TRUE(page.global("__FB_CALL_900").isObject());
}

TEST_F(PageModelTest, CallDelegateRunsFunctionsAndMembersOnPageTimers) {
  ASSERT_TRUE(evaluate(kDelegate900));
  Value delegate = page.global("__FB_CALL_900");
  std::vector<std::string> calls;
  Value f = page.newFunction([&](const ValueList& args) {
    calls.push_back("f " + args[0].describe() + " " + args[1].describe());
    return Value();
  });
  Value target = page.newObject();
  PageModel::set(target.asObject(), "onevent", page.newFunction([&](const ValueList& args) {
    calls.push_back("onevent " + args[0].describe());
    return Value();
  }));
  Value args = page.newArray({Value(1), Value("x")});

  // The first call asks for f(1, "x") after 10 ms; the second asks for target.onevent(7) after 0
  // ms. Each call returns its timer id as an int.
  Outcome first = browser.invokeDefault(delegate.asObject(), {Value(10), f, args});
  Outcome second = browser.invokeDefault(
      delegate.asObject(), {Value(0), target, page.newArray({Value(7)}), Value("onevent")});
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_TRUE(first.value.isInt());  // the timer id
  EXPECT_NE(first.value, second.value);
  EXPECT_TRUE(calls.empty());  // nothing runs inside the call itself

  // The 0 ms call runs on this pump; the 10 ms call is not due at 9 and fires at 10.
  browser.pump();
  EXPECT_EQ(std::vector<std::string>{"onevent 7"}, calls);
  browser.advance(9);
  EXPECT_EQ(1u, calls.size());
  browser.advance(1);
  EXPECT_EQ((std::vector<std::string>{"onevent 7", "f 1 \"x\""}), calls);
  EXPECT_TRUE(page.errors().empty());
}

// Through the delegate, the page calls the plug-in's "fail" method by name. The browser records
// the stub's exception, and the page adds its own error for the failed call.
TEST_F(PageModelTest, CallDelegateReachesPluginObjects) {
  ASSERT_TRUE(evaluate(kDelegate900));
  Value delegate = page.global("__FB_CALL_900");
  Value so(inst.scriptableObject());
  // The stub's "fail" sets an exception; the page reports the failed call.
  ASSERT_TRUE(
      browser.invokeDefault(delegate.asObject(), {Value(0), so, page.newArray(), Value("fail")})
          .ok);
  browser.pump();
  EXPECT_EQ(std::vector<std::string>{"stub failure"}, browser.exceptions());
  ASSERT_EQ(1u, page.errors().size());
  EXPECT_EQ("call delegate: the call of fail failed", page.errors()[0]);
}

// A page function destroys the very instance whose scriptable object is calling it.
TEST_F(PageModelTest, APageFunctionMayDestroyThePluginThatCalledIt) {
  page.defineFunction("kill", [&](const ValueList&) {
    inst.destroy();
    return Value("killed");
  });
  NPObject* so = inst.scriptableObject();
  // keep holds a reference so that the object survives the teardown that happens inside the call.
  Value keep(so);  // as page script would hold the element's object
  clearStubLog();
  Outcome r = browser.invoke(so, "call", {Value("kill")});
  // The plug-in's object outlived its instance's teardown inside the call.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(Value("killed"), r.value);
  // The order is destroy, then invalidation, then the original call returning true.
  EXPECT_EQ("NPP_Destroy\ninvalidate\ncall returned true\n", stubLog());
  // Once invalidated, the object refuses further calls.
  EXPECT_FALSE(browser.invoke(so, "echo", {Value(1)}).ok);  // invalidated
}

}  // namespace
}  // namespace fakebrowser
