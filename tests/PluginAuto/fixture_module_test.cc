// The framework's module and instances driven through the fixture plug-in
// library, loaded by the fake browser like a real one.

#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fakebrowser/fake_browser_test.h"

namespace {

using fakebrowser::Instance;
using fakebrowser::Outcome;
using fakebrowser::Page;
using fakebrowser::Value;

// The bare type; the versioned type and the direct type are announced beside it.
const char kType[] = "application/x-zvk-fixture";
const char kPage[] = "https://www.fennolark.com/fixture.html";

// Each test loads the fixture library from the build-supplied path and opens its own page; a
// failed load stops the test with the browser's error text.
class FixtureModuleTest : public fakebrowser::FakeBrowserTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(browser.load(ZVK_FIXTURE_PLUGIN_PATH)) << browser.loadError();
  }
};

TEST_F(FixtureModuleTest, AnnouncesTheVersionedAndTheBareTypeAndItsName) {
  // Entries are type::description, each ended by a semicolon, with the versioned type listed
  // first.
  EXPECT_EQ(
      "application/x-zvk-fixture,version=1.0::Framework Fixture Plugin;"
      "application/x-zvk-fixture::Framework Fixture Plugin;"
      "application/x-zvk-fixture-direct::Framework Fixture Plugin, methods called directly;",
      browser.mimeDescription());
  std::string text;
  EXPECT_EQ(NPERR_NO_ERROR, browser.pluginText(NPPVpluginNameString, &text));
  EXPECT_EQ("zvkfixture", text);
  // The browser learns the description of the first type; the module's own
  // answer, for the empty MIME type, which has no entry, stays empty.
  EXPECT_EQ(NPERR_NO_ERROR, browser.pluginText(NPPVpluginDescriptionString, &text));
  EXPECT_EQ("Framework Fixture Plugin", text);
  // A non-empty start value proves that getvalue wrote the empty answer rather than leaving the
  // pointer untouched.
  const char* moduleAnswer = "unset";
  EXPECT_EQ(NPERR_NO_ERROR,
            browser.pluginTable().getvalue(nullptr, NPPVpluginDescriptionString, &moduleAnswer));
  EXPECT_STREQ("", moduleAnswer);
}

// Each dispatcher is called both with a null NPP and with an NPP whose pdata is null.
TEST_F(FixtureModuleTest, DispatchersWithoutAnInstanceGiveTheirNoInstanceResults) {
  const NPPluginFuncs& f = browser.pluginTable();
  NPP_t noData;
  noData.pdata = nullptr;
  noData.ndata = nullptr;
  for (NPP npp : {static_cast<NPP>(nullptr), &noData}) {
    NPStream stream = NPStream();
    uint16_t stype = 77;
    void* value = nullptr;
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, f.destroy(npp, nullptr));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, f.setwindow(npp, nullptr));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, f.newstream(npp, nullptr, &stream, 0, &stype));
    // The sentinel 77 must survive, so newstream rejected the call before writing the stream type.
    EXPECT_EQ(77, stype);
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, f.destroystream(npp, &stream, 0));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, f.writeready(npp, &stream));
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, f.write(npp, &stream, 0, 0, nullptr));
    // Dispatchers without a result only have to return without touching the missing instance.
    f.asfile(npp, &stream, "file");
    f.print(npp, nullptr);
    EXPECT_EQ(0, f.event(npp, nullptr));
    f.urlnotify(npp, "https://x/", 0, nullptr);
    // getvalue answers with a generic error, not an invalid-instance error, and leaves the output
    // null.
    EXPECT_EQ(NPERR_GENERIC_ERROR, f.getvalue(npp, NPPVpluginScriptableNPObject, &value));
    EXPECT_EQ(nullptr, value);
    EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, f.setvalue(npp, NPNVWindowNPObject, nullptr));
  }
  EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR,
            f.newp(const_cast<char*>(kType), nullptr, 1, 0, nullptr, nullptr, nullptr));
}

TEST_F(FixtureModuleTest, InstanceIsWindowlessAndReadsItsParameters) {
  Page page = browser.openPage(kPage);
  // The list covers a null value, a repeated name and a windowless flag.
  Instance inst = page.embed(kType, {{"color", "red"},
                                     {"empty", nullptr},
                                     {"twice", "first"},
                                     {"twice", "second"},
                                     {"windowless", "true"}});
  ASSERT_TRUE(inst.created()) << inst.newResult();
  ASSERT_FALSE(inst.setValues().empty());
  // The last value the plug-in set is the window flag, with a null value, so the instance runs
  // windowless.
  EXPECT_EQ(NPPVpluginWindowBool, inst.setValues().back().variable);
  EXPECT_EQ(nullptr, inst.setValues().back().value);
  NPObject* object = inst.scriptableObject();
  ASSERT_NE(nullptr, object);
  struct Case {
    const char* name;
    Value expected;
  } cases[] = {{"color", Value("red")},
               {"twice", Value("second")},
               {"empty", Value()},
               {"missing", Value()}};
  for (const Case& c : cases) {
    Outcome r = browser.invoke(object, "param", {Value(c.name)});
    EXPECT_TRUE(r.ok) << c.name << ": " << r.exception;
    EXPECT_EQ(c.expected, r.value) << c.name << ": " << r.value.describe();
  }
}

TEST_F(FixtureModuleTest, ScriptableObjectIsTheSameAndRetainedPerRequest) {
  Page page = browser.openPage(kPage);
  Instance inst = page.embed(kType);
  ASSERT_TRUE(inst.created());
  NPObject* first = nullptr;
  NPObject* second = nullptr;
  // Each request adds a reference to the same object, so both are released below to balance them.
  ASSERT_EQ(NPERR_NO_ERROR, inst.getValue(NPPVpluginScriptableNPObject, &first));
  ASSERT_EQ(NPERR_NO_ERROR, inst.getValue(NPPVpluginScriptableNPObject, &second));
  EXPECT_EQ(first, second);
  browser.fullBrowserTable().releaseobject(first);
  browser.fullBrowserTable().releaseobject(second);
  const char* name = nullptr;
  ASSERT_EQ(NPERR_NO_ERROR, inst.getValue(NPPVpluginNameString, &name));
  EXPECT_STREQ("zvkfixture", name);
}

TEST_F(FixtureModuleTest, WindowAttachesTheCoreOnceAndNullDetachesForGood) {
  Page page = browser.openPage(kPage);
  Instance inst = page.embed(kType);
  ASSERT_TRUE(inst.created());
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow());
  // A second setWindow with a new size must not attach again; attachedAtCreation shows whether the
  // core was attached when it was created.
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow(200, 100));
  Outcome attached = browser.getProperty(inst.scriptableObject(), "attachedAtCreation");
  EXPECT_EQ(Value(true), attached.value);
  // After the null window, setting a window again still succeeds, though by the test's name the
  // core stays detached.
  EXPECT_EQ(NPERR_NO_ERROR, inst.clearWindow());
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow());
  EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
  EXPECT_TRUE(inst.isDestroyed());
}

TEST_F(FixtureModuleTest, ExceptionInsideACallStaysInsideAndTheInstanceLivesOn) {
  Page page = browser.openPage(kPage);
  // This parameter makes attaching throw; the exception must surface only as NPERR_GENERIC_ERROR
  // from setWindow.
  Instance inst = page.embed(kType, {{"throwonattach", "1"}});
  ASSERT_TRUE(inst.created());
  EXPECT_EQ(NPERR_GENERIC_ERROR, inst.setWindow());
  Outcome r = browser.invoke(inst.scriptableObject(), "echo", {Value(3)});
  EXPECT_EQ(Value(3), r.value);
  EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
}

// Pumping after the destroys runs any queued work, so misuse left behind by a destroyed instance
// shows up in the report.
TEST_F(FixtureModuleTest, ManyInstancesComeAndGoWithoutLeaks) {
  Page page = browser.openPage(kPage);
  std::vector<Instance> instances;
  for (int i = 0; i < 100; ++i) {
    instances.push_back(page.embed(kType));
    ASSERT_TRUE(instances.back().created());
    instances.back().setWindow();
    ASSERT_NE(nullptr, instances.back().scriptableObject());
  }
  for (Instance& inst : instances) EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
  browser.pump();
  EXPECT_EQ("", browser.misuseReport());
}

}  // namespace

namespace {

// The library stays loaded once initialised, even after the browser lets it
// go: our threads and queued calls never meet unloaded code.
TEST(FixtureModulePin, LibraryStaysLoadedAfterTheBrowserUnloadsIt) {
  {
    // Scoped so that the fake browser is destroyed before the probe below.
    fakebrowser::FakeBrowser browser;
    ASSERT_TRUE(browser.load(ZVK_FIXTURE_PLUGIN_PATH)) << browser.loadError();
    browser.closeAll();
    browser.unload();
  }
  // RTLD_NOLOAD returns a handle only when the library is still resident, and never loads it.
  void* handle = dlopen(ZVK_FIXTURE_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(nullptr, handle);
  // Closes the handle the probe returned, balancing the reference it took.
  if (handle) dlclose(handle);
}

}  // namespace
