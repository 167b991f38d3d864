// The update through the whole plug-in in the fake browser: the page's
// request, the download through a browser stream, the package in the
// downloads folder, the stand-in installer beside the library, and the
// reports to the page's functions.

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "common/productVersion.h"
#include "support/bounded_wait.h"
#include "support/process_threads.h"
#include "update_page_test.h"

namespace fs = boost::filesystem;

namespace installer_test {
namespace {

using fakebrowser::Instance;
using fakebrowser::Outcome;
using fakebrowser::Page;
using fakebrowser::Resource;
using fakebrowser::Value;
using fakebrowser::ValueList;

// Served in SetUp. Its last path segment is the name under which the package must appear in the
// downloads folder.
const char kPackageUrl[] = "https://www.fennolark.com/dl/zvkplugin_1.2.3.4.tgz";
const char kPackage[] = "a package of some bytes";

// Each page function appends its one argument per call. Comparing whole vectors checks the count
// of calls too, so {0} means exactly one call, with 0.
typedef std::vector<double> Numbers;

class UpdateFlowTest : public UpdatePageTest {
 protected:
  void SetUp() override {
    UpdatePageTest::SetUp();
    // The base SetUp uses ASSERT, which only leaves the base function. Without this check, serving
    // would go on against a browser that never loaded the plug-in.
    if (HasFatalFailure()) return;
    browser.serve(kPackageUrl, Resource(kPackage));
  }
  // The downloads folder from the sandbox, with the file name appended.
  std::string packagePath(const std::string& name) const {
    return sandbox().downloadsFolder() + "/" + name;
  }
};

TEST_F(UpdateFlowTest, PackageIsDownloadedStoredInstalledAndReported) {
  // The call returns at once, and the download and installation only advance as the browser is
  // pumped.
  Outcome r = update(kPackageUrl, functions);
  EXPECT_EQ("", r.exception);
  EXPECT_FALSE(functions.reported()) << "nothing is reported inside the call";
  // ASSERT, because the checks below read vectors that stay empty until a report arrives.
  ASSERT_TRUE(pumpUntilReported(functions));

  EXPECT_EQ(Numbers{0}, functions.successes);
  EXPECT_TRUE(functions.failures.empty());
  ASSERT_FALSE(functions.progresses.empty());
  // Only the last progress value is pinned, since the number of steps depends on how the stream is
  // chunked.
  EXPECT_EQ(100, functions.progresses.back());
  ASSERT_EQ(1u, browser.streamRequests().size());
  EXPECT_EQ(kPackageUrl, browser.streamRequests()[0].url);
  EXPECT_EQ("-pkg\n" + packagePath("zvkplugin_1.2.3.4.tgz") + "\n-target\n" + sandbox().home() +
                "//.mozilla/plugins\n",
            sandbox().installerArguments());
  EXPECT_EQ(kPackage, sandbox().installedPackage());
}

TEST_F(UpdateFlowTest, UrlThatCannotBeParsedFailsTheCallAndFetchesNothing) {
  // Not a script error: the bridge fails the call without a message.
  EXPECT_FALSE(update("ht_tp://www.fennolark.com/p.tgz", functions).ok);
  // Pumping gives any queued work a chance to run, so the empty checks show that nothing was
  // started, not just that nothing had run yet.
  browser.pump();
  EXPECT_FALSE(functions.reported());
  EXPECT_TRUE(browser.streamRequests().empty());
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), browser.invoke(inst.scriptableObject(), "getVersion").value)
      << "the object stays usable";
}

TEST_F(UpdateFlowTest, InstallerStatusDecidesTheOutcome) {
  struct Case {
    const char* installer;
    Numbers successes;
    Numbers failures;
  };
  const Case cases[] = {
      {"0", {0}, {}},
      {"term", {}, {16}},  // killed by SIGTERM (raw status 15): on Linux a failure
      {"1", {}, {16}},
  };
  for (const Case& c : cases) {
    // Resetting clears the previous case's installer state before the behaviour is chosen.
    sandbox().resetInstaller();
    sandbox().setInstaller(c.installer);
    // Fresh functions per case keep earlier reports from adding to this case's vectors.
    PageFunctions f;
    f.make(page);
    update(kPackageUrl, f);
    ASSERT_TRUE(pumpUntilReported(f)) << c.installer;
    EXPECT_EQ(c.successes, f.successes) << c.installer;
    EXPECT_EQ(c.failures, f.failures) << c.installer;
  }
}

TEST_F(UpdateFlowTest, FailedDownloadsReportFifteenAndInstallNothing) {
  struct Case {
    const char* name;
    Resource::Fault fault;
  };
  const Case cases[] = {{"refused", Resource::kRefuse},
                        {"failed before opening", Resource::kFailBeforeOpen},
                        {"cut mid-stream", Resource::kCutMidStream}};
  for (const Case& c : cases) {
    // A distinct URL per case, still under the vendor domain, so that each fault is served alone
    // and the domain rule does not refuse it first.
    const std::string url = std::string("https://www.fennolark.com/dl/") + c.name + ".tgz";
    Resource resource(std::string(1000, 'x'));
    resource.fault = c.fault;
    resource.cutAfter = 100;
    browser.serve(url, resource);
    PageFunctions f;
    f.make(page);
    update(url, f);
    ASSERT_TRUE(pumpUntilReported(f)) << c.name;
    // Download faults of every kind report 15, unlike installer failures, which report 16.
    EXPECT_EQ(Numbers{15}, f.failures) << c.name;
    EXPECT_TRUE(f.successes.empty()) << c.name;
  }
  // Checked once after all three cases, so no fault in any case got as far as the installer.
  EXPECT_FALSE(sandbox().installerRan());
}

TEST_F(UpdateFlowTest, WithoutPackageKeysOnlyHttpPackagesOfTheVendorsDomainsAreFetched) {
  // The first URL is another host, the second is a non-http scheme on the vendor host, and the
  // third only begins with the vendor host.
  const char* const refused[] = {"https://cdn.example.net/zvkplugin_1.2.3.4.tgz",
                                 "ftp://www.fennolark.com/dl/zvkplugin_1.2.3.4.tgz",
                                 "https://www.fennolark.com.example.net/zvkplugin_1.2.3.4.tgz"};
  for (const char* url : refused) {
    browser.serve(url, Resource(kPackage));
    PageFunctions f;
    f.make(page);
    update(url, f);
    ASSERT_TRUE(pumpUntilReported(f)) << url;
    EXPECT_EQ(Numbers{15}, f.failures) << url;
  }
  // No stream was requested for any of them, so refusal happens before anything is fetched.
  EXPECT_TRUE(browser.streamRequests().empty());
  EXPECT_FALSE(sandbox().installerRan());
}

TEST_F(UpdateFlowTest, PlainFileInPlaceOfTheDownloadsFolderReportsFifteen) {
  // Only the parent is created, so that a plain file can take the downloads folder's own path.
  fs::create_directories(fs::path(sandbox().downloadsFolder()).parent_path());
  { std::ofstream(sandbox().downloadsFolder().c_str()) << "not a folder"; }
  update(kPackageUrl, functions);
  ASSERT_TRUE(pumpUntilReported(functions));
  EXPECT_EQ(Numbers{15}, functions.failures);
  EXPECT_FALSE(sandbox().installerRan());
  // Puts the sandbox back as it was, with no plain file left at the downloads folder's path.
  fs::remove(sandbox().downloadsFolder());
}

TEST_F(UpdateFlowTest, EarlierDownloadsAreRemoved) {
  // A nested, non-empty folder and a file are both present, so the cleanup must remove whole trees
  // as well as files.
  fs::create_directories(packagePath("old/inside"));
  { std::ofstream(packagePath("old.tgz").c_str()) << "old"; }
  update(kPackageUrl, functions);
  ASSERT_TRUE(pumpUntilReported(functions));
  std::vector<std::string> left;
  for (fs::directory_iterator it(sandbox().downloadsFolder()), end; it != end; ++it) {
    left.push_back(it->path().filename().string());
  }
  EXPECT_EQ(std::vector<std::string>{"zvkplugin_1.2.3.4.tgz"}, left);
}

TEST_F(UpdateFlowTest, TwoRequestsInQuickSuccessionReportToTheSecond) {
  const std::string second = "https://www.fennolark.com/dl/second.tgz";
  browser.serve(second, Resource("second package"));
  PageFunctions later;
  later.make(page);
  update(kPackageUrl, functions);
  // The second call comes before any pumping, so both downloads are in flight at once.
  update(second, later);
  // Both downloads end and each starts an installer; every report goes to
  // the newest functions.
  ASSERT_TRUE(browser.pumpUntil([&later] { return later.successes.size() == 2; }));
  EXPECT_EQ((Numbers{0, 0}), later.successes);
  EXPECT_TRUE(functions.successes.empty());
  EXPECT_TRUE(functions.failures.empty());
  EXPECT_TRUE(functions.progresses.empty());
  // The recorded installer arguments do not name the first package.
  EXPECT_EQ(std::string::npos, sandbox().installerArguments().find("zvkplugin_1.2.3.4.tgz"));
}

TEST_F(UpdateFlowTest, HangingInstallerReportsWhenItEnds) {
  sandbox().setInstaller("hang");
  update(kPackageUrl, functions);
  ASSERT_TRUE(browser.pumpUntil([] { return PluginSandbox::get().installerRan(); }));
  // An extra pump shows that no report is waiting on the event loop while the installer still
  // runs.
  browser.pump();
  EXPECT_FALSE(functions.reported());
  Outcome other = browser.invoke(inst.scriptableObject(), "getVersion");
  EXPECT_EQ(Value(ZVK_PLUGIN_VERSION), other.value) << "the page is not held up meanwhile";
  sandbox().release();
  ASSERT_TRUE(pumpUntilReported(functions));
  EXPECT_EQ(Numbers{0}, functions.successes);
}

TEST_F(UpdateFlowTest, InstanceDestroyedMidInstallHearsNothing) {
  sandbox().setInstaller("hang");
  const std::set<long> before = zvk_test::threadIds();
  update(kPackageUrl, functions);
  ASSERT_TRUE(browser.pumpUntil([] { return PluginSandbox::get().installerRan(); }));
  // The installer's thread is among these; a report would be its last step.
  const std::set<long> started = zvk_test::startedSince(before);
  EXPECT_FALSE(started.empty());
  // The instance goes away while the installer still runs, so any report the thread still sends
  // would target a destroyed instance.
  inst.destroy();
  sandbox().release();
  // The thread is waited for before pumping, so any late report it posts is already queued when
  // the check runs.
  ASSERT_TRUE(zvk_test::waitUntil("the installer's thread to end",
                                  [&started] { return zvk_test::allEnded(started); }));
  browser.pump();
  EXPECT_FALSE(functions.reported());
  // An empty report means the browser saw no call from the plug-in on behalf of the destroyed
  // instance.
  EXPECT_EQ("", browser.misuseReport());
}

TEST_F(UpdateFlowTest, InstanceDestroyedMidDownloadHearsNothing) {
  Resource slow(std::string(100000, 'x'));
  // 100000 bytes in 1000-byte chunks make 100 deliveries, so five pump steps leave the download
  // unfinished when the instance is destroyed.
  slow.chunks = {1000};
  browser.serve(kPackageUrl, slow);
  update(kPackageUrl, functions);
  for (int step = 0; step < 5; ++step) browser.pumpOne();
  inst.destroy();
  browser.pump();
  EXPECT_FALSE(functions.reported());
  EXPECT_FALSE(sandbox().installerRan());
  EXPECT_EQ("", browser.misuseReport());
}

}  // namespace
}  // namespace installer_test
