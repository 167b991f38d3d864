// Member tables of JSAPIAuto: the method adapters, properties, attributes,
// zones, enumeration and every failure text the page can see.

#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "scripting_test_support.h"
#include "ScriptingCore/JSFunction.h"
#include "test_api.h"

namespace {

using FB::variant;
using FB::VariantList;
using scripting_test::TestApi;

typedef boost::shared_ptr<TestApi> TestApiPtr;

std::string name(const std::type_info& type) { return type.name(); }

std::string conversionAt(const std::type_info& from, const std::type_info& to, int index) {
  return "Invalid argument conversion from " + name(from) + " to " + name(to) + " at index " +
         std::to_string(index);
}

struct FailureCase {
  const char* label;
  std::function<void(TestApi&)> operation;
  std::function<bool(const FB::script_error&)> isExpectedKind;
  std::string text;
};

bool isInvalidArguments(const FB::script_error& e) {
  return dynamic_cast<const FB::invalid_arguments*>(&e) != nullptr;
}
bool isInvalidMember(const FB::script_error& e) {
  return dynamic_cast<const FB::invalid_member*>(&e) != nullptr;
}
// A plain script error, not one of the more specific kinds.
bool isPlainScriptError(const FB::script_error& e) {
  return !isInvalidArguments(e) && !isInvalidMember(e);
}

std::function<void(TestApi&)> invoke(const std::string& method, const VariantList& args) {
  return [method, args](TestApi& api) { api.Invoke(method, args); };
}

TEST(JSAPIAutoFailures, MessageTexts) {
  std::string text = name(typeid(std::string));
  std::string integer = name(typeid(int));
  scripting_test::FakePageObjectPtr page = scripting_test::makePageObject();
  const FailureCase cases[] = {
      {"missing typed argument", invoke("takeInt", {}), isInvalidArguments,
       "Error: Argument 1is not optional."},
      {"missing second argument", invoke("add", {variant(1)}), isInvalidArguments,
       "Error: Argument 2is not optional."},
      {"unconvertible argument", invoke("takeInt", {variant("x")}), isInvalidArguments,
       conversionAt(typeid(std::string), typeid(int), 1)},
      {"too many arguments", invoke("takeInt", {variant(1), variant(2)}), isInvalidArguments,
       "Too many arguments, expected 1."},
      {"too many for two", invoke("add", {variant(1), variant(2), variant(3)}), isInvalidArguments,
       "Too many arguments, expected 2."},
      {"earlier conversion before the count", invoke("add", {variant("x"), variant(1), variant(3)}),
       isInvalidArguments, conversionAt(typeid(std::string), typeid(int), 1)},
      {"not an object", invoke("takeFour", {variant("a"), variant(1), variant("o"), variant(1)}),
       isInvalidArguments, conversionAt(typeid(std::string), typeid(FB::JSAPIPtr), 3)},
      {"too many for four",
       invoke("takeFour",
              {variant("a"), variant(1), variant(FB::JSObjectPtr(page)), variant(1), variant(5)}),
       isInvalidArguments, "Too many arguments, expected 4."},
      {"conversion inside a method", invoke("convertsInside", {variant("x")}), isInvalidArguments,
       "Could not convert from " + text + " to " + integer},
      {"conversion inside a setter", [](TestApi& api) { api.SetProperty("number", variant("x")); },
       isInvalidArguments, "Could not convert from " + text + " to " + integer},
      {"unknown method", invoke("nope", {}), isInvalidMember,
       "The specified member does not exist: nope"},
      {"never set property", [](TestApi& api) { api.GetProperty("unset"); }, isInvalidMember,
       "The specified member does not exist: unset"},
      {"invoking an attribute", invoke("fixed", {}), isInvalidMember,
       "The specified member does not exist: fixed"},
      {"invoke constructor", invoke("constructor", {}), isInvalidMember,
       "The specified member does not exist: constructor"},
      {"construct", [](TestApi& api) { api.Construct({}); }, isInvalidMember,
       "The specified member does not exist: constructor"},
      {"set read-only through the page", invoke("setAttribute", {variant("fixed"), variant(1)}),
       isPlainScriptError, "Cannot set read-only property fixed"},
      {"remove read-only", [](TestApi& api) { api.unregisterAttribute("fixed"); },
       isPlainScriptError, "Cannot remove read-only property fixed"},
      {"removing a missing index", [](TestApi& api) { api.RemoveProperty(6); }, isInvalidMember,
       "The specified member does not exist: 6"},
      {"member's own script error", invoke("fails", {}), isPlainScriptError, "custom failure"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    TestApiPtr api = boost::make_shared<TestApi>();
    try {
      c.operation(*api);
      ADD_FAILURE() << "no failure";
    } catch (const FB::script_error& e) {
      EXPECT_TRUE(c.isExpectedKind(e));
      EXPECT_EQ(c.text, e.what());
    }
  }
}

TEST(JSAPIAutoFailures, EveryAccessAfterInvalidateFails) {
  const std::function<void(TestApi&)> accesses[] = {
      invoke("toString", {}),
      [](TestApi& api) { api.GetProperty("value"); },
      [](TestApi& api) { api.SetProperty("x", variant(1)); },
      [](TestApi& api) { api.RemoveProperty("x"); },
      [](TestApi& api) { api.GetProperty(0); },
      [](TestApi& api) { api.SetProperty(0, variant(1)); },
      [](TestApi& api) { api.RemoveProperty(0); },
      [](TestApi& api) { api.GetMethodObject("toString"); },
      [](TestApi& api) { api.Construct({}); },
  };
  TestApiPtr api = boost::make_shared<TestApi>();
  api->invalidate();
  for (const auto& access : accesses) {
    try {
      access(*api);
      ADD_FAILURE() << "access succeeded";
    } catch (const FB::object_invalidated& e) {
      EXPECT_STREQ("This object is no longer valid", e.what());
    }
  }
  EXPECT_FALSE(api->HasMethod("toString"));
  EXPECT_FALSE(api->HasMethodObject("toString"));
  EXPECT_FALSE(api->HasProperty("value"));
  EXPECT_FALSE(api->HasProperty(0));
  // Enumeration still answers.
  EXPECT_EQ(14u, api->getMemberCount());
}

TEST(JSAPIAutoMethods, ArgumentsAreConvertedAndResultsReturned) {
  TestApiPtr api = boost::make_shared<TestApi>();
  EXPECT_EQ(5, api->Invoke("takeInt", {variant("5")}).cast<int>());
  EXPECT_EQ(5, api->lastInt);
  EXPECT_EQ(7, api->Invoke("add", {variant(3.5), variant("4")}).cast<int>());
  // No parameters: extra arguments are ignored.
  EXPECT_EQ("done",
            api->Invoke("noArgs", {variant(1), variant(2), variant(3)}).cast<std::string>());
  // A variant parameter is optional.
  EXPECT_TRUE(api->Invoke("optional", {}).is_empty());
  EXPECT_TRUE(api->lastVariant.is_empty());
  EXPECT_TRUE(api->lastVariant.get_type() == typeid(void));

  scripting_test::FakePageObjectPtr page = scripting_test::makePageObject();
  variant result =
      api->Invoke("takeFour", {variant(12), variant(true), variant(FB::JSObjectPtr(page))});
  EXPECT_TRUE(result.is_empty());
  EXPECT_EQ("12", api->lastText);
  EXPECT_EQ(1, api->lastInt);
  EXPECT_EQ(page, api->lastObject);
  EXPECT_TRUE(api->lastVariant.is_empty());
  // Undefined and null give a null object.
  api->Invoke("takeFour", {variant("a"), variant(2), variant(FB::variant_detail::null())});
  EXPECT_FALSE(api->lastObject);

  EXPECT_EQ("<test object>", api->Invoke("toString", {}).cast<std::string>());
  EXPECT_EQ(std::wstring(L"<test object>"),
            api->Invoke(std::wstring(L"toString"), {}).convert_cast<std::wstring>());
}

TEST(JSAPIAutoProperties, DynamicAttributesAndReservedNames) {
  TestApiPtr api = boost::make_shared<TestApi>();
  EXPECT_TRUE(api->HasProperty("later"));
  EXPECT_THROW(api->GetProperty("later"), FB::invalid_member);
  api->SetProperty("later", variant(3));
  EXPECT_EQ(3, api->GetProperty("later").cast<int>());
  std::vector<std::string> names;
  api->getMemberNames(names);
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "later"));

  EXPECT_FALSE(api->HasProperty("style"));
  api->SetProperty("style", variant(1));
  EXPECT_EQ(1, api->getAttribute("style").cast<int>());

  // Built-in properties ignore writes and stay; a dynamic attribute goes.
  api->SetProperty("value", variant("other"));
  api->SetProperty("valid", variant(false));
  api->RemoveProperty("value");
  EXPECT_EQ("<test object>", api->GetProperty("value").cast<std::string>());
  EXPECT_TRUE(api->GetProperty("valid").cast<bool>());
  api->RemoveProperty("later");
  EXPECT_THROW(api->GetProperty("later"), FB::invalid_member);
  // Read-only attributes and methods are not removed.
  api->RemoveProperty("fixed");
  api->RemoveProperty("takeInt");
  EXPECT_EQ(9, api->GetProperty("fixed").cast<int>());
  EXPECT_TRUE(api->HasMethod("takeInt"));

  api->SetProperty("number", variant("42"));
  EXPECT_EQ(42, api->number);
  EXPECT_EQ(42, api->GetProperty("number").cast<int>());
}

TEST(JSAPIAutoProperties, IndexedAccess) {
  TestApiPtr api = boost::make_shared<TestApi>();
  EXPECT_TRUE(api->HasProperty(-1));
  EXPECT_TRUE(api->GetProperty(5).is_empty());
  api->SetProperty(-5, variant("x"));
  EXPECT_EQ("x", api->GetProperty(-5).cast<std::string>());
  EXPECT_EQ("x", api->GetProperty("-5").cast<std::string>());
  api->RemoveProperty(-5);
  EXPECT_TRUE(api->GetProperty(-5).is_empty());
}

TEST(JSAPIAutoMembers, FreshObjectListsTheBuiltInsInByteOrder) {
  boost::shared_ptr<FB::JSAPIAuto> api = boost::make_shared<FB::JSAPIAuto>();
  std::vector<std::string> names;
  api->getMemberNames(names);
  EXPECT_EQ(
      std::vector<std::string>({"getAttribute", "setAttribute", "toString", "valid", "value"}),
      names);
  EXPECT_EQ(5u, api->getMemberCount());
  std::vector<std::wstring> wide;
  api->getMemberNames(wide);
  EXPECT_EQ(L"getAttribute", wide.front());
  EXPECT_EQ("<JSAPI-Auto Javascript Object>", api->ToString());

  api->Invoke("setAttribute", {variant("color"), variant("red")});
  EXPECT_EQ("red", api->Invoke("getAttribute", {variant("color")}).cast<std::string>());
  EXPECT_TRUE(api->Invoke("getAttribute", {variant("none")}).is_empty());
  api->unregisterMethod("toString");
  api->unregisterMethod("missing");
  EXPECT_FALSE(api->HasMethod("toString"));
}

TEST(JSAPIAutoZones, MembersOfAHigherZoneAreHidden) {
  TestApiPtr api = boost::make_shared<TestApi>();
  {
    FB::ZoneScope trusted(api, 2);
    api->registerMethod("secret", FB::make_method(api.get(), &TestApi::noArgs));
    api->registerAttribute("secretValue", variant(1));
    EXPECT_TRUE(api->HasMethod("secret"));
    EXPECT_EQ("done", api->Invoke("secret", {}).cast<std::string>());
  }
  EXPECT_FALSE(api->HasMethod("secret"));
  EXPECT_THROW(api->Invoke("secret", {}), FB::invalid_member);
  EXPECT_THROW(api->GetProperty("secretValue"), FB::invalid_member);
  EXPECT_THROW(api->RemoveProperty("secretValue"), FB::invalid_member);
  std::vector<std::string> names;
  api->getMemberNames(names);
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "secret"));
}

// Callers keep answers while the key stays: every change that can alter an
// answer must change it, and nothing else should.
TEST(JSAPIAutoAnswersKey, ChangesWithMembersZoneAndValidityOnly) {
  TestApiPtr api = boost::make_shared<TestApi>();
  typedef FB::JSAPI::MemberAnswersKey Key;
  Key start = api->memberAnswersKey();
  EXPECT_NE(0u, start.version);
  api->HasMethod("add");
  api->HasProperty("number");
  api->Invoke("add", {variant(1), variant(2)});
  api->GetMethodObject("add");
  EXPECT_TRUE(api->memberAnswersKey() == start) << "asking and calling change nothing";

  FB::CallMethodFunctor method = FB::make_method(api.get(), &TestApi::noArgs);
  FB::PropertyFunctors property = FB::make_property(api.get(), &TestApi::getNumber);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"registerMethod", [&] { api->registerMethod("late", method); }},
      {"unregisterMethod", [&] { api->unregisterMethod("late"); }},
      {"registerProperty", [&] { api->registerProperty("p", property); }},
      {"unregisterProperty", [&] { api->unregisterProperty("p"); }},
      {"setAttribute", [&] { api->setAttribute("color", variant("red")); }},
      {"SetProperty of a new name", [&] { api->SetProperty("fresh", variant(1)); }},
      {"unregisterAttribute", [&] { api->unregisterAttribute("color"); }},
      {"setReserved", [&] { api->setReserved("color"); }},
      {"invalidate", [&] { api->invalidate(); }},
  };
  for (const auto& change : changes) {
    Key before = api->memberAnswersKey();
    change.second();
    EXPECT_FALSE(api->memberAnswersKey() == before) << change.first;
  }

  TestApiPtr other = boost::make_shared<TestApi>();
  Key outside = other->memberAnswersKey();
  {
    FB::ZoneScope trusted(other, 2);
    EXPECT_EQ(2, other->memberAnswersKey().zone);
  }
  EXPECT_TRUE(other->memberAnswersKey() == outside) << "the zone is back, so are the answers";
}

// The last method found is reused only for the same name, members and zone.
TEST(JSAPIAutoMethods, CallsFollowMethodsRegisteredAndRemovedInBetween) {
  TestApiPtr api = boost::make_shared<TestApi>();
  EXPECT_EQ("done", api->Invoke("noArgs", {}).cast<std::string>());
  api->registerMethod("noArgs", [](const VariantList&) { return variant("replaced"); });
  EXPECT_EQ("replaced", api->Invoke("noArgs", {}).cast<std::string>());
  EXPECT_EQ(3, api->Invoke("add", {variant(1), variant(2)}).convert_cast<int>());
  EXPECT_EQ("replaced", api->Invoke("noArgs", {}).cast<std::string>());
  api->unregisterMethod("noArgs");
  EXPECT_THROW(api->Invoke("noArgs", {}), FB::invalid_member);
  {
    FB::ZoneScope trusted(api, 2);
    api->registerMethod("secret", FB::make_method(api.get(), &TestApi::noArgs));
    EXPECT_EQ("done", api->Invoke("secret", {}).cast<std::string>());
  }
  EXPECT_THROW(api->Invoke("secret", {}), FB::invalid_member);
  {
    FB::ZoneScope trusted(api, 2);
    EXPECT_EQ("done", api->Invoke("secret", {}).cast<std::string>());
  }
  api->invalidate();
  EXPECT_THROW(api->Invoke("add", {variant(1), variant(2)}), FB::object_invalidated);
}

TEST(JSAPIAutoMethodObjects, ReadingAMethodGivesOneCachedFunction) {
  TestApiPtr api = boost::make_shared<TestApi>();
  variant first = api->GetProperty("toString");
  variant second = api->GetProperty("toString");
  ASSERT_TRUE(first.is_of_type<FB::JSAPIPtr>());
  EXPECT_EQ(first.cast<FB::JSAPIPtr>(), second.cast<FB::JSAPIPtr>());
  EXPECT_EQ(first.cast<FB::JSAPIPtr>(), api->GetMethodObject("toString"));
  EXPECT_NE(first.cast<FB::JSAPIPtr>(), api->GetMethodObject("add"));
  EXPECT_TRUE(api->HasMethodObject("toString"));
  EXPECT_THROW(api->GetMethodObject("nope"), FB::invalid_member);
}

}  // namespace
