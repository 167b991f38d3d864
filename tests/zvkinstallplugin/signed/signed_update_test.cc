// The update through the plug-in library built with the test package key, in
// the fake browser: the package and its signature come through browser
// streams, from any host; only a package the test key signed is stored and
// installed, and each refusal reaches the page with its code.

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "plugin_sandbox.h"
#include "support/fakebrowser/fake_browser_test.h"
#include "tests/common/minisign_tool.h"
#include "tests/common/os_test_support.h"

namespace fs = boost::filesystem;

namespace installer_test {
namespace {

using fakebrowser::Resource;
using fakebrowser::Value;
using fakebrowser::ValueList;

const char kPackageUrl[] = "https://cdn.example.net/releases/zvkplugin_3.1.4.1.tgz";
const char kSignatureUrl[] = "https://cdn.example.net/releases/zvkplugin_3.1.4.1.tgz.minisig";
const char kPackage[] = "a signed package of some bytes";

typedef std::vector<double> Numbers;

// The threads of this process.
size_t threadCount() {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

class SignedUpdateTest : public fakebrowser::FakeBrowserTest {
 protected:
  void SetUp() override {
    sandbox().resetInstaller();
    boost::system::error_code ignored;
    fs::remove_all(sandbox().downloadsFolder(), ignored);
    ASSERT_TRUE(browser.load(sandbox().pluginPath())) << browser.loadError();
    page = browser.openPage("https://www.fennolark.com/update");
    inst = page.embed("application/x-zvkinstallplugin");
    ASSERT_EQ(NPERR_NO_ERROR, inst.setWindow());
    success = page.newFunction(recorder(&successes));
    failure = page.newFunction(recorder(&failures));
    progress = page.newFunction(recorder(&progresses));
  }
  void TearDown() override {
    sandbox().release();
    success = failure = progress = Value();
    FakeBrowserTest::TearDown();
  }
  static PluginSandbox& sandbox() { return PluginSandbox::get(); }
  static fakebrowser::PageFunction recorder(Numbers* into) {
    return [into](const ValueList& args) {
      into->push_back(args.empty() ? -1 : args[0].asNumber());
      return Value();
    };
  }

  // The signature of `bytes` stored as `name` and signed with `secretKey`.
  std::string signatureOf(const std::string& bytes, const std::string& name,
                          const std::string& secretKey = ZVK_TEST_PACKAGE_SECRET_KEY) {
    const std::string file = signing.path() + "/" + name;
    zvk::testing::writeWholeFile(file, bytes);
    return zvk::testing::MinisignKeyPair(secretKey).sign(file);
  }
  // Requests the package and pumps until the page hears the outcome.
  bool update() {
    browser.invoke(inst.scriptableObject(), "updatePlugin",
                   {Value(kPackageUrl), success, failure, progress});
    return browser.pumpUntil([this] { return !successes.empty() || !failures.empty(); });
  }
  std::vector<std::string> requestedUrls() const {
    std::vector<std::string> urls;
    for (const auto& request : browser.streamRequests()) urls.push_back(request.url);
    return urls;
  }
  bool downloadsFolderIsEmpty() const {
    return !fs::exists(sandbox().downloadsFolder()) || fs::is_empty(sandbox().downloadsFolder());
  }

  zvk::testing::TempFolder signing{"zvk-signing"};
  fakebrowser::Page page;
  fakebrowser::Instance inst;
  Value success, failure, progress;
  Numbers successes, failures, progresses;
};

TEST_F(SignedUpdateTest, PackageSignedWithTheBuiltInKeyIsInstalledFromAContentNetwork) {
  if (!zvk::testing::minisignAvailable()) GTEST_SKIP() << "minisign is not installed";
  // In several deliveries, which the updater hashes as they arrive.
  Resource package(kPackage);
  package.chunks = {5, 11};
  browser.serve(kPackageUrl, package);
  browser.serve(kSignatureUrl, Resource(signatureOf(kPackage, "zvkplugin_3.1.4.1.tgz")));
  ASSERT_TRUE(update());
  EXPECT_EQ(Numbers{0}, successes);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ((std::vector<std::string>{kPackageUrl, kSignatureUrl}), requestedUrls());
  EXPECT_EQ(kPackage, sandbox().installedPackage());
}

TEST_F(SignedUpdateTest, RefusedPackagesAreNeitherStoredNorInstalled) {
  if (!zvk::testing::minisignAvailable()) GTEST_SKIP() << "minisign is not installed";
  zvk::testing::MinisignKeyPair other(signing.path(), "other");
  struct Case {
    const char* name;
    std::string package;
    std::string signature;  // empty: none served
    double code;
  };
  const Case cases[] = {
      {"no signature", kPackage, "", 15},
      {"changed after signing", std::string(kPackage) + " and more",
       signatureOf(kPackage, "zvkplugin_3.1.4.1.tgz"), 16},
      {"signed with another key", kPackage,
       signatureOf(kPackage, "zvkplugin_3.1.4.1.tgz", signing.path() + "/other.key"), 16},
      {"signed as another package", kPackage, signatureOf(kPackage, "zvkplugin_2.0.0.0.tgz"), 16},
  };
  for (const Case& c : cases) {
    Resource package(c.package);
    package.chunks = {7};
    browser.serve(kPackageUrl, package);
    if (c.signature.empty()) {
      Resource missing("");
      missing.fault = Resource::kRefuse;
      browser.serve(kSignatureUrl, missing);
    } else {
      browser.serve(kSignatureUrl, Resource(c.signature));
    }
    successes.clear();
    failures.clear();
    ASSERT_TRUE(update()) << c.name;
    EXPECT_EQ(Numbers{c.code}, failures) << c.name;
    EXPECT_TRUE(successes.empty()) << c.name;
    EXPECT_TRUE(downloadsFolderIsEmpty()) << c.name;
  }
  EXPECT_FALSE(sandbox().installerRan());
}

TEST_F(SignedUpdateTest, SignatureIsAskedForAtOnceButJudgedOnlyOnceThePackageHasEnded) {
  Resource slow(std::string(100000, 'p'));
  slow.chunks = {1000};
  browser.serve(kPackageUrl, slow);
  Resource missing("");
  missing.fault = Resource::kRefuse;
  browser.serve(kSignatureUrl, missing);
  browser.invoke(inst.scriptableObject(), "updatePlugin",
                 {Value(kPackageUrl), success, failure, progress});
  EXPECT_EQ((std::vector<std::string>{kPackageUrl, kSignatureUrl}), requestedUrls());
  // The refused signature is known long before the hundredth delivery.
  for (int step = 0; step < 20; ++step) browser.pumpOne();
  EXPECT_TRUE(failures.empty());
  ASSERT_TRUE(browser.pumpUntil([this] { return !failures.empty(); }));
  EXPECT_EQ(Numbers{15}, failures);
  ASSERT_FALSE(progresses.empty());
  EXPECT_EQ(100, progresses.back()) << "reported after the package's last delivery";
  EXPECT_TRUE(downloadsFolderIsEmpty());
}

// The thread that hashes the package ends with its download, however the
// download ends.
TEST_F(SignedUpdateTest, DownloadEndedEarlyLeavesNoThreadBehind) {
  if (!zvk::testing::minisignAvailable()) GTEST_SKIP() << "minisign is not installed";
  const std::string body(400000, 'q');
  struct Case {
    const char* name;
    bool destroyInstance;
    Numbers failures;
  };
  const Case cases[] = {
      {"package cut mid-stream", false, {15}},
      {"instance destroyed mid-download", true, {}},  // last: it takes the instance
  };
  for (const Case& c : cases) {
    Resource package(body);
    package.chunks = {8128};
    if (!c.destroyInstance) {
      package.fault = Resource::kCutMidStream;
      package.cutAfter = 200000;
    }
    browser.serve(kPackageUrl, package);
    browser.serve(kSignatureUrl, Resource(signatureOf(body, "zvkplugin_3.1.4.1.tgz")));
    failures.clear();
    const size_t before = threadCount();
    browser.invoke(inst.scriptableObject(), "updatePlugin",
                   {Value(kPackageUrl), success, failure, progress});
    if (c.destroyInstance) {
      for (int step = 0; step < 10; ++step) browser.pumpOne();
      inst.destroy();
      browser.pump();
    } else {
      ASSERT_TRUE(browser.pumpUntil([this] { return !failures.empty(); })) << c.name;
    }
    EXPECT_EQ(c.failures, failures) << c.name;
    EXPECT_TRUE(successes.empty()) << c.name;
    EXPECT_TRUE(downloadsFolderIsEmpty()) << c.name;
    EXPECT_TRUE(waitUntil([before] { return threadCount() <= before; })) << c.name;
  }
  EXPECT_FALSE(sandbox().installerRan());
}

TEST_F(SignedUpdateTest, OnlyHttpPackagesAreFetched) {
  browser.invoke(
      inst.scriptableObject(), "updatePlugin",
      {Value("ftp://cdn.example.net/zvkplugin_3.1.4.1.tgz"), success, failure, progress});
  ASSERT_TRUE(browser.pumpUntil([this] { return !failures.empty(); }));
  EXPECT_EQ(Numbers{15}, failures);
  EXPECT_TRUE(browser.streamRequests().empty());
}

}  // namespace
}  // namespace installer_test
