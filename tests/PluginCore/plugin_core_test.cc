/*
 * Tests `PluginCore` through `TestCore`. `TestCore` logs an AttachedEvent as "attached" and any
 * other event as "detached", counts the scriptable objects it makes, and records each flag passed
 * to `onPluginReady`. The tests cover window attach and detach, parameter merging and lookup,
 * ready reporting without a handler, the one-time windowless decision and the lazily made root
 * object. The last three tests check the helpers that parse and rewrite a MIME description.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "PluginCore/MimeDescription.h"
#include "PluginCore/PluginCore.h"
#include "PluginCore/PluginEvent.h"
#include "PluginCore/PluginWindow.h"
#include "ScriptingCore/JSAPIAuto.h"

namespace {

class TestCore : public FB::PluginCore {
 public:
  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource*) override {
    events.push_back(dynamic_cast<FB::AttachedEvent*>(evt) ? "attached" : "detached");
    // Returning false leaves every event unhandled by the core.
    return false;
  }
  FB::JSAPIPtr makeScriptableObject() override {
    ++made;
    return boost::make_shared<FB::JSAPIAuto>("<core test>");
  }
  void onPluginReady(bool scheduled) override { readyCalls.push_back(scheduled); }
  std::vector<std::string> events;
  std::vector<bool> readyCalls;
  int made = 0;
};

typedef std::vector<std::string> Log;

TEST(PluginCore, WindowAttachAndDetachReachTheCore) {
  boost::shared_ptr<TestCore> core = boost::make_shared<TestCore>();
  FB::PluginWindow first, second;
  core->SetWindow(&first);
  core->SetWindow(&first);  // the same window: attached again, not detached
  core->SetWindow(&second);
  EXPECT_EQ(&second, core->currentWindow());
  core->ClearWindow();
  core->ClearWindow();
  EXPECT_EQ(nullptr, core->currentWindow());
  // Switching from the first window, which was attached twice, adds two "detached" before the
  // second window's "attached". The second `ClearWindow` adds nothing.
  EXPECT_EQ(Log({"attached", "attached", "detached", "detached", "attached", "detached"}),
            core->events);
}

TEST(PluginCore, ParametersAreAddedAndHandlersWithoutAPageStayAsGiven) {
  boost::shared_ptr<TestCore> core = boost::make_shared<TestCore>();
  FB::VariantMap first{{"color", FB::variant(std::string("red"))},
                       {"onload", FB::variant(std::string("nosuchfunction"))}};
  core->setParams(first);
  // The second call adds `size` without removing `color` or `onload`. The `onload` name stays as
  // text because there is no page to look it up in.
  core->setParams(FB::VariantMap{{"size", FB::variant(3)}});
  EXPECT_EQ("red", core->paramText("color").get());
  EXPECT_EQ("nosuchfunction", core->paramText("onload").get());
  // The number 3 reads back as the text "3", and as the integer 3 through `paramValue` below.
  EXPECT_EQ("3", core->paramText("size").get());
  EXPECT_FALSE(core->paramText("missing"));
  EXPECT_TRUE(core->paramValue("missing").is_empty());
  EXPECT_EQ(3, core->paramValue("size").convert_cast<int>());
}

TEST(PluginCore, ReadyWithoutAHandlerObjectFailsAndStillReports) {
  boost::shared_ptr<TestCore> core = boost::make_shared<TestCore>();
  EXPECT_FALSE(core->setReady());
  core->setParams(FB::VariantMap{{"onload", FB::variant(std::string("notanobject"))}});
  EXPECT_FALSE(core->setReady());
  // `setReady` fails both without an `onload` and with one that is not an object, and each time
  // `onPluginReady` is still called with false.
  EXPECT_EQ(std::vector<bool>({false, false}), core->readyCalls);
}

TEST(PluginCore, WindowlessIsDecidedOnceFromTheParameter) {
  struct Case {
    const char* value;
    bool expected;
  } cases[] = {{nullptr, false}, {"yes", true}, {"no", false},
               {"true", true},   {"1", true},   {"garbage", false}};
  for (const Case& c : cases) {
    boost::shared_ptr<TestCore> core = boost::make_shared<TestCore>();
    if (c.value) core->setParams(FB::VariantMap{{"windowless", FB::variant(std::string(c.value))}});
    EXPECT_EQ(c.expected, core->wantsWindowless()) << (c.value ? c.value : "(none)");
    // Setting the opposite value after the first answer leaves the answer unchanged.
    core->setParams(
        FB::VariantMap{{"windowless", FB::variant(std::string(c.expected ? "no" : "yes"))}});
    EXPECT_EQ(c.expected, core->wantsWindowless()) << "changed after deciding";
  }
}

TEST(PluginCore, RootScriptableObjectIsMadeOnce) {
  boost::shared_ptr<TestCore> core = boost::make_shared<TestCore>();
  FB::JSAPIPtr first = core->rootScriptableObject();
  EXPECT_EQ(first, core->rootScriptableObject());
  // The second call returns the same pointer, and `makeScriptableObject` ran once.
  EXPECT_EQ(1, core->made);
}

TEST(MimeDescription, EntriesNeedThreePartsAndKeepEmptyPieces) {
  FB::MimeDescriptionMap map = FB::parseMimeDescription(
      "application/x-a,version=1::A plug-in;application/x-b:ext;:x:;application/x-c:::D;");
  // Entries are split on ';' and their parts on ':'. "application/x-b:ext" has only two parts and
  // is dropped. ":x:" gives the empty type. "application/x-c:::D" has an empty third part, so its
  // description is "".
  EXPECT_EQ(3u, map.size());
  EXPECT_EQ("A plug-in", map["application/x-a,version=1"]);
  EXPECT_EQ("", map[""]);
  EXPECT_EQ("", map["application/x-c"]);  // the third part is empty
  EXPECT_EQ(0u, map.count("application/x-b"));
}

TEST(MimeDescription, BareTypeIsAnnouncedBesideTheVersionedOne) {
  // Each versioned type is followed by the same entry under the part before the ',', and every
  // entry ends with ';'.
  EXPECT_EQ("application/x-a,version=1::A;application/x-a::A;application/x-b:b:B;",
            FB::mimeDescriptionWithBareTypes("application/x-a,version=1::A;application/x-b:b:B"));
}

TEST(MimeDescription, FirstDescriptionSkipsEntriesWithoutOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"application/x-a,version=1::A plug-in;application/x-b::B;", "A plug-in"},
      {"application/x-a:::;application/x-b:b;application/x-c::C;", "C"},
      {"application/x-a:a;", ""},
      {"", ""},
  };
  // In the second case "x-a" has an empty description and "x-b" has no third part, so "C" is the
  // first one found.
  for (const auto& c : cases) EXPECT_EQ(c.second, FB::firstDescription(c.first)) << c.first;
}

}  // namespace
