// Page objects (asynchronous calls through the host, reading arrays and
// objects, conversions to object references) and function objects.

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include "scripting_test_support.h"
#include "ScriptingCore/JSFunction.h"
#include "test_api.h"
#include "tests/support/bounded_wait.h"

namespace {

using FB::variant;
using FB::VariantList;
using scripting_test::FakePageObject;
using scripting_test::FakePageObjectPtr;
using scripting_test::StandInHost;
using scripting_test::StandInHostPtr;
using scripting_test::TestApi;

typedef boost::shared_ptr<TestApi> TestApiPtr;

// Builds a fake page array the way page arrays are read: a "length" property plus one property per
// index named by FakePageObject::indexName. Tests may overwrite "length" to try lengths that do
// not match the stored elements.
FakePageObjectPtr pageArray(const VariantList& values) {
  FakePageObjectPtr array = scripting_test::makePageObject();
  array->properties["length"] = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    array->properties[FakePageObject::indexName(static_cast<int>(i))] = values[i];
  }
  return array;
}

FakePageObjectPtr hostedPageObject(const StandInHostPtr& host) {
  FakePageObjectPtr object = boost::make_shared<FakePageObject>(host);
  object->forwardAsync = true;
  return object;
}

// Function objects

TEST(JSFunction, CallAndApplyReachTheOwnersMethod) {
  TestApiPtr api = boost::make_shared<TestApi>();
  FB::JSAPIPtr add = api->GetMethodObject("add");
  variant pageThis = variant(FB::variant_detail::null());
  // call takes the page's this first and the arguments after it: 1 + 2 = 3. apply takes this and
  // one list. An empty name calls without this: 3 + 4 = 7.
  EXPECT_EQ(3, add->Invoke("call", {pageThis, variant(1), variant(2)}).cast<int>());
  EXPECT_EQ(
      3,
      add->Invoke("apply", {pageThis, variant(VariantList{variant(1), variant(2)})}).cast<int>());
  // A page array is read through "length" and the indexes.
  FB::JSObjectPtr array = pageArray({variant(4), variant("5")});
  // The page array holds 4 and the string "5"; the sum 9 shows the string is converted to a number
  // before add runs.
  EXPECT_EQ(9, add->Invoke("apply", {pageThis, variant(array)}).cast<int>());
  EXPECT_EQ(7, add->Invoke("", {variant(3), variant(4)}).cast<int>());

  FB::JSAPIPtr optional = api->GetMethodObject("optional");
  // lastVariant is set to 1 first, so an empty value afterwards shows optional ran with its
  // argument left out, both through apply with only this and through call with nothing at all.
  api->lastVariant = 1;
  optional->Invoke("apply", {pageThis});
  EXPECT_TRUE(api->lastVariant.is_empty());
  api->lastVariant = 1;
  optional->Invoke("call", {});
  EXPECT_TRUE(api->lastVariant.is_empty());
  // The owner's failures pass through unchanged.
  try {
    // add gets this and 1 only, so its second argument is missing.
    add->Invoke("call", {pageThis, variant(1)});
    FAIL() << "no failure";
  } catch (const FB::invalid_arguments& e) {
    EXPECT_STREQ("Error: Argument 2is not optional.", e.what());
  }
}

TEST(JSFunction, MembersOfAFunctionObject) {
  TestApiPtr api = boost::make_shared<TestApi>();
  // Built directly with a name and zone 0; toString and the "value" property both give the name
  // followed by "()".
  FB::JSFunction function(api, std::string("getVersion"), 0);
  EXPECT_EQ("getVersion()", function.Invoke("toString", {}).cast<std::string>());
  EXPECT_EQ("getVersion()", function.GetProperty("value").cast<std::string>());
  // The function object answers all four names as its own methods and none as a method object.
  for (const char* name : {"", "call", "apply", "toString"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(function.HasMethod(name));
    EXPECT_FALSE(function.HasMethodObject(name));
  }
  EXPECT_FALSE(function.HasProperty("call"));
  EXPECT_FALSE(function.HasProperty("apply"));
  // No reserved names, and no method objects of its own.
  EXPECT_TRUE(function.HasProperty("style"));
  EXPECT_THROW(function.GetProperty("toString"), FB::invalid_member);
  // The std::wstring constructor also gives a working function: calling noArgs returns "done".
  FB::JSFunction wide(api, std::wstring(L"noArgs"), 0);
  EXPECT_EQ("done", wide.Invoke("", {}).cast<std::string>());
}

TEST(JSFunction, OwnerGoneMeansInvalidObject) {
  TestApiPtr api = boost::make_shared<TestApi>();
  FB::JSAPIPtr function = api->GetMethodObject("noArgs");
  boost::weak_ptr<TestApi> watch(api);
  api.reset();
  EXPECT_TRUE(watch.expired());  // the function does not keep it alive
  // With the owner gone, each way of calling throws script_error "Invalid JSAPI object".
  for (const char* how : {"", "call", "apply"}) {
    try {
      function->Invoke(how, {});
      ADD_FAILURE() << "call succeeded";
    } catch (const FB::script_error& e) {
      EXPECT_STREQ("Invalid JSAPI object", e.what());
    }
  }
}

TEST(JSFunction, RunsInTheZoneItWasReadIn) {
  TestApiPtr api = boost::make_shared<TestApi>();
  FB::JSAPIPtr trustedFunction;
  {
    // ZoneScope keeps api in zone 2 until the end of the block; "secret" is registered there and
    // its method object read there.
    FB::ZoneScope trusted(api, 2);
    api->registerMethod("secret", FB::make_method(api.get(), &TestApi::noArgs));
    trustedFunction = api->GetMethodObject("secret");
    EXPECT_NE(trustedFunction, api->GetMethodObject("toString"));
  }
  // Back in zone 0, "secret" is not found by name, yet the object read in zone 2 still runs it and
  // returns "done", and the current zone is 0 again afterwards.
  EXPECT_THROW(api->Invoke("secret", {}), FB::invalid_member);
  EXPECT_EQ("done", trustedFunction->Invoke("", {}).cast<std::string>());
  EXPECT_EQ(0, api->getZone());
  // The cache is per zone.
  FB::JSAPIPtr publicToString = api->GetMethodObject("toString");
  FB::ZoneScope trusted(api, 2);
  EXPECT_NE(publicToString, api->GetMethodObject("toString"));
}

// Reading page objects

TEST(JSObjectValues, ArraysAndObjectsAreReadFromThePage) {
  FakePageObjectPtr object = scripting_test::makePageObject();
  // toString is left out of the converted map, so only a and b come back.
  object->properties = {{"a", variant(1)}, {"b", variant("x")}, {"toString", variant(2)}};
  FB::VariantMap map = variant(FB::JSObjectPtr(object)).convert_cast<FB::VariantMap>();
  ASSERT_EQ(2u, map.size());
  EXPECT_EQ(1, map["a"].cast<int>());
  EXPECT_EQ("x", map["b"].cast<std::string>());

  FB::VariantMap existing{{"a", variant(9)}};
  // GetObjectValues keeps a key the target map already has: a stays 9 rather than the page's 1.
  FB::JSObject::GetObjectValues(object, existing);
  EXPECT_EQ(9, existing["a"].cast<int>());

  VariantList list =
      variant(FB::JSObjectPtr(pageArray({variant(3), variant(true)}))).convert_cast<VariantList>();
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(3, list[0].cast<int>());
  EXPECT_TRUE(list[1].cast<bool>());
}

// The page says how long its array is; only sane lengths are read.
TEST(JSObjectValues, ArrayLengthsThePageMadeUp) {
  // Lengths are cut to whole numbers (2.7 reads 2), negative and NaN read nothing, and 1048576 is
  // the largest accepted; more throws script_error. In that case only two indexes exist, yet
  // 1048576 entries come back, so a missing index does not end the read.
  const struct {
    variant length;
    size_t read;  // elements read; SIZE_MAX: refused
  } cases[] = {
      {variant(2.0), 2},
      {variant(2.7), 2},
      {variant(-1.0), 0},
      {variant(std::nan("")), 0},
      {variant(0), 0},
      {variant(1048576.0), 1048576},
      {variant(1048577.0), SIZE_MAX},
      {variant(4294967295.0), SIZE_MAX},
      {variant(1e300), SIZE_MAX},
      {variant(HUGE_VAL), SIZE_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length.convert_cast<std::string>());
    FakePageObjectPtr array = pageArray({variant(1), variant(2)});
    array->properties["length"] = c.length;
    VariantList list;
    if (c.read == SIZE_MAX) {
      EXPECT_THROW(FB::JSObject::GetArrayValues(array, list), FB::script_error);
    } else {
      FB::JSObject::GetArrayValues(array, list);
      EXPECT_EQ(c.read, list.size());
    }
  }
}

TEST(JSObjectValues, PageErrorsBecomePlainScriptErrors) {
  FakePageObjectPtr array = pageArray({variant(1), variant(2)});
  // Reading index "1" fails inside the page object; the conversion throws exactly
  // FB::script_error, not a subclass, with the member name in its text.
  array->failingProperty = "1";
  try {
    variant(FB::JSObjectPtr(array)).convert_cast<VariantList>();
    FAIL() << "no failure";
  } catch (const FB::script_error& e) {
    EXPECT_TRUE(typeid(e) == typeid(FB::script_error));
    EXPECT_STREQ("The specified member does not exist: 1", e.what());
  }
  FakePageObjectPtr object = scripting_test::makePageObject();
  object->properties["broken"] = 1;
  object->failingProperty = "broken";
  EXPECT_THROW(variant(FB::JSObjectPtr(object)).convert_cast<FB::VariantMap>(), FB::script_error);
}

// Conversions to object references, lists and maps

template <class T>
void expectCastFailure(const variant& held, const std::type_info& to) {
  // The failure must name the held variant's type as from and the given type as to.
  try {
    held.convert_cast<T>();
    ADD_FAILURE() << "converted";
  } catch (const FB::bad_variant_cast& e) {
    EXPECT_STREQ(held.get_type().name(), e.from);
    EXPECT_STREQ(to.name(), e.to);
  }
}

TEST(ObjectConversions, ReferencesListsAndMaps) {
  TestApiPtr api = boost::make_shared<TestApi>();
  FB::JSAPIPtr apiRef = api;
  FakePageObjectPtr page = scripting_test::makePageObject();
  FakePageObjectPtr wrapper = scripting_test::makePageObject();
  wrapper->wrapped = api;

  // Undefined, null and an empty page reference all convert to an empty pointer rather than
  // throwing.
  EXPECT_FALSE(variant().convert_cast<FB::JSObjectPtr>());
  EXPECT_FALSE(variant(FB::variant_detail::null()).convert_cast<FB::JSObjectPtr>());
  EXPECT_FALSE(variant(FB::JSObjectPtr()).convert_cast<FB::JSAPIPtr>());
  EXPECT_EQ(page, variant(FB::JSObjectPtr(page)).convert_cast<FB::JSObjectPtr>());
  // A live weak reference converts to its object, and a JSAPIPtr holding a page object converts to
  // that page object.
  EXPECT_EQ(apiRef, variant(FB::JSAPIWeakPtr(api)).convert_cast<FB::JSAPIPtr>());
  EXPECT_EQ(page, variant(FB::JSAPIPtr(page)).convert_cast<FB::JSObjectPtr>());
  // A page object wrapping one of the plug-in's objects gives that object.
  EXPECT_EQ(apiRef, variant(FB::JSObjectPtr(wrapper)).convert_cast<FB::JSAPIPtr>());
  EXPECT_EQ(wrapper, variant(FB::JSObjectPtr(wrapper)).convert_cast<FB::JSObjectPtr>());

  // A string asked for as a JSObjectPtr reports JSAPIPtr as the target, and a plug-in object
  // reports FB::JSObject; can_be_type gives the same answer as convert_cast for these two values.
  expectCastFailure<FB::JSObjectPtr>(variant("text"), typeid(FB::JSAPIPtr));
  expectCastFailure<FB::JSObjectPtr>(variant(apiRef), typeid(FB::JSObject));
  EXPECT_FALSE(variant("text").can_be_type<FB::JSObjectPtr>());
  EXPECT_TRUE(variant(FB::JSObjectPtr(page)).can_be_type<FB::JSObjectPtr>());

  VariantList held{variant(1)};
  // A held list or map converts to itself; a number or string asked for as a list or map fails
  // with JSObjectPtr as the target.
  EXPECT_EQ(1u, variant(held).convert_cast<VariantList>().size());
  FB::VariantMap heldMap{{"k", variant(1)}};
  EXPECT_EQ(1u, variant(heldMap).convert_cast<FB::VariantMap>().size());
  expectCastFailure<VariantList>(variant(5), typeid(FB::JSObjectPtr));
  expectCastFailure<FB::VariantMap>(variant("x"), typeid(FB::JSObjectPtr));
  // Undefined reads as a missing object: an empty list.
  EXPECT_TRUE(variant().convert_cast<VariantList>().empty());

  {
    TestApiPtr gone = boost::make_shared<TestApi>();
    FB::JSAPIWeakPtr weak(gone);
    // A weak reference whose object is gone converts to an empty JSAPIPtr, not an error.
    variant stale(weak);
    gone.reset();
    EXPECT_FALSE(stale.convert_cast<FB::JSAPIPtr>());
  }
}

TEST(ObjectConversions, OrderingByIdentity) {
  FakePageObjectPtr page = scripting_test::makePageObject();
  FB::JSObjectPtr one(page);
  FB::JSObjectPtr same(page);
  FB::JSObjectPtr other(scripting_test::makePageObject());
  // Two pointers to one object are equivalent, neither below the other; two different objects are
  // strictly ordered one way or the other.
  EXPECT_FALSE(variant(one) < variant(same) || variant(same) < variant(one));
  EXPECT_TRUE(variant(one) < variant(other) || variant(other) < variant(one));
}

// Asynchronous calls through the host

TEST(InvokeAsync, RunsTheCallFromAPageTimerLater) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  FakePageObjectPtr function = hostedPageObject(host);
  boost::weak_ptr<FakePageObject> watch(function);

  // Each InvokeAsync queues one main-thread call, and the queued calls keep the object alive after
  // the test drops its pointer.
  function->InvokeAsync("", {variant(1)});
  function->InvokeAsync("report", {variant(2)});
  function.reset();
  ASSERT_FALSE(watch.expired());  // kept alive until the call has run
  EXPECT_EQ(2u, host->mainThreadCalls.size());

  // Running the main-thread calls does not invoke the object: each becomes a page timer holding
  // delay 0, the function and the arguments, plus the member name when there is one, so timers[1]
  // has 4 entries.
  EXPECT_EQ(2, host->runMainThreadCalls());
  ASSERT_EQ(2u, host->timers.size());
  EXPECT_EQ(3u, host->timers[0].size());  // delay, function, arguments
  EXPECT_EQ(0, host->timers[0][0].cast<int>());
  EXPECT_EQ(4u, host->timers[1].size());  // ... and the member name
  EXPECT_EQ("report", host->timers[1][3].cast<std::string>());
  EXPECT_TRUE(watch.lock()->invokes.empty());  // nothing ran inside the plug-in's call

  // Only the timers call the object, in the order the calls were made.
  host->runPageTimers();
  FakePageObjectPtr ran = watch.lock();
  ASSERT_EQ(2u, ran->invokes.size());
  EXPECT_EQ("", ran->invokes[0].name);
  EXPECT_EQ(1, ran->invokes[0].args[0].cast<int>());
  EXPECT_EQ("report", ran->invokes[1].name);
  EXPECT_EQ(2, ran->invokes[1].args[0].cast<int>());
}

TEST(InvokeAsync, SetPropertyAsyncSetsOnTheMainThread) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  FakePageObjectPtr object = hostedPageObject(host);
  object->SetPropertyAsync("answer", variant(42));
  EXPECT_FALSE(object->properties.count("answer"));
  host->runMainThreadCalls();
  EXPECT_EQ(42, object->properties["answer"].cast<int>());
}

TEST(InvokeAsync, PageGoneThrowsAtOnce) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  FakePageObjectPtr object = hostedPageObject(host);
  // With the host gone, both operations throw std::runtime_error at once instead of queuing.
  host.reset();
  for (int operation = 0; operation < 2; ++operation) {
    try {
      if (operation == 0) object->InvokeAsync("", {});
      if (operation == 1) object->SetPropertyAsync("x", variant(1));
      ADD_FAILURE() << "operation " << operation << " did not throw";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Cannot invoke asynchronously", e.what());
    }
  }
}

TEST(InvokeAsync, HostGoneBeforeTheCallRunsIsContained) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  FakePageObjectPtr object = hostedPageObject(host);
  object->InvokeAsync("", {variant(1)});
  // The queued call is moved out of the host before the host is released, so it can be run by hand
  // afterwards.
  std::deque<std::pair<void (*)(void*), void*> > pending;
  pending.swap(host->mainThreadCalls);
  host.reset();
  // The main-thread step meets a missing host: nothing escapes to the caller
  // of the hand-over, and nothing runs.
  EXPECT_NO_THROW(pending.front().first(pending.front().second));
  EXPECT_TRUE(object->invokes.empty());
}

TEST(InvokeAsync, RefusedOrShutDownHandOversNeverRun) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  FakePageObjectPtr object = hostedPageObject(host);
  // A host that refuses calls queues nothing; after shutDown nothing is queued either, and
  // ScheduleAsyncCall returns false.
  host->refuseCalls = true;
  object->InvokeAsync("", {});
  EXPECT_TRUE(host->mainThreadCalls.empty());
  host->refuseCalls = false;
  host->shutDown();
  object->SetPropertyAsync("x", variant(1));
  EXPECT_TRUE(host->mainThreadCalls.empty());
  EXPECT_FALSE(host->ScheduleAsyncCall([](void*) {}, nullptr));
}

TEST(InvokeAsync, EventsFiredOnAWorkerThreadReachThePageOnTheMainThread) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  TestApiPtr api = boost::make_shared<TestApi>();
  FakePageObjectPtr listener = hostedPageObject(host);
  api->registerEventMethod("onprogress", listener);
  // Fifty events fired on a worker reach the listener through the main-thread queue and page
  // timers, all of them and in firing order.
  const int kEvents = 50;
  boost::thread worker([&]() {
    for (int i = 0; i < kEvents; ++i) api->FireEvent("onprogress", {variant(i)});
  });
  int ran = 0;
  // The test is the main thread: it keeps running handed-over calls while
  // the worker fires.
  EXPECT_TRUE(zvk_test::waitUntil(
      "the worker's events to be handed to the main thread", [&]() { return ran >= kEvents; },
      [&]() { ran += host->runMainThreadCalls(); }));
  worker.join();
  host->runPageTimers();
  ASSERT_EQ(static_cast<std::size_t>(kEvents), listener->invokes.size());
  for (int i = 0; i < kEvents; ++i) EXPECT_EQ(i, listener->invokes[i].args[0].cast<int>());
}

TEST(BrowserHostSlice, MainThreadCallsAreContainedAndDelegateOptional) {
  StandInHostPtr host = boost::make_shared<StandInHost>();
  EXPECT_TRUE(host->isMainThread());
  bool otherThreadIsMain = true;
  boost::thread([&]() { otherThreadIsMain = host->isMainThread(); }).join();
  EXPECT_FALSE(otherThreadIsMain);

  boost::shared_ptr<int> owner = boost::make_shared<int>(0);
  // Scheduled functions that throw, whether script_error or the bad_variant_cast from converting
  // "x" to int, are contained by runMainThreadCalls; the third still runs, leaving *owner at 1.
  host->ScheduleOnMainThread(owner, []() { throw FB::script_error("dropped"); });
  host->ScheduleOnMainThread(owner, []() { variant("x").convert_cast<int>(); });
  host->ScheduleOnMainThread(owner, [owner]() { ++*owner; });
  EXPECT_NO_THROW(host->runMainThreadCalls());
  EXPECT_EQ(1, *owner);

  FakePageObjectPtr function = hostedPageObject(host);
  // delayedInvoke returns 1 and stores its delay, 5, as the timer's first entry; with
  // withoutDelegate set it returns -1.
  EXPECT_EQ(1, host->delayedInvoke(5, function, {variant(1)}));
  EXPECT_EQ(5, host->timers.front()[0].cast<int>());
  host->withoutDelegate = true;
  EXPECT_EQ(-1, host->delayedInvoke(0, function, {}));
}

}  // namespace
