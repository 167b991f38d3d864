// Values crossing between page and plug-in both ways, and page objects as
// the plug-in sees them (proxies), including the plug-in's own objects
// handed back.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "NpapiCore/bridge_fixture.h"
#include "ScriptingCore/DOM/Window.h"

namespace bridge_test {
namespace {

// An empty subclass, so these tests run under their own suite name with BridgeTest's setup.
class ValuesTest : public BridgeTest {};

// Signed types of 32 bits or fewer (char, short, int, and long at value 7) arrive as page numbers,
// a char as its code rather than a letter; unsigned types and long long arrive as decimal text
// even for 7; float widens to double; null object and API pointers of each kind become the page's
// null, while an empty variant becomes the default Value; a wide string reaches the page as UTF-8
// bytes.
TEST_F(ValuesTest, PluginValuesReachThePageByHeldType) {
  struct Case {
    FB::variant in;
    Value out;
  } cases[] = {
      {FB::variant(), Value()},
      {FB::variant(FB::variant_detail::null()), Value::null()},
      {true, Value(true)},
      {static_cast<char>(65), Value(65)},
      {static_cast<short>(-3), Value(-3)},
      {7, Value(7)},
      {7L, Value(7)},
      {7u, Value("7")},
      {7UL, Value("7")},
      {-7LL, Value("-7")},
      {18446744073709551615ULL, Value("18446744073709551615")},
      {2.5f, Value(2.5)},
      {2.5, Value(2.5)},
      {std::string("text\xc3\xa9"), Value("text\xc3\xa9")},
      {std::wstring(L"w\u00e9"), Value("w\xc3\xa9")},
      {FB::JSObjectPtr(), Value::null()},
      {FB::JSAPIPtr(), Value::null()},
      {FB::JSAPIWeakPtr(), Value::null()},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, since the loop gives every case the same source line.
    SCOPED_TRACE(c.out.describe());
    EXPECT_EQ(c.out, toPage(c.in));
  }
}

// The values of Long just beyond int32 and at Long's own ends; none where
// Long is no wider than int32 (a template, so that the 32-bit build never
// compiles the overflowing sums).
template <typename Long>
std::vector<Long> beyondInt32() {
  if constexpr (sizeof(Long) > sizeof(int32_t)) {
    const Long int32Max = std::numeric_limits<int32_t>::max();
    const Long int32Min = std::numeric_limits<int32_t>::min();
    // Where long is 64 bits this gives 2147483648, -2147483649 and long's two ends; the sums are
    // done in Long, so they do not overflow.
    return {int32Max + 1, int32Min - 1, std::numeric_limits<Long>::max(),
            std::numeric_limits<Long>::min()};
  } else {
    // With a 32-bit long the loop below runs zero times and only the in-range checks apply.
    return {};
  }
}

// A long is as wide as int32 on 32-bit targets only; where it is wider, a
// value beyond int32 must reach the page as a long long of that value does
// (its decimal text) instead of failing the page's call.
TEST_F(ValuesTest, LongsReachThePageAsNumbersWithinInt32AndAsTextBeyond) {
  // The int32 ends themselves still travel as numbers.
  EXPECT_EQ(Value(std::numeric_limits<int32_t>::max()),
            toPage(static_cast<long>(std::numeric_limits<int32_t>::max())));
  EXPECT_EQ(Value(std::numeric_limits<int32_t>::min()),
            toPage(static_cast<long>(std::numeric_limits<int32_t>::min())));
  // Each value, e.g. 2147483648, must reach the page as the text "2147483648", exactly as a long
  // long of that value does.
  for (long value : beyondInt32<long>()) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Value(std::to_string(value)), toPage(value));
    EXPECT_EQ(toPage(static_cast<long long>(value)), toPage(value));
  }
}

// getNPVariant copies the text into memory the fake browser allocated: UTF8Length is 3, while the
// block is 4 bytes, one more than the length.
TEST_F(ValuesTest, PluginStringsAreCopiedIntoBrowserMemory) {
  NPVariant converted;
  NPVariantSetVoid(&converted);
  host->getNPVariant(&converted, std::string("abc"));
  ASSERT_EQ(NPVariantType_String, converted.type);
  EXPECT_EQ(3u, converted.value.stringValue.UTF8Length);
  EXPECT_EQ(4, browser.memory().blockSize(converted.value.stringValue.UTF8Characters));
  // Hands the browser-allocated copy back through the host.
  host->ReleaseVariantValue(&converted);
}

// Types must match exactly; values are compared with operator< both ways, since not-less in either
// direction is taken as equal, and the empty case has no value to compare.
TEST_F(ValuesTest, PageValuesReachThePluginByType) {
  struct Case {
    Value in;
    FB::variant out;
  } cases[] = {
      {Value(), FB::variant()}, {Value::null(), FB::variant(FB::variant_detail::null())},
      {Value(false), false},    {Value(-4), -4},
      {Value(0.5), 0.5},        {Value("a\0b"), std::string("a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.describe());
    NPVariant borrowed = c.in.borrow();
    FB::variant got = host->getVariant(&borrowed);
    EXPECT_EQ(c.out.get_type(), got.get_type());
    if (!c.out.is_empty()) {
      EXPECT_FALSE(got < c.out || c.out < got);
    }
  }
  // Strings keep exactly their length, NUL bytes included.
  NPVariant withNul;
  // This string is given with an explicit length of 3, so getVariant must keep the middle NUL; the
  // "a\0b" case above expects only "a".
  NPVariantSetString(&withNul, "x\0y", 3);
  EXPECT_EQ(std::string("x\0y", 3), host->getVariant(&withNul).cast<std::string>());
}

// A list becomes a page array with a length and indexed elements; a map becomes an object whose
// names enumerate in key order, "a" before "b" though "b" was set first, and a nested list stays a
// real array.
TEST_F(ValuesTest, ListsAndMapsBecomeRealPageObjects) {
  FB::VariantList list;
  list.push_back(1);
  list.push_back(std::string("a"));
  Value array = toPage(list);
  ASSERT_TRUE(array.isObject());
  EXPECT_EQ(Value(2), browser.getProperty(array.asObject(), "length").value);
  EXPECT_EQ(Value("a"), browser.getProperty(array.asObject(), 1).value);

  FB::VariantMap map;
  map["b"] = 1;
  map["a"] = list;
  Value object = toPage(map);
  std::vector<std::string> names;
  ASSERT_TRUE(browser.enumerate(object.asObject(), &names));
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), names);
  Value inner = browser.getProperty(object.asObject(), "a").value;
  EXPECT_EQ(Value(2), browser.getProperty(inner.asObject(), "length").value);
}

// proxyOf makes a new proxy each time, so the pointers differ, yet both carry the same browser
// object as event id and the instance's NPP as context.
TEST_F(ValuesTest, PageObjectsBecomeNewProxiesEachTime) {
  Value object = page.newObject();
  FB::JSObjectPtr first = proxyOf(object);
  FB::JSObjectPtr second = proxyOf(object);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->getEventId(), second->getEventId());
  EXPECT_EQ(object.asObject(), first->getEventId());
  EXPECT_EQ(instance.npp(), first->getEventContext());
  // Back to the page as the same browser object.
  EXPECT_EQ(object, toPage(first));
}

// An object the plug-in exported comes back as a proxy flagged as its own, whose getJSAPI is api
// itself; Invoke reaches api once, and the browser's live object count does not change across the
// call.
TEST_F(ValuesTest, OwnObjectsComeBackAsThemselves) {
  PlainApiPtr api = boost::make_shared<PlainApi>();
  api->onInvoke = [](const std::string& name, const FB::VariantList&) { return FB::variant(name); };
  Value object = exported(api);
  size_t calls = browser.objects().liveCount();
  FB::JSObjectPtr proxy = proxyOf(object);
  // proxyOf returns an NPObjectAPI here, which the static cast relies on.
  auto own = boost::static_pointer_cast<FB::Npapi::NPObjectAPI>(proxy);
  EXPECT_TRUE(own->isOwnObject());
  EXPECT_EQ(api, proxy->getJSAPI());
  EXPECT_EQ("m", proxy->Invoke("m", FB::VariantList()).cast<std::string>());
  EXPECT_EQ(1u, api->calls.size());
  EXPECT_EQ(calls, browser.objects().liveCount());
  // A plug-in object converted back gives the same browser object.
  EXPECT_EQ(object, toPage(FB::JSAPIPtr(api)));
  EXPECT_EQ(object, toPage(FB::JSAPIWeakPtr(api)));

  proxy->invalidate();
  EXPECT_FALSE(own->isOwnObject());
}

// Resetting api leaves the exported browser object with no target, so converting it throws
// std::bad_cast instead of giving a proxy.
TEST_F(ValuesTest, OwnObjectWhoseTargetIsGoneCannotBeConverted) {
  PlainApiPtr api = boost::make_shared<PlainApi>();
  Value object = exported(api);
  api.reset();
  NPVariant borrowed = object.borrow();
  EXPECT_THROW(host->getVariant(&borrowed), std::bad_cast);
}

// Property reads, writes, removal and calls on the proxy act on the page model; member names list
// in definition order, and y is gone by then, so the count is 2.
TEST_F(ValuesTest, ProxyCallsBecomeBrowserCalls) {
  Value object = page.newObject();
  fakebrowser::PageModel::set(object.asObject(), "x", Value(3));
  fakebrowser::PageModel::set(object.asObject(), "twice", page.newFunction([](const ValueList& a) {
    return Value(a.at(0).asInt() * 2);
  }));
  FB::JSObjectPtr proxy = proxyOf(object);
  EXPECT_TRUE(proxy->HasProperty("x"));
  EXPECT_TRUE(proxy->HasMethod("twice"));
  EXPECT_EQ(3, proxy->GetProperty("x").convert_cast<int>());
  proxy->SetProperty("y", std::string("v"));
  EXPECT_EQ(Value("v"), fakebrowser::PageModel::get(object.asObject(), "y"));
  proxy->RemoveProperty("y");
  EXPECT_FALSE(proxy->HasProperty("y"));
  // FB::VariantList(1, 4) is one element, 4, so twice gives 8.
  EXPECT_EQ(8, proxy->Invoke("twice", FB::VariantList(1, 4)).convert_cast<int>());
  std::vector<std::string> names;
  proxy->getMemberNames(names);
  EXPECT_EQ((std::vector<std::string>{"x", "twice"}), names);
  EXPECT_EQ(2u, proxy->getMemberCount());

  // A missing property reads as undefined in a page; a failed call raises
  // the method's name.
  EXPECT_TRUE(proxy->GetProperty("missing").is_empty());
  try {
    proxy->Invoke("missing", FB::VariantList());
    // Reached only if Invoke did not throw.
    FAIL();
  } catch (const FB::script_error& e) {
    EXPECT_STREQ("missing", e.what());
  }
  EXPECT_EQ(1u, page.errors().size());

  FB::JSObjectPtr function = proxyOf(fakebrowser::PageModel::get(object.asObject(), "twice"));
  // An empty name calls the function object itself: one argument 5 gives 10.
  EXPECT_EQ(10, function->Invoke("", FB::VariantList(1, 5)).convert_cast<int>());
}

TEST_F(ValuesTest, ArraysReadByIndex) {
  Value array = page.newArray({Value(1), Value("b")});
  FB::JSObjectPtr proxy = proxyOf(array);
  EXPECT_EQ("b", proxy->GetProperty(1).cast<std::string>());
  // Converting a variant holding an array proxy reads the elements into a list.
  FB::VariantList values = FB::variant(proxy).convert_cast<FB::VariantList>();
  ASSERT_EQ(2u, values.size());
  EXPECT_EQ(1, values[0].convert_cast<int>());
}

// The worker's GetProperty is carried to the main thread, so got stays 0 until the main thread
// pumps; 3 is non-zero and so doubles as the done signal.
TEST_F(ValuesTest, ProxyUsedFromAWorkerIsCarriedToTheMainThread) {
  Value object = page.newObject();
  fakebrowser::PageModel::set(object.asObject(), "x", Value(3));
  FB::JSObjectPtr proxy = proxyOf(object);
  std::atomic<int> got{0};
  boost::thread worker([proxy, &got]() { got = proxy->GetProperty("x").convert_cast<int>(); });
  // pumpUntil keeps running queued main-thread work until the predicate holds.
  EXPECT_TRUE(browser.pumpUntil([&got]() { return got.load() != 0; }));
  worker.join();
  EXPECT_EQ(3, got.load());
  EXPECT_EQ("", browser.misuseReport());
}

// A proxy made through a second host that is then shut down and dropped becomes invalid: queries
// give defaults (false, empty, NULL context, zero members), but callMultipleFunctions throws
// script_error.
TEST_F(ValuesTest, ProxyOfAGoneHostGivesDefaults) {
  Value object = page.newObject();
  fakebrowser::PageModel::set(object.asObject(), "x", Value(3));
  FB::Npapi::NpapiBrowserHostPtr other = makeHost();
  NPVariant borrowed = object.borrow();
  FB::JSObjectPtr proxy = other->getVariant(&borrowed).cast<FB::JSObjectPtr>();
  other->shutdown();
  other.reset();

  EXPECT_FALSE(proxy->isValid());
  EXPECT_FALSE(proxy->HasProperty("x"));
  EXPECT_TRUE(proxy->GetProperty("x").is_empty());
  EXPECT_FALSE(proxy->Invoke("f", FB::VariantList()).convert_cast<bool>());
  EXPECT_EQ(NULL, proxy->getEventContext());
  EXPECT_EQ(0u, proxy->getMemberCount());
  EXPECT_THROW(proxy->callMultipleFunctions("e", FB::VariantList(), {}, {}), FB::script_error);
  // With its host gone the proxy cannot reach the browser to release its
  // reference; the test gives it back instead.
  proxy.reset();
  // Returns the reference the proxy took, through the module, since the proxy could not.
  module.ReleaseObject(object.asObject());
}

// Direct handlers are called with the arguments; interface objects have their onping member
// called. For the own object that yields "own !" with an empty name, then "own onping!"; the
// page's two handlers run later, direct before interface.
TEST_F(ValuesTest, HandlersOfAnEvent) {
  std::vector<std::string> order;
  PlainApiPtr api = boost::make_shared<PlainApi>();
  api->onInvoke = [&order](const std::string& name, const FB::VariantList& args) {
    order.push_back("own " + name + args.at(0).convert_cast<std::string>());
    return FB::variant();
  };
  Value own = exported(api);
  Value pageHandler = page.newFunction([&order](const ValueList& args) {
    order.push_back("page " + args.at(0).asString());
    return Value();
  });
  Value iface = page.newObject();
  fakebrowser::PageModel::set(iface.asObject(), "onping",
                              page.newFunction([&order](const ValueList& args) {
                                order.push_back("iface " + args.at(0).asString());
                                return Value();
                              }));
  FB::JSObjectPtr window = proxyOf(Value(page.window()));
  std::vector<FB::JSObjectPtr> direct = {proxyOf(pageHandler), proxyOf(own)};
  std::vector<FB::JSObjectPtr> ifaces = {proxyOf(iface), proxyOf(own)};
  // One argument, the text "!".
  window->callMultipleFunctions("onping", FB::VariantList(1, std::string("!")), direct, ifaces);
  // The plug-in's own handlers run at once, page handlers from timers.
  EXPECT_EQ((std::vector<std::string>{"own !", "own onping!"}), order);
  // Runs the timers that carry the page handlers.
  browser.pump();
  EXPECT_EQ((std::vector<std::string>{"own !", "own onping!", "page !", "iface !"}), order);
  EXPECT_TRUE(page.errors().empty());
}

}  // namespace
}  // namespace bridge_test

namespace bridge_test {
namespace {

// Even the plug-in's own handler is deferred when the call comes from a worker: after join ranOn
// is still the default id, and only the main thread's pump runs it.
TEST_F(ValuesTest, HandlersCalledFromAWorkerRunOnTheMainThread) {
  boost::thread::id mainId = boost::this_thread::get_id();
  boost::thread::id ranOn;
  PlainApiPtr api = boost::make_shared<PlainApi>();
  api->onInvoke = [&ranOn](const std::string&, const FB::VariantList&) {
    ranOn = boost::this_thread::get_id();
    return FB::variant();
  };
  Value own = exported(api);
  FB::JSObjectPtr window = proxyOf(Value(page.window()));
  std::vector<FB::JSObjectPtr> direct = {proxyOf(own)};
  boost::thread([window, direct]() {
    window->callMultipleFunctions("onping", FB::VariantList(), direct, {});
  }).join();
  // A default thread id means the handler has not run at all yet.
  EXPECT_EQ(boost::thread::id(), ranOn);
  browser.pump();
  EXPECT_EQ(mainId, ranOn);
}

}  // namespace
}  // namespace bridge_test
