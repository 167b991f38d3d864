// The updater with its package written to disk, driven through a stand-in
// host whose streams the test delivers by hand: one installer at a time,
// with a later request that neither removes nor replaces the package an
// earlier installer holds; the size bounds; a downloads folder that is a
// symbolic link; and no partial file left by a download that ends early.

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>

#include "common/zvkupdateAPI.h"
#include "tests/common/os_test_support.h"
#include "tests/PluginCore/stream_test_support.h"
#include "tests/ScriptingCore/scripting_test_support.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace {

// The stored package takes this URL's last path segment as its name, zvkplugin_1.2.3.4.tgz, which
// the last test looks for.
const char kUrl[] = "https://www.fennolark.com/dl/zvkplugin_1.2.3.4.tgz";

// A page function that records the numbers it is called with.
class Recorder : public scripting_test::FakePageObject {
 public:
  // Records only the first argument as a number, or -1 for a call with none; the function name is
  // ignored.
  void InvokeAsync(const std::string& /*name*/, const FB::VariantList& args) override {
    boost::mutex::scoped_lock lock(mutex_);
    values_.push_back(args.empty() ? -1 : args[0].convert_cast<double>());
  }
  // Returns a copy taken under the lock, so the installer thread can keep appending.
  std::vector<double> numbers() {
    boost::mutex::scoped_lock lock(mutex_);
    return values_;
  }

 private:
  boost::mutex mutex_;
  std::vector<double> values_;
};
typedef boost::shared_ptr<Recorder> RecorderPtr;

// Installer runs that each wait for the test's word, recording the package
// as they found it. Process-wide, so that an installer thread that outlives
// a failed test still finds it.
class HeldInstaller : public testing::SandboxOsServices {
 public:
  // Unregisters services at once; the fixture registers this object only after reset has given it
  // the sandbox root.
  HeldInstaller() : SandboxOsServices("", "") { setOsServices(nullptr); }
  // Clears every counter and record under the lock, so the next test's counts start from zero.
  void reset(const std::string& root) {
    boost::mutex::scoped_lock lock(mutex_);
    data = root;
    running = started = released = 0;
    overlapped = false;
    contents.clear();
  }
  // Home is root/home, while application data is the root itself, which puts downloads() directly
  // under the sandbox.
  std::string homeFolder() override { return locked(data) + "/home"; }
  std::string applicationDataFolder() override { return locked(data); }
  // Runs with the lock held while it reads the package, so each recorded body is the file as it
  // was when that run began. It then waits until release has been called more often than its own
  // index: run 0 needs released >= 1, run 1 needs released >= 2. wait_for drops the lock while
  // waiting, so a second run can enter and set overlapped. After ten seconds it returns anyway, so
  // a test that never releases still ends.
  int runPackageInstaller(const std::string& package, const std::string& /*target*/) override {
    boost::mutex::scoped_lock lock(mutex_);
    // True from the first run that starts while another is still inside.
    overlapped = overlapped || running > 0;
    ++running;
    // This run's index among all starts since reset.
    const int mine = started++;
    std::ifstream in(package.c_str(), std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    contents.push_back(body.str());
    // Wakes waitForStarts as well as waiting runs.
    changed_.notify_all();
    changed_.wait_for(lock, boost::chrono::seconds(10), [&] { return released > mine; });
    --running;
    return 0;
  }
  // Each call lets one more run, in start order, return.
  void release() {
    boost::mutex::scoped_lock lock(mutex_);
    ++released;
    changed_.notify_all();
  }
  // False when fewer than `count` runs have started within five seconds.
  bool waitForStarts(int count) {
    boost::mutex::scoped_lock lock(mutex_);
    return changed_.wait_for(lock, boost::chrono::seconds(5), [&] { return started >= count; });
  }
  int startCount() { return locked(started); }

  boost::mutex mutex_;
  std::string data;
  int running = 0, started = 0, released = 0;
  bool overlapped = false;
  std::vector<std::string> contents;

 private:
  // Returns a copy made under the lock, so the caller never holds a reference to shared state.
  template <typename T>
  T locked(const T& value) {
    boost::mutex::scoped_lock lock(mutex_);
    return value;
  }
  boost::condition_variable_any changed_;
};

// Allocated once and never deleted, so an installer thread still waiting after a failed test can
// use it even during static destruction.
HeldInstaller& installer() {
  static HeldInstaller* services = new HeldInstaller;
  return *services;
}

// Hands out a new stream per request, announcing the length the test chose,
// and keeps them by URL for the test to drive. Like the browser's host, it
// attaches the request's own sink first.
class StreamHost : public scripting_test::StandInHost {
 public:
  StreamHost() : StandInHost(boost::make_shared<FB::BrowserStreamManager>()) {}
  // The length each new stream announces; 0 is used by the tests for a download of unknown length.
  uint32_t announce = 0;
  // A second request for the same URL replaces the earlier entry.
  std::map<std::string, stream_test::HandStreamPtr> streams;

 protected:
  FB::BrowserStreamPtr _createStream(const FB::BrowserStreamRequest& request) override {
    stream_test::HandStreamPtr stream = boost::make_shared<stream_test::HandStream>(announce);
    streams[FB::uriText(request.uri, true)] = stream;
    // The request's sink is attached before the stream is handed back, so it sees the stream from
    // the first event on.
    if (request.sink) stream->attachSink(request.sink);
    return stream;
  }
};

struct Page {
  RecorderPtr success = boost::make_shared<Recorder>();
  RecorderPtr failure = boost::make_shared<Recorder>();
  RecorderPtr progress = boost::make_shared<Recorder>();
  // Every outcome the page heard: 0 for success, else the failure's code.
  std::vector<double> outcomes() {
    std::vector<double> all = success->numbers();
    for (double code : failure->numbers()) all.push_back(code);
    return all;
  }
};

class UpdaterDiskTest : public ::testing::Test {
 protected:
  // reset runs first, so homeFolder gives this sandbox's path when the plug-ins folder is made,
  // before the object is registered.
  void SetUp() override {
    installer().reset(sandbox.path());
    fs::create_directories(installer().homeFolder() + "/.mozilla/plugins");
    setOsServices(&installer());
  }
  void TearDown() override {
    // One release per started run leaves released above every run's index, so each held run
    // returns at once instead of waiting out its ten seconds; extra releases do no harm.
    for (int i = installer().startCount(); i > 0; --i) installer().release();
    // Every updater this test made must see its installer end before the updaters are dropped.
    for (const zvkupdateAPIPtr& updater : updaters) EXPECT_TRUE(updater->waitForInstaller(5000));
    updaters.clear();
    // Delivers reports still queued for the main thread while the services are still registered.
    host->runMainThreadCalls();
    setOsServices(nullptr);
  }
  // The clock always returns 0; bound caps the package size, and a default key ring is used unless
  // the test gives one.
  zvkupdateAPIPtr newUpdater(uint64_t bound = kMaxPackageBytes,
                             const PackageKeyRing& keys = PackageKeyRing()) {
    updaters.push_back(boost::make_shared<zvkupdateAPI>(
        keys, [] { return 0.0; }, bound));
    updaters.back()->setBrowserHost(host);
    return updaters.back();
  }
  // Returns the stream the host made for this URL, or a null pointer when none was made, since the
  // map's operator[] inserts an empty entry.
  stream_test::HandStreamPtr request(const zvkupdateAPIPtr& updater, Page* page,
                                     const std::string& url = kUrl) {
    updater->updatePlugin(url, page->success, page->failure, page->progress);
    return host->streams[url];
  }
  std::string downloads() const {
    return sandbox.path() + "/Fenno Lark/zvkinstallplugin/downloads";
  }
  // Counts files and folders alike; a missing downloads folder counts as 0.
  size_t entryCount() const {
    size_t count = 0;
    if (!fs::is_directory(downloads())) return 0;
    for (fs::directory_iterator it(downloads()), end; it != end; ++it) ++count;
    return count;
  }
  // Delivers `body` whole and ends the stream.
  static void serve(const stream_test::HandStreamPtr& stream, const std::string& body) {
    stream->open();
    stream->deliver(body, 0, 100);
    stream->complete(true);
  }

  testing::TempFolder sandbox{"zvk-updater-disk"};
  boost::shared_ptr<StreamHost> host = boost::make_shared<StreamHost>();
  std::vector<zvkupdateAPIPtr> updaters;
};

TEST_F(UpdaterDiskTest, OverlappingRequestsRunOneInstallerAtATimeEachOnItsOwnPackage) {
  // Two elements asking for packages of the same name, the second while the
  // first one's installer runs.
  Page first, second;
  const zvkupdateAPIPtr one = newUpdater(), two = newUpdater();
  // The first installer starts and stays held, so the second request arrives while it runs.
  serve(request(one, &first), "first package");
  ASSERT_TRUE(installer().waitForStarts(1));
  serve(request(two, &second), "second package");
  host->runMainThreadCalls();
  // Still one start after the second download has ended and its reports have run.
  EXPECT_EQ(1, installer().startCount()) << "the second installer waits for the first";
  EXPECT_EQ(2u, entryCount()) << "the first package stays beside the second's file";

  // The first release lets run 0 return, and the second installer may start only after that.
  installer().release();
  ASSERT_TRUE(installer().waitForStarts(2));
  installer().release();
  ASSERT_TRUE(one->waitForInstaller(5000));
  ASSERT_TRUE(two->waitForInstaller(5000));
  host->runMainThreadCalls();
  EXPECT_FALSE(installer().overlapped);
  // Each installer read its own bytes, so the second download did not overwrite the first package
  // while it was in use.
  EXPECT_EQ((std::vector<std::string>{"first package", "second package"}), installer().contents);
  EXPECT_EQ(std::vector<double>{0}, first.outcomes());
  EXPECT_EQ(std::vector<double>{0}, second.outcomes());
  EXPECT_EQ(1u, entryCount()) << "only the last package is left";
}

// Each case builds a new updater with a 25-byte bound, so neither case affects the other.
TEST_F(UpdaterDiskTest, PackagesPastTheBoundFailWithFifteenAndLeaveNothing) {
  struct Case {
    const char* name;
    uint32_t announced;
    std::vector<std::string> deliveries;
  };
  // The first case is refused on its announced length alone; the second needs its third 10-byte
  // delivery to pass 25.
  const Case cases[] = {
      {"a huge announced length", 0xFFFFFFF0u, {}},
      {"no length, running past the bound", 0, {"0123456789", "0123456789", "0123456789"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    host->announce = c.announced;
    const zvkupdateAPIPtr updater = newUpdater(25);
    stream_test::HandStreamPtr stream = request(updater, &page);
    ASSERT_TRUE(stream);
    stream->open();
    size_t offset = 0;
    for (const std::string& bytes : c.deliveries) {
      // Offsets run 0, 10, 20; later deliveries after the stop must not close the stream a second
      // time.
      stream->deliver(bytes, offset);
      offset += bytes.size();
    }
    EXPECT_EQ(1, stream->closes) << "the download is stopped";
    host->runMainThreadCalls();
    // 15 is the one outcome the page hears, and no file is left behind.
    EXPECT_EQ(std::vector<double>{15}, page.outcomes());
    EXPECT_EQ(0u, entryCount());
  }
  // No installer ever ran for an oversized package.
  EXPECT_EQ(0, installer().startCount());
}

// The signature download is capped at 4096 bytes. A size past the cap stops the stream and gives
// 15. A signature that fits is judged by the damaged key ring and gives 16, which shows the size
// check came first.
TEST_F(UpdaterDiskTest, ASignatureFileOverFourKiBIsStoppedBeforeItIsGathered) {
  struct Case {
    const char* name;
    uint32_t announced;
    size_t size;
    int closes;
    double outcome;  // 16: the (damaged) key ring judged a signature of fitting size
  };
  const Case cases[] = {
      {"announced as 4097 bytes", 4097, 4097, 1, 15},
      {"no length, growing past 4 KiB", 0, 5000, 1, 15},
      {"exactly 4 KiB", 4096, 4096, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    host->announce = c.announced;
    // A non-empty key ring puts the updater in signed mode, so a signature is fetched beside the
    // package.
    const zvkupdateAPIPtr updater = newUpdater(kMaxPackageBytes, PackageKeyRing({"RWQ-damaged"}));
    serve(request(updater, &page), "package");
    // The signature URL is the package URL with ".minisig" appended.
    stream_test::HandStreamPtr signature = host->streams[std::string(kUrl) + ".minisig"];
    ASSERT_TRUE(signature);
    signature->open();
    // 1000-byte chunks until the size is reached or the stream is stopped. For 5000 bytes with no
    // length the fifth chunk passes 4096; for exactly 4096 the chunks are 1000, 1000, 1000, 1000
    // and 96.
    for (size_t at = 0; at < c.size && !signature->closes; at += 1000) {
      signature->deliver(std::string(std::min<size_t>(1000, c.size - at), 'x'), at);
    }
    // Only a stream that was never stopped is ended normally.
    if (!signature->closes) signature->complete(true);
    EXPECT_EQ(c.closes, signature->closes);
    host->runMainThreadCalls();
    EXPECT_EQ(std::vector<double>{c.outcome}, page.outcomes());
  }
  EXPECT_EQ(0, installer().startCount());
}

TEST_F(UpdaterDiskTest, ADownloadsFolderThatIsASymbolicLinkIsNeverFollowed) {
  testing::TempFolder elsewhere("zvk-updater-elsewhere");
  std::ofstream(elsewhere.path() + "/precious") << "kept";
  fs::create_directories(fs::path(downloads()).parent_path());
  // The downloads path becomes a link to a folder outside the product's data.
  fs::create_symlink(elsewhere.path(), downloads());
  Page page;
  stream_test::HandStreamPtr stream = request(newUpdater(), &page);
  stream->open();
  // The download is stopped as soon as it opens, before any byte could be written through the
  // link.
  EXPECT_EQ(1, stream->closes);
  host->runMainThreadCalls();
  EXPECT_EQ(std::vector<double>{15}, page.outcomes());
  EXPECT_TRUE(fs::exists(elsewhere.path() + "/precious"));
  // The linked folder still holds only its one original file.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()));
}

TEST_F(UpdaterDiskTest, ADownloadEndedEarlyLeavesNoPartialFileAndTheNextUpdateRemovesLeftovers) {
  fs::create_directories(downloads());
  // A leftover partial file from an earlier run, which the next update must clear.
  std::ofstream(downloads() + "/.partial-package-Crash1") << "from a browser that crashed";
  {
    Page page;
    zvkupdateAPIPtr updater = newUpdater();
    stream_test::HandStreamPtr stream = request(updater, &page);
    stream->open();
    stream->deliver("half a pack", 0);
    // The leftover and this download's own partial file.
    EXPECT_EQ(2u, entryCount());
    // The page is left: its element and updater go, the browser ends the stream.
    updaters.clear();
    updater.reset();
    // Dropping the last reference to the updater removed its partial file, while the stream was
    // still alive.
    EXPECT_EQ(1u, entryCount()) << "the partial file went with its updater";
    stream.reset();
  }
  Page page;
  serve(request(newUpdater(), &page), "whole package");
  ASSERT_TRUE(installer().waitForStarts(1));
  EXPECT_EQ(std::vector<std::string>{"whole package"}, installer().contents);
  EXPECT_TRUE(fs::exists(downloads() + "/zvkplugin_1.2.3.4.tgz"));
  // The package is the only entry; the leftover partial file went when the new package was stored.
  EXPECT_EQ(1u, entryCount()) << "the crashed browser's partial file is gone";
}

}  // namespace
}  // namespace zvk
