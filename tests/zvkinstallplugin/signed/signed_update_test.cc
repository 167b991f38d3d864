// The update through the plug-in library built with the test package key, in
// the fake browser: the package and its signature come through browser
// streams, from any host; only a package the test key signed is stored and
// installed, and each refusal reaches the page with its code.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "common/packageWriter.h"
#include "tests/common/minisign_tool.h"
#include "tests/common/os_test_support.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/process_threads.h"
#include "update_page_test.h"

namespace fs = boost::filesystem;

namespace installer_test {
namespace {

using fakebrowser::Resource;
using fakebrowser::Value;
using fakebrowser::ValueList;

// The signature is fetched from the package URL with ".minisig" appended, and requestedUrls
// expects the two in that order.
const char kPackageUrl[] = "https://cdn.example.net/releases/zvkplugin_3.1.4.1.tgz";
const char kSignatureUrl[] = "https://cdn.example.net/releases/zvkplugin_3.1.4.1.tgz.minisig";
const char kPackage[] = "a signed package of some bytes";

typedef std::vector<double> Numbers;

// Runs the update through the base fixture's instance; its `functions` collect the numbers the
// page callbacks receive.
class SignedUpdateTest : public UpdatePageTest {
 protected:
  using UpdatePageTest::update;
  // The signature of `bytes` stored as `name` and signed with `secretKey`.
  std::string signatureOf(const std::string& bytes, const std::string& name,
                          const std::string& secretKey = ZVK_TEST_PACKAGE_SECRET_KEY) {
    // The file name is signed along with the bytes: a signature made under another package name is
    // refused.
    const std::string file = signing.path() + "/" + name;
    zvk::testing::writeWholeFile(file, bytes);
    return zvk::testing::MinisignKeyPair(secretKey).sign(file);
  }
  // Requests the package and pumps until the page hears the outcome.
  bool update() {
    // Both the request and the pumping go through the fixture's instance; false means the page
    // heard no outcome.
    UpdatePageTest::update(kPackageUrl, functions);
    return pumpUntilReported(functions);
  }
  std::vector<std::string> requestedUrls() const {
    std::vector<std::string> urls;
    for (const auto& request : browser.streamRequests()) urls.push_back(request.url);
    return urls;
  }
  bool downloadsFolderIsEmpty() const {
    // A downloads folder that was never made counts as empty.
    return !fs::exists(sandbox().downloadsFolder()) || fs::is_empty(sandbox().downloadsFolder());
  }

  // Holds the signed files and the second key pair, and is removed with the fixture.
  zvk::testing::TempFolder signing{"zvk-signing"};
};

// Success reaches the page as code 0, both URLs are requested in order, and the installer receives
// the package bytes unchanged.
TEST_F(SignedUpdateTest, PackageSignedWithTheBuiltInKeyIsInstalledFromAContentNetwork) {
  if (!zvk::testing::minisignAvailable()) GTEST_SKIP() << "minisign is not installed";
  // In several deliveries, which the updater hashes as they arrive.
  Resource package(kPackage);
  package.chunks = {5, 11};
  browser.serve(kPackageUrl, package);
  browser.serve(kSignatureUrl, Resource(signatureOf(kPackage, "zvkplugin_3.1.4.1.tgz")));
  ASSERT_TRUE(update());
  EXPECT_EQ(Numbers{0}, functions.successes);
  EXPECT_TRUE(functions.failures.empty());
  EXPECT_EQ((std::vector<std::string>{kPackageUrl, kSignatureUrl}), requestedUrls());
  EXPECT_EQ(kPackage, sandbox().installedPackage());
}

TEST_F(SignedUpdateTest, RefusedPackagesAreNeitherStoredNorInstalled) {
  if (!zvk::testing::minisignAvailable()) GTEST_SKIP() << "minisign is not installed";
  // Its secret key is stored as other.key in the signing folder, which the third case uses.
  zvk::testing::MinisignKeyPair other(signing.path(), "other");
  struct Case {
    const char* name;
    std::string package;
    std::string signature;  // empty: none served
    double code;
  };
  // A missing signature fails as 15, the download code; a signature that does not match the bytes,
  // the key or the name fails as 16, the installation code.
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
      // A refused resource stands for a signature that was never served.
      Resource missing("");
      missing.fault = Resource::kRefuse;
      browser.serve(kSignatureUrl, missing);
    } else {
      browser.serve(kSignatureUrl, Resource(c.signature));
    }
    // The same `functions` serve every case, so earlier outcomes are cleared first.
    functions.successes.clear();
    functions.failures.clear();
    ASSERT_TRUE(update()) << c.name;
    EXPECT_EQ(Numbers{c.code}, functions.failures) << c.name;
    EXPECT_TRUE(functions.successes.empty()) << c.name;
    EXPECT_TRUE(downloadsFolderIsEmpty()) << c.name;
  }
  // Checked once, after every case, that no refusal ever reached the installer.
  EXPECT_FALSE(sandbox().installerRan());
}

TEST_F(SignedUpdateTest, SignatureIsAskedForAtOnceButJudgedOnlyOnceThePackageHasEnded) {
  // 100000 bytes in 1000-byte chunks make 100 deliveries, far more than the 20 pumps below.
  Resource slow(std::string(100000, 'p'));
  slow.chunks = {1000};
  browser.serve(kPackageUrl, slow);
  Resource missing("");
  missing.fault = Resource::kRefuse;
  browser.serve(kSignatureUrl, missing);
  update(kPackageUrl, functions);
  EXPECT_EQ((std::vector<std::string>{kPackageUrl, kSignatureUrl}), requestedUrls());
  // The refused signature is known long before the hundredth delivery.
  for (int step = 0; step < 20; ++step) browser.pumpOne();
  // The signature was refused early, yet nothing is reported before the package has ended.
  EXPECT_TRUE(functions.failures.empty());
  ASSERT_TRUE(browser.pumpUntil([this] { return !functions.failures.empty(); }));
  EXPECT_EQ(Numbers{15}, functions.failures);
  ASSERT_FALSE(functions.progresses.empty());
  EXPECT_EQ(100, functions.progresses.back()) << "reported after the package's last delivery";
  EXPECT_TRUE(downloadsFolderIsEmpty());
}

// The thread that hashes the package ends with its download, however the
// download ends.
TEST_F(SignedUpdateTest, DownloadEndedEarlyLeavesNoThreadBehind) {
  if (!zvk::testing::minisignAvailable()) GTEST_SKIP() << "minisign is not installed";
  // 400000 bytes in 8128-byte chunks; the cut at 200000 ends the stream about 25 deliveries in.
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
    functions.failures.clear();
    update(kPackageUrl, functions);
    // Ten pumps start the download; destroying the instance then ends it with no outcome reported.
    if (c.destroyInstance) {
      for (int step = 0; step < 10; ++step) browser.pumpOne();
      inst.destroy();
      browser.pump();
    } else {
      ASSERT_TRUE(browser.pumpUntil([this] { return !functions.failures.empty(); })) << c.name;
    }
    EXPECT_EQ(c.failures, functions.failures) << c.name;
    EXPECT_TRUE(functions.successes.empty()) << c.name;
    EXPECT_TRUE(downloadsFolderIsEmpty()) << c.name;
    // The package writer's thread must be gone after either kind of ending.
    EXPECT_TRUE(zvk_test::waitUntil("the package writer's thread to end", [] {
      return zvk_test::threadsNamed(zvk::PackageWriter::kThreadName) == 0;
    })) << c.name;
  }
  EXPECT_FALSE(sandbox().installerRan());
}

TEST_F(SignedUpdateTest, OnlyHttpPackagesAreFetched) {
  // A non-HTTP URL fails as 15 before any stream is requested, so the signature is not fetched
  // either.
  update("ftp://cdn.example.net/zvkplugin_3.1.4.1.tgz", functions);
  ASSERT_TRUE(browser.pumpUntil([this] { return !functions.failures.empty(); }));
  EXPECT_EQ(Numbers{15}, functions.failures);
  EXPECT_TRUE(browser.streamRequests().empty());
}

}  // namespace
}  // namespace installer_test
