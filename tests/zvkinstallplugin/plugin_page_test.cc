// The installer plug-in library in the fake browser: what it tells the
// browser, its members' answers, and which pages it serves.

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/optional.hpp>

#include "common/productVersion.h"
#include "plugin_sandbox.h"
#include "support/fakebrowser/fake_browser_test.h"

namespace fs = boost::filesystem;

namespace installer_test {
namespace {

using fakebrowser::Instance;
using fakebrowser::Outcome;
using fakebrowser::Page;
using fakebrowser::Value;
using fakebrowser::ValueList;

// Every element here is embedded with this type; ModuleNamesItselfAndAnnouncesItsType checks that
// the library announces it, so a mismatch would stop any instance from being created.
const char kMimeType[] = "application/x-zvkinstallplugin";
// The exception text every member throws once the site rule refuses the page; expectRefused
// defaults to it, and only the missing-window case passes another text.
const char kRefusal[] = "File corrupted. Try re-installing the plugin.";
// expectRefused calls each of these; only updatePlugin gets arguments there, so a new member that
// needs arguments needs its own branch in that loop.
const char* const kMembers[] = {"echo",           "updatePlugin",     "getVersion",
                                "getErrorString", "getMasterVersion", "getPackageType",
                                "getInstallType"};

// Each test gets a fresh fake browser with the plug-in loaded from the sandbox copy, but the
// sandbox, its HOME and its logs folder are shared by every test in the process, so files left
// there carry over.
class InstallerPluginTest : public fakebrowser::FakeBrowserTest {
 protected:
  void SetUp() override {
    // ASSERT stops the test here with the browser's load error, so no later call runs against a
    // module that did not load.
    ASSERT_TRUE(browser.load(PluginSandbox::get().pluginPath())) << browser.loadError();
  }
  // An element on a new page at `url`; with `href`, page script's location
  // then reads that instead.
  Instance embedOn(const std::string& url, const boost::optional<std::string>& href = boost::none) {
    Page page = browser.openPage(url);
    if (href) {
      // Setting href on the location object changes only what page script reads; the URL passed to
      // openPage is what the browser answers as the document origin, which lets the cases set the
      // two apart.
      Value location = browser.getProperty(page.window(), "location").value;
      browser.setProperty(location.asObject(), "href", Value(*href));
    }
    // Embedded after href is replaced, so the plug-in's first read of the location already sees
    // the new value.
    Instance inst = page.embed(kMimeType);
    EXPECT_TRUE(inst.created());
    return inst;
  }
  Outcome call(Instance& inst, const std::string& member, const ValueList& args = ValueList()) {
    // Outcome holds the returned value and the exception text; an empty exception means the call
    // succeeded, which is how the tests tell the two apart.
    return browser.invoke(inst.scriptableObject(), member, args);
  }
  // What the plug-in logged in this process so far; its log thread writes
  // behind the calls.
  std::string productLog() {
    std::string text;
    // Concatenates every file in the logs folder in directory order;
    // OneLogFilePerProcessHoldsTheInstancesLines shows that one process writes one file, so this
    // is normally that file alone.
    for (fs::directory_iterator it(PluginSandbox::get().logsFolder()), end; it != end; ++it) {
      std::ifstream in(it->path().string().c_str());
      std::ostringstream file;
      file << in.rdbuf();
      text += file.str();
    }
    return text;
  }
  // Every member fails with `refusal`, and nothing is fetched.
  void expectRefused(Instance& inst, const std::string& what,
                     const std::string& refusal = kRefusal) {
    // Counted before the calls, so a fetch that updatePlugin starts despite the refusal shows as a
    // larger count at the check below.
    const size_t requests = browser.streamRequests().size();
    for (const char* member : kMembers) {
      ValueList args;
      // A URL and three nulls give updatePlugin what it needs to reach a fetch if the refusal did
      // not stop it; the other members are called with no arguments.
      if (std::string(member) == "updatePlugin") {
        args = {Value("https://www.fennolark.com/p.tgz"), Value::null(), Value::null(),
                Value::null()};
      }
      EXPECT_EQ(refusal, call(inst, member, args).exception) << what << ": " << member;
    }
    EXPECT_EQ(requests, browser.streamRequests().size()) << what;
  }
};

// The name and description come from the browser's NPAPI value queries, and the MIME description
// must join the type, the build's version and the description in the form shown.
TEST_F(InstallerPluginTest, ModuleNamesItselfAndAnnouncesItsType) {
  std::string name, description;
  EXPECT_EQ(NPERR_NO_ERROR, browser.pluginText(NPPVpluginNameString, &name));
  EXPECT_EQ("zvkinstallplugin", name);
  EXPECT_EQ(NPERR_NO_ERROR, browser.pluginText(NPPVpluginDescriptionString, &description));
  EXPECT_EQ("Fenno Lark Installation Plugin", description);
  std::vector<std::string> types = browser.announcedTypes();
  EXPECT_NE(types.end(), std::find(types.begin(), types.end(), kMimeType));
  EXPECT_NE(std::string::npos, browser.mimeDescription().find(
                                   std::string("application/x-zvkinstallplugin,version=") +
                                   ZVK_PLUGIN_VERSION + "::Fenno Lark Installation Plugin"));
}

TEST_F(InstallerPluginTest, MembersAnswerOnAVendorPage) {
  Instance inst = embedOn("https://www.fennolark.com/meeting");
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow());
  // An object from a different page, so echo has to hand back a browser object it did not create,
  // and the result must compare equal to it.
  Value pageObject = browser.openPage("https://www.fennolark.com/other").newObject();
  for (const Value& v :
       {Value(42), Value(-2.5), Value("text"), Value::null(), Value(true), pageObject}) {
    Outcome r = call(inst, "echo", {v});
    EXPECT_EQ("", r.exception) << v.describe();
    EXPECT_EQ(v, r.value) << v.describe();
  }
  // Before any update, getPackageType and getInstallType answer empty strings rather than
  // throwing.
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), call(inst, "getVersion").value);
  EXPECT_EQ(Value(""), call(inst, "getPackageType").value);
  EXPECT_EQ(Value(""), call(inst, "getInstallType").value);

  struct Case {
    int code;
    const char* text;
  };
  // Codes 0, 15 and 16 have their own texts; 39, 40 and -1 all give the out-of-range text, so
  // negative codes take that text too. Texts are compared exactly, trailing spaces included.
  const Case codes[] = {{0, "Success"},
                        {15, "AutoUpate, Download operation failed "},
                        {16, "AutoUpate, Installation operation failed"},
                        {39, "Invalid error code. Greater than max error code. "},
                        {40, "Invalid error code. Greater than max error code. "},
                        {-1, "Invalid error code. Greater than max error code. "}};
  for (const Case& c : codes) {
    EXPECT_EQ(Value(c.text), call(inst, "getErrorString", {Value(c.code)}).value) << c.code;
  }
}

TEST_F(InstallerPluginTest, MasterVersionComesFromTheInstalledBundle) {
  Instance inst = embedOn("https://www.fennolark.com/meeting");
  inst.setWindow();
  EXPECT_EQ(Value(""), call(inst, "getMasterVersion").value);
  const std::string bundle = PluginSandbox::get().plugInsFolder() + "/zvkplugin_1.2.3.4.plugin";
  fs::create_directories(bundle);
  Outcome r = call(inst, "getMasterVersion");
  // Removed before the expectation, so later tests in this process see an empty plug-ins folder
  // even if this one fails.
  fs::remove_all(bundle);
  EXPECT_EQ(Value("1.2.3.4\n"), r.value);
}

TEST_F(InstallerPluginTest, PagesAreJudgedByLocationAndByTheBrowsersOrigin) {
  struct Case {
    const char* url;
    boost::optional<std::string> href;  // what page script reads, when it differs
    bool originAnswered;
    bool served;
  };
  // Vendor hosts are served under several top-level names, with a port and in any letter case; a
  // vendor name in the path, as a prefix of the host, as a subdomain of another host, after
  // userinfo or under ftp is refused. When the browser answers the origin, both it and href must
  // pass; without an origin, href alone decides.
  const Case cases[] = {
      {"https://www.fennolark.com/meeting?id=1", boost::none, true, true},
      {"http://fennolark.io:8080/x", boost::none, true, true},
      {"https://WWW.FENNOLARK.NET/x", boost::none, true, true},
      {"https://evil.example/fennolark.com/", boost::none, true, false},
      {"https://evilfennolark.com/", boost::none, true, false},
      {"https://fennolark.com.evil.example/", boost::none, true, false},
      {"https://user@evil.example/?fennolark.com/", boost::none, true, false},
      {"ftp://fennolark.com/", boost::none, true, false},
      // Page script's word against the browser's:
      {"https://evil.example/", std::string("https://www.fennolark.com/"), true, false},
      {"https://evil.example/", std::string("https://www.fennolark.com/"), false, true},
      {"https://www.fennolark.com/", std::string("https://evil.example/"), true, false},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.url) + (c.href ? " reading " + *c.href : "") +
                             (c.originAnswered ? "" : " without origin");
    // Set before embedding, so the plug-in's origin query during set-up gets this answer.
    browser.answerDocumentOrigin(c.originAnswered);
    Instance inst = embedOn(c.url, c.href);
    // With a window given, the page is judged here, and a refusal shows as an error from set-up.
    const NPError attach = inst.setWindow();
    if (c.served) {
      EXPECT_EQ(NPERR_NO_ERROR, attach) << what;
      Outcome r = call(inst, "getVersion");
      EXPECT_EQ("", r.exception) << what;
      EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), r.value) << what;
    } else {
      // The refusal ends the window set-up with an error, nothing more.
      EXPECT_NE(NPERR_NO_ERROR, attach) << what;
      expectRefused(inst, what);
    }
    inst.destroy();
  }
}

// With no window, the first member call judges the page. The refusal is kept: a later window is
// refused and every member still throws. A served page answers both before and after its window
// arrives.
TEST_F(InstallerPluginTest, WithoutAWindowThePageIsJudgedAtTheFirstMemberCall) {
  Instance refused = embedOn("https://evil.example/");
  expectRefused(refused, "no window yet");
  EXPECT_NE(NPERR_NO_ERROR, refused.setWindow());
  expectRefused(refused, "window after the refusal");

  Instance served = embedOn("https://www.fennolark.com/");
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), call(served, "getVersion").value);
  EXPECT_EQ(NPERR_NO_ERROR, served.setWindow());
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), call(served, "getVersion").value);
}

// It draws nothing, so it never asks to be windowless: a windowless element
// paints over the page on X11. The record of zeros a browser sends a windowed
// element it could not embed is no window, so it neither judges the page
// nor attaches anything; a real window later still does.
TEST_F(InstallerPluginTest, AsksForAWindowAndAnEmptyRecordIsNoWindow) {
  // href is set to the same refused host, so location and origin agree and neither can serve the
  // page.
  Instance refused = embedOn("https://evil.example/", std::string("https://evil.example/"));
  // No set-value record may name the window flag, so the element stays windowed.
  for (const fakebrowser::SetValueRecord& set : refused.setValues()) {
    EXPECT_NE(NPPVpluginWindowBool, set.variable);
  }
  // A zero-filled record returns no error and judges nothing; the real window that follows does
  // the judging and fails.
  NPWindow empty = {};
  EXPECT_EQ(NPERR_NO_ERROR, refused.setWindow(&empty));
  EXPECT_NE(NPERR_NO_ERROR, refused.setWindow());
  expectRefused(refused, "window after an empty record");

  Instance served = embedOn("https://www.fennolark.com/");
  // The empty record is accepted here too, and the page is judged at the getVersion call instead.
  EXPECT_EQ(NPERR_NO_ERROR, served.setWindow(&empty));
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), call(served, "getVersion").value);
}

// Refused, but not with the site rule's advice to reinstall: nothing is
// wrong with the plug-in or known of the page. The log says why.
TEST_F(InstallerPluginTest, PageWithoutAWindowObjectIsRefusedForTheMissingWindow) {
  const char kNoWindow[] = "Cannot find HTML window";
  // With no window object, `attached` is judged at setWindow and `called` at its first member
  // call. After the browser answers again, both still fail with the missing-window text, so that
  // refusal is not retried.
  browser.answerWindow(false);
  Instance attached = embedOn("https://www.fennolark.com/");
  EXPECT_NE(NPERR_NO_ERROR, attached.setWindow());
  Instance called = embedOn("https://www.fennolark.com/");
  expectRefused(called, "no page window at the first member call", kNoWindow);
  browser.answerWindow(true);
  expectRefused(attached, "no page window when attached", kNoWindow);
  expectRefused(called, "window back after the first member call", kNoWindow);
  // Polled, because the log thread may write the line after the calls return.
  EXPECT_TRUE(waitUntil([this] {
    return productLog().find("Page window unknown: Cannot find HTML window") != std::string::npos;
  })) << productLog();
}

// Page script can make its location unreadable (here an object where the
// address should be): such a page is not known to be ours whatever its
// address, and the log says why.
TEST_F(InstallerPluginTest, APageWhoseLocationCannotBeReadIsRefused) {
  Page page = browser.openPage("https://www.fennolark.com/");
  Value location = browser.getProperty(page.window(), "location").value;
  // An object in place of the address makes the location unreadable, and the page is refused even
  // though it was opened at a vendor URL.
  ASSERT_TRUE(browser.setProperty(location.asObject(), "href", page.newObject()).ok);
  Instance inst = page.embed(kMimeType);
  ASSERT_TRUE(inst.created());
  EXPECT_NE(NPERR_NO_ERROR, inst.setWindow());
  expectRefused(inst, "location unreadable");
  EXPECT_TRUE(waitUntil([this] {
    return productLog().find("Page location unknown: ") != std::string::npos;
  })) << productLog();
}

TEST_F(InstallerPluginTest, TwoElementsAreServedEachWithItsOwnObject) {
  Page page = browser.openPage("https://www.fennolark.com/two");
  Instance first = page.embed(kMimeType);
  // The second element asks to be windowless through its parameters; both are still served, each
  // with a scriptable object of its own.
  Instance second = page.embed(kMimeType, {{"windowless", "true"}});
  first.setWindow();
  second.setWindow();
  EXPECT_NE(first.scriptableObject(), second.scriptableObject());
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), call(first, "getVersion").value);
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), call(second, "getVersion").value);
}

TEST_F(InstallerPluginTest, OneLogFilePerProcessHoldsTheInstancesLines) {
  Instance inst = embedOn("https://www.fennolark.com/");
  inst.setWindow();
  call(inst, "getErrorString", {Value(16)});
  // The log name ends in the process id, so every test run in this process writes the same file.
  const std::string suffix = "_" + boost::lexical_cast<std::string>(getpid()) + ".log.dec";
  std::vector<std::string> logs;
  for (fs::directory_iterator it(PluginSandbox::get().logsFolder()), end; it != end; ++it) {
    logs.push_back(it->path().string());
  }
  // Exactly one file is required: earlier tests in this process add their lines to it rather than
  // making new files.
  ASSERT_EQ(1u, logs.size());
  const std::string name = fs::path(logs[0]).filename().string();
  EXPECT_TRUE(boost::starts_with(name, "zvkinstallplugin.")) << name;
  EXPECT_TRUE(boost::ends_with(name, suffix)) << name;

  // Re-reads the whole file on each poll, since the log thread appends to it between polls.
  auto logText = [&logs] {
    std::ifstream in(logs[0].c_str());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // The log's own thread writes it.
  EXPECT_TRUE(waitUntil([&] {
    const std::string text = logText();
    return text.find("Creating zvkautoinstall plugin ") != std::string::npos &&
           text.find("Site is VALID ") != std::string::npos &&
           text.find("getErrorString: 16") != std::string::npos;
  })) << logText();
}

}  // namespace
}  // namespace installer_test
