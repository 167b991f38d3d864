// The plug-in's objects as the page sees them: every callback of the
// exported object's class, its built-in members, and the wrapper cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "NpapiCore/bridge_fixture.h"

namespace bridge_test {
namespace {

// A scriptable object of the framework's own kind, whose answers the
// exported object may keep.
class AutoApi : public FB::JSAPIAuto {
 public:
  // Method "m" is always registered; the MethodObjects setting passed in decides whether the page
  // sees it as a method or as a property.
  explicit AutoApi(MethodObjects methodObjects) : FB::JSAPIAuto("<auto>", methodObjects) {
    registerMethod("m", FB::make_method(this, &AutoApi::one));
  }
  int one() { return 1; }
};

// Counts the browser's identifier texts asked for.
int g_textRequests = 0;
// Holds the browser's own text function, so countedText can forward each request after counting
// it.
NPN_UTF8FromIdentifierFn g_browserText = nullptr;
NPUTF8* countedText(NPIdentifier identifier) {
  ++g_textRequests;
  return g_browserText(identifier);
}

// Fixture for the exported object, built over a PlainApi whose members SetUp fills in.
class ExportedTest : public BridgeTest {
 protected:
  // "a" is both a listed name and a method, "b" is a listed name and a property holding 5, and "m"
  // is a method that is not listed.
  void SetUp() override {
    BridgeTest::SetUp();
    api = boost::make_shared<PlainApi>();
    api->names = {"a", "b"};
    api->methods = {"a", "m"};
    api->props["b"] = 5;
  }

  PlainApiPtr api;
};

TEST_F(ExportedTest, MethodsAndPropertiesAsThePageAsks) {
  Value object = exported(api);
  NPObject* o = object.asObject();
  // toString is a built-in method, even though the api does not name it.
  EXPECT_TRUE(browser.hasMethod(o, "toString"));
  EXPECT_FALSE(browser.hasProperty(o, "toString"));
  EXPECT_TRUE(browser.hasMethod(o, "a"));
  EXPECT_FALSE(browser.hasMethod(o, "b"));
  EXPECT_TRUE(browser.hasProperty(o, "b"));
  EXPECT_FALSE(browser.hasProperty(o, "a"));
  // The three built-ins are reported as properties, although none of them is in `props`.
  for (const char* builtIn : {"addEventListener", "removeEventListener", "getLastException"})
    EXPECT_TRUE(browser.hasProperty(o, builtIn)) << builtIn;

  Outcome read = browser.getProperty(o, "b");
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(Value(5), read.value);
  // PlainApi::SetProperty accepts any name, so writing a new name "c" adds it.
  EXPECT_TRUE(browser.setProperty(o, "c", Value("x")).ok);
  EXPECT_EQ("x", api->props["c"].cast<std::string>());
  EXPECT_TRUE(browser.removeProperty(o, "c").ok);
  EXPECT_EQ(0u, api->props.count("c"));

  api->indexed[3] = true;
  // A numeric name goes through the int overloads, so index 3 is read from `indexed`.
  EXPECT_EQ(Value(true), browser.getProperty(o, 3).value);
}

TEST_F(ExportedTest, CallsConvertArgumentsAndResults) {
  // The handler's result is "name:first argument", so the call to "m" with 2.5 gives "m:2.5".
  api->onInvoke = [](const std::string& name, const FB::VariantList& args) {
    return FB::variant(name + ":" + args.at(0).convert_cast<std::string>());
  };
  Value object = exported(api);
  Outcome call = browser.invoke(object.asObject(), "m", {Value(2.5)});
  EXPECT_TRUE(call.ok);
  EXPECT_EQ(Value("m:2.5"), call.value);
  // A default call reaches Invoke with an empty name, which gives ":x"; construct goes to
  // Construct, which passes "new".
  EXPECT_EQ(Value(":x"), browser.invokeDefault(object.asObject(), {Value("x")}).value);
  EXPECT_EQ(Value("new:1"), browser.construct(object.asObject(), {Value(1)}).value);
  // `calls` records every entry in order, so it shows the empty name of the default call.
  EXPECT_EQ((std::vector<std::string>{"m", "", "new"}), api->calls);
}

// A method that calls the page, which calls the method again, many levels
// deeper than the argument lists kept for reuse: each level's arguments
// stay its own.
TEST_F(ExportedTest, NestedCallsKeepTheirOwnArguments) {
  Value object = exported(api);
  NPObject* o = object.asObject();
  // The start value is above 20, so std::min records the depth the recursion actually reached.
  int deepest = 100;
  api->onInvoke = [&](const std::string&, const FB::VariantList& args) {
    const int depth = args.at(0).convert_cast<int>();
    const std::string mine = "level " + std::to_string(depth);
    EXPECT_EQ(mine, args.at(1).convert_cast<std::string>());
    deepest = std::min(deepest, depth);
    if (depth > 0) {
      Outcome inner =
          browser.invoke(o, "m", {Value(depth - 1), Value("level " + std::to_string(depth - 1))});
      EXPECT_TRUE(inner.ok);
    }
    EXPECT_EQ(2u, args.size());
    // This check runs after the deeper calls have returned; if an argument list were shared
    // between levels, this level's values would have been overwritten.
    EXPECT_EQ(mine, args.at(1).convert_cast<std::string>()) << "after the nested calls";
    return FB::variant(depth);
  };
  // The outermost call returns its own depth, 20.
  EXPECT_EQ(Value(20), browser.invoke(o, "m", {Value(20), Value("level 20")}).value);
  EXPECT_EQ(0, deepest);
  // The lists are whole again afterwards.
  EXPECT_EQ(Value(3), browser.invoke(o, "m", {Value(3), Value("level 3")}).value);
}

// The proxy of a page object that the called method did not keep is kept
// by the host and stands for that object in the next call. The fixture's
// end checks that the browser got back every reference taken.
TEST_F(ExportedTest, APageObjectPassedAgainGetsTheProxyNothingKept) {
  // With keepArgs off, lastArgs holds no proxies, so only `seen`, which holds weak pointers, and
  // keptByMethod can observe them.
  api->keepArgs = false;
  std::vector<boost::weak_ptr<FB::JSObject> > seen;
  FB::JSObjectPtr keptByMethod;
  api->onInvoke = [&](const std::string& name, const FB::VariantList& args) {
    // Weak pointers record which proxy each call got without keeping that proxy alive.
    seen.push_back(args.at(0).cast<FB::JSObjectPtr>());
    if (name == "keep") keptByMethod = args.at(0).cast<FB::JSObjectPtr>();
    return args.at(0);
  };
  Value exportedApi = exported(api);
  NPObject* o = exportedApi.asObject();
  Value first = page.newObject();
  Value second = page.newObject();
  // Returning the argument hands the proxy back, and it converts back to the same page object.
  EXPECT_EQ(first, browser.invoke(o, "m", {first}).value);
  EXPECT_EQ(first, browser.invoke(o, "keep", {first}).value);
  ASSERT_TRUE(keptByMethod);
  // The first call, "m", did not keep its proxy, so the host held it and the "keep" call received
  // that same proxy.
  EXPECT_EQ(keptByMethod, seen[0].lock());
  // Kept by the method, it is not given again.
  browser.invoke(o, "m", {first});
  ASSERT_TRUE(seen[2].lock());
  // Once the method owns the earlier proxy, the next call gets a new one.
  EXPECT_NE(keptByMethod, seen[2].lock());
  // Nor for another object, which takes its place.
  browser.invoke(o, "m", {second});
  // Passing a different object releases the proxy the host was holding from the previous call.
  EXPECT_TRUE(seen[2].expired());
  ASSERT_TRUE(seen[3].lock());
  // The new proxy stands for the second object.
  EXPECT_EQ(second.asObject(), seen[3].lock()->getEventId());
}

TEST_F(ExportedTest, AKeptProxyOfAnOwnObjectIsNotGivenOnceChanged) {
  api->keepArgs = false;
  PlainApiPtr own = boost::make_shared<PlainApi>();
  Value ownObject = exported(own);
  boost::shared_ptr<FB::Npapi::NPObjectAPI> held;
  api->onInvoke = [&](const std::string& name, const FB::VariantList& args) {
    auto proxy =
        boost::static_pointer_cast<FB::Npapi::NPObjectAPI>(args.at(0).cast<FB::JSObjectPtr>());
    // Calling invalidate makes isOwnObject report false, so the first call returns false.
    if (name == "invalidate") proxy->invalidate();
    if (name == "hold") held = proxy;
    return FB::variant(proxy->isOwnObject());
  };
  Value exportedApi = exported(api);
  NPObject* o = exportedApi.asObject();
  EXPECT_EQ(Value(false), browser.invoke(o, "invalidate", {ownObject}).value);
  // The invalidated proxy is not given again: "hold" gets a proxy that still reports its own
  // object.
  EXPECT_EQ(Value(true), browser.invoke(o, "hold", {ownObject}).value);
  // The held proxy leads back to the very PlainApi behind the exported object.
  EXPECT_EQ(own, held->getJSAPI());
  // Gone since the host kept its proxy, it cannot be passed at all.
  EXPECT_EQ(Value(true), browser.invoke(o, "m", {ownObject}).value);
  held.reset();
  own.reset();
  // With both the held proxy and `own` dropped, the exported object has no target left, so passing
  // it fails.
  EXPECT_FALSE(browser.invoke(o, "m", {ownObject}).ok);
}

TEST_F(ExportedTest, AHostDroppedWithoutShutdownLetsGoOfItsKeptProxy) {
  api->keepArgs = false;
  Value object = page.newObject();
  FB::Npapi::NpapiBrowserHostPtr other = makeHost();
  // Value::adopt takes over the reference that WrapJSAPI returned.
  Value wrapper = Value::adopt(other->WrapJSAPI(api, false));
  const uint32_t before = object.asObject()->referenceCount;
  browser.invoke(wrapper.asObject(), "m", {object});
  // The second host keeps the proxy the call did not keep, which adds one reference to the page
  // object.
  EXPECT_EQ(before + 1, object.asObject()->referenceCount);
  other.reset();
  // Dropping that host without calling shutdown still returns the reference.
  EXPECT_EQ(before, object.asObject()->referenceCount);
}

TEST_F(ExportedTest, APlugInDestroyedInsideACallKeepsItsHostUntilTheCallReturns) {
  api->keepArgs = false;
  // A weak pointer, so the watch itself does not keep the host alive.
  FB::Npapi::NpapiBrowserHostWeakPtr watch(host);
  bool aliveAfterDestroy = false;
  api->onInvoke = [&](const std::string&, const FB::VariantList&) {
    // endHost moves the fixture's pointer away in the middle of the call, yet the host must
    // survive until the call returns.
    endHost();
    aliveAfterDestroy = !watch.expired();
    return FB::variant(std::string("answered"));
  };
  Value object = exported(api);
  Value pageObject = page.newObject();
  Outcome call = browser.invoke(object.asObject(), "m", {pageObject});
  EXPECT_TRUE(aliveAfterDestroy);
  EXPECT_EQ(Value("answered"), call.value);
  // Once the call has returned, nothing keeps the host alive any more.
  EXPECT_TRUE(watch.expired());
  // The object outlives its plug-in in the page, and answers nothing more.
  EXPECT_FALSE(browser.invoke(object.asObject(), "m").ok);
  EXPECT_FALSE(browser.hasMethod(object.asObject(), "m"));
  // The later invoke and hasMethod were refused before reaching the api, so only the first call
  // was recorded.
  EXPECT_EQ(1u, api->calls.size());
}

TEST_F(ExportedTest, EnumerationListsMembersThenBuiltIns) {
  Value object = exported(api);
  std::vector<std::string> names;
  ASSERT_TRUE(browser.enumerate(object.asObject(), &names));
  // The api's names come first, in their listed order, then the three built-ins.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "addEventListener", "removeEventListener",
                                      "getLastException"}),
            names);
}

TEST_F(ExportedTest, ScriptErrorsReachThePageWithTheirText) {
  api->onInvoke = [](const std::string&, const FB::VariantList&) -> FB::variant {
    throw FB::script_error("it went wrong");
  };
  Value object = exported(api);
  Outcome call = browser.invoke(object.asObject(), "m");
  // The exception is raised and the call reports success, so that the page
  // shows the message instead of a generic failure.
  EXPECT_TRUE(call.ok);
  // The message of the script_error reaches the page as the raised exception text.
  EXPECT_EQ("it went wrong", call.exception);
  EXPECT_TRUE(call.value.isUndefined());

  Outcome read = browser.getProperty(object.asObject(), "missing");
  // PlainApi::GetProperty throws the script_error "no missing", and that text too reaches the
  // page.
  EXPECT_EQ("no missing", read.exception);
}

TEST_F(ExportedTest, OtherFailuresAreContainedWithoutException) {
  // Failures that are not script errors: a bad variant cast, a std::runtime_error, and a thrown
  // int.
  struct Case {
    const char* name;
    boost::function<FB::variant()> body;
  } cases[] = {
      {"bad cast", []() { return FB::variant(std::string("x")).cast<FB::VariantMap>(); }},
      {"runtime error", []() -> FB::variant { throw std::runtime_error("internal"); }},
      {"not a std exception", []() -> FB::variant { throw 5; }},
  };
  Value object = exported(api);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler captures its own copy of the body.
    boost::function<FB::variant()> body = c.body;
    api->onInvoke = [body](const std::string&, const FB::VariantList&) { return body(); };
    // The count is taken before each case, so earlier cases do not affect the comparison.
    size_t exceptions = browser.exceptions().size();
    Outcome call = browser.invoke(object.asObject(), "m");
    EXPECT_FALSE(call.ok);
    // The call fails but raises no exception in the page.
    EXPECT_EQ(exceptions, browser.exceptions().size());
  }
}

TEST_F(ExportedTest, LastExceptionIsSharedByEveryExportedObject) {
  PlainApiPtr other = boost::make_shared<PlainApi>();
  Value first = exported(api);
  Value second = exported(other);
  // Process-wide, so earlier tests may have set it already.
  Outcome getter = browser.getProperty(second.asObject(), "getLastException");
  ASSERT_TRUE(getter.value.isObject());

  api->onInvoke = [](const std::string&, const FB::VariantList&) -> FB::variant {
    throw FB::script_error("first failed");
  };
  browser.invoke(first.asObject(), "m");
  // Calling the getter returns the message of the last script error, whichever object raised it.
  EXPECT_EQ(Value("first failed"), browser.invokeDefault(getter.value.asObject()).value);
}

TEST_F(ExportedTest, AddEventListenerRegistersUnderOnName) {
  Value object = exported(api);
  Outcome add = browser.getProperty(object.asObject(), "addEventListener");
  Outcome remove = browser.getProperty(object.asObject(), "removeEventListener");
  ASSERT_TRUE(add.value.isObject());
  Value handler = page.newFunction([](const ValueList&) { return Value(); });

  EXPECT_TRUE(browser.invokeDefault(add.value.asObject(), {Value("load"), handler}).ok);
  // A third argument is accepted, and the handler is still registered.
  EXPECT_TRUE(browser.invokeDefault(add.value.asObject(), {Value("x"), handler, Value(false)}).ok);
  EXPECT_TRUE(browser.invokeDefault(remove.value.asObject(), {Value("load"), handler}).ok);
  // The event name reaches the api with "on" put in front, and "+" or "-" marks adding or
  // removing.
  EXPECT_EQ((std::vector<std::string>{"+onload", "+onx", "-onload"}), api->events);
  // Only registering stores a handler; removing one records just the event.
  ASSERT_EQ(2u, api->handlers.size());
  EXPECT_EQ(handler.asObject(),
            boost::static_pointer_cast<FB::Npapi::NPObjectAPI>(api->handlers[0])->getNPObject());
  api->handlers.clear();

  Outcome oneArg = browser.invokeDefault(add.value.asObject(), {Value("load")});
  // Fewer than two arguments is refused with "Invalid Arguments".
  EXPECT_EQ("Invalid Arguments", oneArg.exception);
  Outcome badHandler = browser.invokeDefault(add.value.asObject(), {Value("load"), Value(3)});
  // A handler that is not an object is refused with "bad cast".
  EXPECT_EQ("bad cast", badHandler.exception);
}

TEST_F(ExportedTest, MethodObjectsAreReadOnlyProperties) {
  // "m" is also in `methods` from SetUp, but being a method object makes it a property and no
  // longer a method.
  api->methodObjects = {"m"};
  PlainApiPtr function = boost::make_shared<PlainApi>();
  function->onInvoke = [](const std::string&, const FB::VariantList&) { return FB::variant(9); };
  // GetMethodObject returns this one object whatever name is asked for.
  api->methodObject = function;
  Value object = exported(api);
  EXPECT_FALSE(browser.hasMethod(object.asObject(), "m"));
  EXPECT_TRUE(browser.hasProperty(object.asObject(), "m"));
  Outcome read = browser.getProperty(object.asObject(), "m");
  ASSERT_TRUE(read.value.isObject());
  // Calling the method object runs the function's handler, which returns 9.
  EXPECT_EQ(Value(9), browser.invokeDefault(read.value.asObject()).value);
  Outcome write = browser.setProperty(object.asObject(), "m", Value(1));
  // Writing to a method-object property is refused with this message.
  EXPECT_EQ("This property cannot be changed", write.exception);
}

// The browser asks before every call; the answers it gets must still
// follow every change of the members, the zone and the validity.
TEST_F(ExportedTest, KeptAnswersFollowMembersZoneAndValidity) {
  // MethodObjectsOff, so registered methods appear to the page as methods.
  boost::shared_ptr<AutoApi> target = boost::make_shared<AutoApi>(FB::JSAPIAuto::MethodObjectsOff);
  FB::CallMethodFunctor one = FB::make_method(target.get(), &AutoApi::one);
  Value object = exported(target);
  NPObject* o = object.asObject();
  EXPECT_TRUE(browser.hasMethod(o, "m"));
  EXPECT_FALSE(browser.hasProperty(o, "m"));
  EXPECT_FALSE(browser.hasMethod(o, "n"));
  EXPECT_TRUE(browser.hasProperty(o, "n")) << "any other name may become an attribute";
  // The browser has already asked about "n", so the answer kept from then must change once "n" is
  // registered.
  target->registerMethod("n", one);
  EXPECT_TRUE(browser.hasMethod(o, "n"));
  EXPECT_FALSE(browser.hasProperty(o, "n"));
  target->unregisterMethod("m");
  EXPECT_FALSE(browser.hasMethod(o, "m"));
  EXPECT_TRUE(browser.hasProperty(o, "m"));
  // After unregisterMethod, calling "m" is refused with a message that names it.
  EXPECT_EQ("The specified member does not exist: m", browser.invoke(o, "m").exception);
  {
    // A method registered while the scope holds zone 2 is visible only for as long as the scope
    // lasts.
    FB::ZoneScope trusted(target, 2);
    target->registerMethod("z", one);
    EXPECT_TRUE(browser.hasMethod(o, "z"));
    EXPECT_EQ(Value(1), browser.invoke(o, "z").value);
  }
  EXPECT_FALSE(browser.hasMethod(o, "z"));
  EXPECT_EQ("The specified member does not exist: z", browser.invoke(o, "z").exception);
  // After invalidate, every question is answered no and every call is refused with this message.
  target->invalidate();
  EXPECT_FALSE(browser.hasMethod(o, "n"));
  EXPECT_FALSE(browser.hasProperty(o, "n"));
  EXPECT_EQ("This object is no longer valid", browser.invoke(o, "n").exception);
}

TEST_F(ExportedTest, KeptMethodObjectStaysTheSameUntilTheMethodGoes) {
  // MethodObjectsOn, so "m" appears as a property whose value is a callable object.
  boost::shared_ptr<AutoApi> target = boost::make_shared<AutoApi>(FB::JSAPIAuto::MethodObjectsOn);
  Value object = exported(target);
  NPObject* o = object.asObject();
  EXPECT_FALSE(browser.hasMethod(o, "m"));
  EXPECT_TRUE(browser.hasProperty(o, "m"));
  Outcome first = browser.getProperty(o, "m");
  Outcome second = browser.getProperty(o, "m");
  ASSERT_TRUE(first.value.isObject());
  // Both reads give the same NPObject, because the method object is kept.
  EXPECT_EQ(first.value.asObject(), second.value.asObject());
  EXPECT_EQ(Value(1), browser.invokeDefault(first.value.asObject()).value);
  target->unregisterMethod("m");
  EXPECT_EQ("The specified member does not exist: m", browser.getProperty(o, "m").exception);
  // The kept method object itself refuses to run once its method is unregistered.
  EXPECT_EQ("The specified member does not exist: m",
            browser.invokeDefault(first.value.asObject()).exception);
}

TEST_F(ExportedTest, EachNameIsAskedOfTheBrowserOnce) {
  // A copy of the browser's table, with only the text function swapped for the counting one.
  NPNetscapeFuncs counting = browser.browserTable();
  g_browserText = counting.utf8fromidentifier;
  counting.utf8fromidentifier = &countedText;
  // From here on the module asks for identifier texts through countedText.
  module.setNetscapeFuncs(&counting);
  g_textRequests = 0;
  api->onInvoke = [](const std::string&, const FB::VariantList&) { return FB::variant(1); };
  Value object = exported(api);
  NPObject* o = object.asObject();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(browser.hasMethod(o, "m"));
    EXPECT_TRUE(browser.hasProperty(o, "b"));
    EXPECT_EQ(Value(1), browser.invoke(o, "m").value);
  }
  // Nine questions use only the two names "m" and "b", so the text of each name is fetched once
  // and then kept.
  EXPECT_EQ(2, g_textRequests);
}

// A browser may remember per class record whether a name is a method, so
// objects of different classes must not share one.
TEST_F(ExportedTest, EachClassOfObjectHasAClassRecordOfItsOwn) {
  PlainApiPtr samePlain = boost::make_shared<PlainApi>();
  boost::shared_ptr<AutoApi> direct = boost::make_shared<AutoApi>(FB::JSAPIAuto::MethodObjectsOff);
  Value a = exported(api), b = exported(samePlain), c = exported(direct);
  // Two PlainApi targets share one class record; the AutoApi gets a different one.
  EXPECT_EQ(a.asObject()->_class, b.asObject()->_class);
  EXPECT_NE(a.asObject()->_class, c.asObject()->_class);
  for (const Value* v : {&a, &b, &c})
    EXPECT_TRUE(FB::Npapi::NPJavascriptObject::IsWrapper(v->asObject()));
  // The AutoApi's own class record still routes calls, and "m" returns 1.
  EXPECT_EQ(Value(1), browser.invoke(c.asObject(), "m").value);
}

TEST_F(ExportedTest, ObjectWithoutTargetOrHostAnswersNothing) {
  Value object = exported(api);
  // Only a temporary shared pointer held the PlainApi, and wrapping with false does not keep it.
  Value orphan = exported(boost::make_shared<PlainApi>());  // its target is gone at once
  EXPECT_FALSE(browser.hasMethod(orphan.asObject(), "toString"));
  EXPECT_FALSE(browser.invoke(orphan.asObject(), "a").ok);

  endHost();
  NPObject* o = object.asObject();
  EXPECT_FALSE(browser.hasMethod(o, "toString"));
  EXPECT_FALSE(browser.hasProperty(o, "b"));
  EXPECT_FALSE(browser.getProperty(o, "b").ok);
  EXPECT_FALSE(browser.setProperty(o, "b", Value(1)).ok);
  EXPECT_FALSE(browser.removeProperty(o, "b").ok);
  EXPECT_FALSE(browser.invoke(o, "a").ok);
  EXPECT_FALSE(browser.invokeDefault(o).ok);
  EXPECT_FALSE(browser.construct(o).ok);
  std::vector<std::string> names;
  EXPECT_FALSE(browser.enumerate(o, &names));
  // None of these refusals raised an exception in the page.
  EXPECT_TRUE(browser.exceptions().empty());
}

TEST_F(ExportedTest, BrowserInvalidationReachesTheTarget) {
  Value object = exported(api);
  // Destroying the instance invalidates the target once.
  instance.destroy();
  EXPECT_EQ(1, api->invalidated);
}

TEST_F(ExportedTest, CacheGivesTheSameObjectWhileItLives) {
  NPObject* first = host->WrapJSAPI(api, false);
  uint32_t count = first->referenceCount;
  NPObject* second = host->WrapJSAPI(api, false);
  EXPECT_EQ(first, second);
  // Asking again returns the cached object and adds one reference to it.
  EXPECT_EQ(count + 1, first->referenceCount);
  host->ReleaseObject(second);
  // Releasing both references frees the cached object.
  host->ReleaseObject(first);
  // Gone: the next request makes a new one.
  Value third = exported(api);
  // A fresh object holds only the one reference that was adopted.
  EXPECT_EQ(1u, third.asObject()->referenceCount);
}

TEST_F(ExportedTest, AutoReleasedObjectKeepsItsTargetAlive) {
  boost::weak_ptr<PlainApi> watch(api);
  // Wrapping with true makes the object keep its target alive until the object itself is released.
  NPObject* object = host->WrapJSAPI(api, true);
  api.reset();
  EXPECT_FALSE(watch.expired());
  host->ReleaseObject(object);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace bridge_test

namespace bridge_test {
namespace {

TEST_F(ExportedTest, EnumerationArrayHoldsAFullIdentifierPerName) {
  Value object = exported(api);
  NPObject* o = object.asObject();
  NPIdentifier* ids = NULL;
  uint32_t count = 0;
  // The class's enumerate is called directly: two names plus three built-ins gives 5.
  ASSERT_TRUE(o->_class->enumerate(o, &ids, &count));
  ASSERT_EQ(5u, count);
  // The block is allocated by the browser and holds exactly one NPIdentifier per name, for example
  // 5 × 8 = 40 bytes where identifiers are 8 bytes.
  EXPECT_EQ(static_cast<int64_t>(count * sizeof(NPIdentifier)), browser.memory().blockSize(ids));
  EXPECT_EQ("getLastException", host->StringFromIdentifier(ids[4]));
  // The caller owns the array and frees it through the browser's allocator.
  host->MemFree(ids);
}

}  // namespace
}  // namespace bridge_test
