// Event delivery of the plug-in's scriptable objects to page listeners,
// interface objects and proxies, and the zone lock.

#include <algorithm>
#include <atomic>
#include <set>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include "scripting_test_support.h"
#include "ScriptingCore/JSAPIAuto.h"
#include "tests/support/bounded_wait.h"

namespace {

using scripting_test::FakePageObjectPtr;
using scripting_test::makePageObject;

typedef boost::shared_ptr<FB::JSAPIAuto> AutoPtr;

// Only the addresses of these two ints are passed to makePageObject; objects built with the same
// address are grouped as one page when events are delivered, as the combined-call test shows.
int kPageA = 1;
int kPageB = 2;

// Firing needs the object to be held in a shared pointer, so every test object that fires comes
// from here.
AutoPtr makeApi() { return boost::make_shared<FB::JSAPIAuto>(); }

FB::VariantList args(int value) { return FB::VariantList(1, FB::variant(value)); }

TEST(EventListeners, SameHandlerOncePerNameAndNullRefused) {
  AutoPtr api = makeApi();
  FakePageObjectPtr handler = makePageObject();
  // Registering the same handler twice under "onfoo" keeps one entry: the two fires below give two
  // calls in all, not three. A plain listener is called with an empty member name, that is, as a
  // function.
  api->registerEventMethod("onfoo", handler);
  api->registerEventMethod("onfoo", handler);
  api->registerEventMethod(std::wstring(L"onbar"), handler);
  api->FireEvent("onfoo", args(1));
  api->FireEvent(std::wstring(L"onbar"), args(2));
  ASSERT_EQ(2u, handler->asyncCalls.size());
  EXPECT_EQ("", handler->asyncCalls[0].name);
  EXPECT_EQ(1, handler->asyncCalls[0].args[0].cast<int>());
  EXPECT_EQ(2, handler->asyncCalls[1].args[0].cast<int>());

  // One unregister removes the single entry, so the later fire of "onfoo" adds nothing and the
  // count stays at 2.
  api->unregisterEventMethod("onfoo", handler);
  api->unregisterEventMethod("onfoo", handler);  // not registered any more: nothing
  api->FireEvent("onfoo", args(3));
  EXPECT_EQ(2u, handler->asyncCalls.size());

  // register and unregister are overloaded for std::wstring too, so the cast picks the std::string
  // overloads and one loop tries both with a null handler.
  typedef void (FB::JSAPIImpl::*Registration)(const std::string&, const FB::JSObjectPtr&);
  for (Registration call : {static_cast<Registration>(&FB::JSAPIImpl::registerEventMethod),
                            static_cast<Registration>(&FB::JSAPIImpl::unregisterEventMethod)}) {
    try {
      (api.get()->*call)(std::string("onfoo"), FB::JSObjectPtr());
      // Reached only if the call returned normally; a null handler must throw invalid_arguments
      // with exactly that text.
      ADD_FAILURE() << "null handler accepted";
    } catch (const FB::invalid_arguments& e) {
      EXPECT_STREQ("Invalid Arguments", e.what());
    }
  }
  EXPECT_THROW(api->registerEventInterface(FB::JSObjectPtr()), FB::invalid_arguments);
  EXPECT_THROW(api->unregisterEventInterface(FB::JSObjectPtr()), FB::invalid_arguments);
}

// A page object used through its FB::JSAPI base has no event support. Each of the four calls runs
// in its own try, so one that does not throw is reported by its number and the others still run.
TEST(EventListeners, ObjectsWithoutEventSupportSayNotImplemented) {
  FakePageObjectPtr page = makePageObject();
  FB::JSAPI& plain = *page;
  FakePageObjectPtr handler = makePageObject();
  for (int operation = 0; operation < 4; ++operation) {
    try {
      if (operation == 0) plain.registerEventMethod("onfoo", handler);
      if (operation == 1) plain.unregisterEventMethod(std::wstring(L"onfoo"), handler);
      if (operation == 2) plain.registerEventInterface(handler);
      if (operation == 3) plain.unregisterEventInterface(handler);
      ADD_FAILURE() << "operation " << operation << " did not throw";
    } catch (const FB::script_error& e) {
      EXPECT_STREQ("Not implemented", e.what());
    }
  }
}

TEST(FireEvent, PlainListenersAndInterfacesAreCalledOneByOne) {
  AutoPtr api = makeApi();
  FakePageObjectPtr first = makePageObject(&kPageA);
  FakePageObjectPtr invalid = makePageObject(&kPageA);
  FakePageObjectPtr iface = makePageObject(&kPageA);
  // FireEvent skips an object marked invalid: it gets no call, while first, registered for the
  // same name, does.
  invalid->valid = false;
  api->registerEventMethod("onfoo", first);
  api->registerEventMethod("onfoo", invalid);
  api->registerEventInterface(iface);

  api->FireEvent("onfoo", args(7));
  ASSERT_EQ(1u, first->asyncCalls.size());
  EXPECT_EQ("", first->asyncCalls[0].name);
  EXPECT_TRUE(invalid->asyncCalls.empty());
  // An interface object gets its method named like the event.
  ASSERT_EQ(1u, iface->asyncCalls.size());
  EXPECT_EQ("onfoo", iface->asyncCalls[0].name);
  EXPECT_EQ(7, iface->asyncCalls[0].args[0].cast<int>());

  api->unregisterEventInterface(iface);
  api->FireEvent("onfoo", args(8));
  EXPECT_EQ(1u, iface->asyncCalls.size());
}

TEST(FireEvent, OptimizedListenerGetsOneCombinedCallPerPage) {
  AutoPtr api = makeApi();
  FakePageObjectPtr fast = makePageObject(&kPageA);
  FakePageObjectPtr second = makePageObject(&kPageA);
  FakePageObjectPtr ifaceA1 = makePageObject(&kPageA);
  FakePageObjectPtr ifaceA2 = makePageObject(&kPageA);
  FakePageObjectPtr plainB = makePageObject(&kPageB);
  FakePageObjectPtr ifaceB = makePageObject(&kPageB);
  // fast is optimized, so it alone receives one combined call for page A, listing the "onfoo"
  // listeners in registration order (fast, second) and both page A interfaces; second's "onother"
  // registration adds nothing.
  fast->optimized = true;
  api->registerEventMethod("onfoo", fast);
  api->registerEventMethod("onfoo", second);
  api->registerEventMethod("onother", second);
  api->registerEventInterface(ifaceA1);
  api->registerEventInterface(ifaceA2);
  api->registerEventMethod("onfoo", plainB);
  api->registerEventInterface(ifaceB);

  api->FireEvent("onfoo", args(1));

  ASSERT_EQ(1u, fast->multipleCalls.size());
  const scripting_test::MultipleCall& call = fast->multipleCalls[0];
  EXPECT_EQ("onfoo", call.name);
  ASSERT_EQ(2u, call.direct.size());
  EXPECT_EQ(fast, call.direct[0]);
  EXPECT_EQ(second, call.direct[1]);
  ASSERT_EQ(2u, call.ifaces.size());
  EXPECT_EQ(std::set<FB::JSObjectPtr>({ifaceA1, ifaceA2}),
            std::set<FB::JSObjectPtr>(call.ifaces.begin(), call.ifaces.end()));
  EXPECT_TRUE(fast->asyncCalls.empty());
  EXPECT_TRUE(second->asyncCalls.empty());
  EXPECT_TRUE(ifaceA1->asyncCalls.empty());
  EXPECT_TRUE(ifaceA2->asyncCalls.empty());
  // The other page is served on its own.
  EXPECT_EQ(1u, plainB->asyncCalls.size());
  EXPECT_EQ(1u, ifaceB->asyncCalls.size());
  // The recorded call lists fast itself; clearing the records drops that reference from inside
  // fast.
  fast->forgetCalls();
}

TEST(FireEvent, InterfaceWalkStopsAtTheFirstOptimizedObject) {
  AutoPtr api = makeApi();
  std::vector<FakePageObjectPtr> ifaces;
  for (int i = 0; i < 3; ++i) {
    ifaces.push_back(makePageObject(&kPageA));
    api->registerEventInterface(ifaces.back());
  }
  // Interfaces are kept by address; find the walk order.
  std::sort(ifaces.begin(), ifaces.end());
  // ifaces[0] is walked first. Being invalid, it cannot carry the combined call and is called on
  // its own with the event name; unlike an invalid plain listener in FireEvent, it is not skipped.
  // ifaces[1] is the first valid optimized object, so it carries the rest.
  ifaces[0]->valid = false;
  ifaces[0]->optimized = true;  // invalid: called one by one anyway
  ifaces[1]->optimized = true;
  ifaces[2]->optimized = true;

  api->FireEvent("onfoo", args(1));
  ASSERT_EQ(1u, ifaces[0]->asyncCalls.size());
  EXPECT_EQ("onfoo", ifaces[0]->asyncCalls[0].name);
  ASSERT_EQ(1u, ifaces[1]->multipleCalls.size());
  // The object already called is not called a second time.
  EXPECT_EQ(std::vector<FB::JSObjectPtr>({ifaces[1], ifaces[2]}),
            ifaces[1]->multipleCalls[0].ifaces);
  // No plain listener is registered, so the combined call has no direct entries, and ifaces[2] is
  // reached only through it.
  EXPECT_TRUE(ifaces[1]->multipleCalls[0].direct.empty());
  EXPECT_TRUE(ifaces[2]->asyncCalls.empty());
  ifaces[1]->forgetCalls();
}

// On this path the invalid, optimized listener and the listeners of page B each get one separate
// call whose single argument is an event map.
TEST(FireJSEvent, EveryListenerGetsTheEventObject) {
  AutoPtr api = makeApi();
  FakePageObjectPtr invalid = makePageObject(&kPageA);
  FakePageObjectPtr other = makePageObject(&kPageB);
  FakePageObjectPtr iface = makePageObject(&kPageB);
  invalid->valid = false;
  invalid->optimized = true;
  api->registerEventMethod("onload", invalid);
  api->registerEventMethod("onload", other);
  api->registerEventInterface(iface);

  // The given "type" of "x" is replaced by the event name, while "extra" passes through; expected
  // holds nine entries in all.
  FB::VariantMap members{{"type", FB::variant("x")}, {"extra", FB::variant(1)}};
  api->FireJSEvent("onload", members, args(5));

  // No validity test and no combined call on this path.
  for (const FakePageObjectPtr& listener : {invalid, other, iface}) {
    ASSERT_EQ(1u, listener->asyncCalls.size());
    EXPECT_TRUE(listener->multipleCalls.empty());
    ASSERT_EQ(1u, listener->asyncCalls[0].args.size());
  }
  EXPECT_EQ("", other->asyncCalls[0].name);
  EXPECT_EQ("onload", iface->asyncCalls[0].name);

  const FB::VariantMap& event = other->asyncCalls[0].args[0].cast<FB::VariantMap>();
  FB::JSAPIPtr self = api;
  FB::VariantMap expected{
      {"type", FB::variant("onload")},         {"target", FB::variant(self)},
      {"currentTarget", FB::variant(self)},    {"eventPhase", FB::variant(2)},
      {"bubbles", FB::variant(false)},         {"cancelable", FB::variant(false)},
      {"namespaceURI", FB::variant("onload")}, {"extra", FB::variant(1)},
      {"arguments", FB::variant(args(5))}};
  ASSERT_EQ(expected.size(), event.size());
  for (const auto& field : expected) {
    SCOPED_TRACE(field.first);
    ASSERT_TRUE(event.count(field.first));
    const FB::variant& actual = event.at(field.first);
    // Two variants count as equal here when their held types match and neither orders before the
    // other.
    EXPECT_TRUE(actual.get_type() == field.second.get_type());
    EXPECT_FALSE(actual < field.second || field.second < actual);
  }
  // The recorded events refer to the object that holds the listeners.
  for (const FakePageObjectPtr& listener : {invalid, other, iface}) listener->forgetCalls();
}

// CreateEvent sets eventPhase and arguments after copying the members: the given 0 becomes 2, and
// 9 becomes the list [3]. Without an argument list, arguments is an empty list; a null target is
// accepted.
TEST(CreateEvent, ArgumentsOverwriteAMemberOfThatName) {
  FB::VariantMap members{{"arguments", FB::variant(9)}, {"eventPhase", FB::variant(0)}};
  FB::VariantMap event = FB::CreateEvent(FB::JSAPIPtr(), "e", members, args(3));
  EXPECT_EQ(2, event["eventPhase"].cast<int>());
  EXPECT_EQ(3, event["arguments"].cast<FB::VariantList>()[0].cast<int>());
  EXPECT_TRUE(
      FB::CreateEvent(FB::JSAPIPtr(), "e", members)["arguments"].cast<FB::VariantList>().empty());
}

TEST(Invalidation, AnInvalidObjectFiresNothingButItsOwnHandlerAttribute) {
  AutoPtr api = makeApi();
  FakePageObjectPtr listener = makePageObject();
  FakePageObjectPtr attributeHandler = makePageObject();
  api->registerEventMethod("onload", listener);
  // An object set as the "onload" property is a handler attribute: the first fire reaches it and
  // the registered listener, both with argument 1.
  api->SetProperty("onload", FB::JSObjectPtr(attributeHandler));

  api->FireEvent("onload", args(1));
  EXPECT_EQ(1u, listener->asyncCalls.size());
  ASSERT_EQ(1u, attributeHandler->asyncCalls.size());
  EXPECT_EQ(1, attributeHandler->asyncCalls[0].args[0].cast<int>());

  // After invalidate, FireEvent reaches no one and FireJSEvent reaches only the attribute handler,
  // so its count goes from 1 to 2 while the listener stays at 1. That second call carries the
  // event map, not the raw argument.
  api->invalidate();
  api->FireEvent("onload", args(2));
  api->FireJSEvent("onload", args(3));
  EXPECT_EQ(1u, listener->asyncCalls.size());
  // The attribute handler of FireJSEvent runs even on an invalid object.
  ASSERT_EQ(2u, attributeHandler->asyncCalls.size());
  EXPECT_EQ("onload", attributeHandler->asyncCalls[1]
                          .args[0]
                          .cast<FB::VariantMap>()
                          .at("type")
                          .cast<std::string>());
  attributeHandler->forgetCalls();
}

TEST(Invalidation, AFailingHandlerAttributeIsSwallowed) {
  AutoPtr api = makeApi();
  // No host: its InvokeAsync throws "Cannot invoke asynchronously".
  FakePageObjectPtr handler = makePageObject();
  // With forwardAsync set and no host, the handler's async call throws. Both fire calls catch it,
  // and both attempts still appear in asyncCalls.
  handler->forwardAsync = true;
  api->SetProperty("onfoo", FB::JSObjectPtr(handler));
  EXPECT_NO_THROW(api->FireEvent("onfoo", args(1)));
  EXPECT_NO_THROW(api->FireJSEvent("onfoo", args(1)));
  EXPECT_EQ(2u, handler->asyncCalls.size());
  handler->forgetCalls();
}

TEST(Proxies, EventsAreReFiredWithTheProxyInPlaceOfTheObject) {
  AutoPtr api = makeApi();
  AutoPtr proxy = makeApi();
  FakePageObjectPtr proxyListener = makePageObject();
  proxy->registerEventMethod("onfoo", proxyListener);
  // Proxies are held weakly; gone expires at the end of the block and firing afterwards raises no
  // error for it.
  api->registerProxy(FB::JSAPIImplWeakPtr(proxy));
  {
    AutoPtr gone = makeApi();
    api->registerProxy(FB::JSAPIImplWeakPtr(gone));
  }

  FB::JSAPIPtr self = api;
  // api appears directly, inside a list and inside a map; the proxy's listener sees each replaced
  // by the proxy, while the plain value 4 is left as is.
  FB::VariantList nested{FB::variant(self), FB::variant(4)};
  FB::VariantMap map{{"who", FB::variant(self)}};
  api->FireEvent("onfoo",
                 FB::VariantList{FB::variant(self), FB::variant(nested), FB::variant(map)});

  ASSERT_EQ(1u, proxyListener->asyncCalls.size());
  const FB::VariantList& got = proxyListener->asyncCalls[0].args;
  FB::JSAPIPtr proxyApi = proxy;
  EXPECT_EQ(proxyApi, got[0].cast<FB::JSAPIPtr>());
  EXPECT_EQ(proxyApi, got[1].cast<FB::VariantList>()[0].cast<FB::JSAPIPtr>());
  EXPECT_EQ(4, got[1].cast<FB::VariantList>()[1].cast<int>());
  EXPECT_EQ(proxyApi, got[2].cast<FB::VariantMap>().at("who").cast<FB::JSAPIPtr>());

  // FireJSEvent re-fires through the proxy as well: a member holding api and the event's target
  // both come out as the proxy.
  api->FireJSEvent("onfoo", FB::VariantMap{{"m", FB::variant(self)}}, FB::VariantList());
  ASSERT_EQ(2u, proxyListener->asyncCalls.size());
  FB::VariantMap event = proxyListener->asyncCalls[1].args[0].cast<FB::VariantMap>();
  EXPECT_EQ(proxyApi, event["m"].cast<FB::JSAPIPtr>());
  EXPECT_EQ(proxyApi, event["target"].cast<FB::JSAPIPtr>());

  api->unregisterProxy(proxy);
  api->FireEvent("onfoo", args(1));
  EXPECT_EQ(2u, proxyListener->asyncCalls.size());
  proxyListener->forgetCalls();
}

TEST(Ownership, AnObjectNotOwnedBySharedPointerCannotFire) {
  // A stack object has no shared owner, so the attempt to fire throws boost::bad_weak_ptr.
  FB::JSAPIAuto unowned;
  EXPECT_THROW(unowned.FireEvent("onfoo", args(1)), boost::bad_weak_ptr);
}

// Tells when another thread waits for the member lock, which a pushed zone
// holds.
class LockWatchingApi : public FB::JSAPIAuto {
 public:
  // Lets the test see from outside that a thread is blocked on m_zoneMutex.
  bool memberLockContended() const { return m_zoneMutex.contended(); }
};

TEST(Zones, PushedZoneIsCurrentAndExcludesOtherThreads) {
  boost::shared_ptr<LockWatchingApi> api = boost::make_shared<LockWatchingApi>();
  EXPECT_EQ(0, api->getZone());
  api->setDefaultZone(1);
  EXPECT_EQ(1, api->getDefaultZone());
  api->setDefaultZone(0);

  // pushZone(2) changes the current zone, not the default, and holds the member lock until
  // popZone, so the other thread's HasMethod must wait; done is atomic because both threads touch
  // it.
  api->pushZone(2);
  EXPECT_EQ(2, api->getZone());
  EXPECT_EQ(0, api->getDefaultZone());
  std::atomic<bool> done(false);
  boost::thread other([&]() {
    api->HasMethod("toString");
    done = true;
  });
  // The other thread has reached the lock; it must still wait.
  EXPECT_TRUE(zvk_test::waitUntil("the other thread to wait for the member lock",
                                  [&]() { return api->memberLockContended(); }));
  // The other thread is known to be blocked, so done still being false shows HasMethod has not got
  // past the lock.
  EXPECT_FALSE(done);
  // popZone releases the lock, the other thread finishes, and the zone falls back to the default
  // 0.
  api->popZone();
  other.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(0, api->getZone());
}

}  // namespace
