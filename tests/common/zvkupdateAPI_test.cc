// The updater driven through its download reports, with a stand-in host
// (the test is the main thread) whose streams the test serves by hand, a
// clock the test moves, page functions that record what they are called
// with, and a stand-in package installer; in unsigned mode, and in signed
// mode with keys and signatures made by the real minisign tool.

#include "common/zvkupdateAPI.h"

#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>

#include "PluginCore/URI.h"
#include "talk/base/logging.h"
#include "tests/common/minisign_tool.h"
#include "tests/common/os_test_support.h"
#include "tests/PluginCore/stream_test_support.h"
#include "tests/ScriptingCore/scripting_test_support.h"
#include "tests/talk_base/log_test_support.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace {

// A page function that records the one argument of every call it gets, from
// any thread.
class RecordingFunction : public scripting_test::FakePageObject {
 public:
  // Keeps the first argument as given, or an empty variant for a call with none, from any thread.
  void InvokeAsync(const std::string& /*name*/, const FB::VariantList& args) override {
    boost::mutex::scoped_lock lock(mutex_);
    values_.push_back(args.empty() ? FB::variant() : args[0]);
  }
  std::vector<double> numbers() {
    boost::mutex::scoped_lock lock(mutex_);
    std::vector<double> out;
    // Converts each recorded value only when asked, under the same lock.
    for (const FB::variant& v : values_) out.push_back(v.convert_cast<double>());
    return out;
  }
  void forget() {
    boost::mutex::scoped_lock lock(mutex_);
    values_.clear();
  }

 private:
  boost::mutex mutex_;
  std::vector<FB::variant> values_;
};
typedef boost::shared_ptr<RecordingFunction> RecordingFunctionPtr;

// The sandbox's services with a package installer that records its calls
// and answers a chosen raw status, optionally only once the test lets it.
// Process-wide, so that an installer thread that outlives its test still
// finds it.
class InstallerStandIn : public testing::SandboxOsServices {
 public:
  // Unregisters services at once; the fixture registers this object after reset has set its
  // folders.
  InstallerStandIn() : SandboxOsServices("", "") { setOsServices(nullptr); }

  // Restores every field to its default under the lock, so an earlier test's settings and records
  // do not carry over.
  void reset(const std::string& root) {
    boost::mutex::scoped_lock lock(mutex_);
    home = root + "/home";
    data = root + "/data";
    status = 0;
    hold = false;
    throwFromDataFolder = false;
    throwFromInstaller = false;
    calls = 0;
    returned = 0;
    packages.clear();
    targets.clear();
    contents.clear();
    system_log.clear();
  }
  std::string homeFolder() override { return locked(home); }
  // Throws before the data folder is read, for the fault table's case of an exception before the
  // package is stored.
  std::string applicationDataFolder() override {
    if (locked(throwFromDataFolder)) throw std::runtime_error("no data folder");
    return locked(data);
  }

  // A throwing run leaves before calls is counted, so that fault case shows no installer run. Each
  // counted run records its package path, its target and the bytes read at that moment. It then
  // waits for as long as hold is set, with no time limit, and answers the chosen raw status.
  int runPackageInstaller(const std::string& package, const std::string& target) override {
    boost::mutex::scoped_lock lock(mutex_);
    if (throwFromInstaller) throw std::runtime_error("the installer cannot be run");
    ++calls;
    packages.push_back(package);
    targets.push_back(target);
    std::ifstream in(package.c_str(), std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    contents.push_back(body.str());
    changed_.notify_all();
    while (hold) changed_.wait(lock);
    ++returned;
    changed_.notify_all();
    return status;
  }

  // Clears hold, which lets every waiting run return, not only one.
  void release() {
    boost::mutex::scoped_lock lock(mutex_);
    hold = false;
    changed_.notify_all();
  }
  // Waits until `count` installer runs have begun; false after five seconds.
  bool waitForCalls(int count) {
    boost::mutex::scoped_lock lock(mutex_);
    return changed_.wait_for(lock, boost::chrono::seconds(5), [&] { return calls >= count; });
  }
  // Waits for runs that have returned, not just begun; false after five seconds.
  bool waitForReturns(int count) {
    boost::mutex::scoped_lock lock(mutex_);
    return changed_.wait_for(lock, boost::chrono::seconds(5), [&] { return returned >= count; });
  }

  boost::mutex mutex_;
  std::string home, data;
  int status = 0;
  bool hold = false;
  bool throwFromDataFolder = false;
  bool throwFromInstaller = false;
  int calls = 0;
  int returned = 0;
  std::vector<std::string> packages, targets, contents;

 private:
  template <typename T>
  T locked(const T& value) {
    boost::mutex::scoped_lock lock(mutex_);
    return value;
  }
  boost::condition_variable_any changed_;
};

InstallerStandIn& standIn() {
  static InstallerStandIn* services = new InstallerStandIn;
  return *services;
}

// The stand-in host, which also records every stream asked of it and serves
// the URLs the test gave it a body for (all others it refuses, as a browser
// refuses a request). A served stream delivers its body once the test lets
// the streams run.
class ServingHost : public scripting_test::StandInHost {
 public:
  ServingHost() : StandInHost(boost::make_shared<FB::BrowserStreamManager>()) {}
  // Only URLs given a body here are served; every other request gets a null stream.
  void serve(const std::string& url, const std::string& body) { bodies[url] = body; }
  // Opens, delivers and completes every stream handed out, including those
  // asked for meanwhile.
  void runStreams() {
    // Streams asked for while earlier ones finish, such as a signature requested once its package
    // has ended, are appended to the queue and served in the same call.
    while (!pending_.empty()) {
      // Copied, because pop_front destroys the front element.
      const std::pair<std::string, stream_test::HandStreamPtr> next = pending_.front();
      pending_.pop_front();
      const std::string& body = bodies[next.first];
      next.second->open();
      next.second->deliver(body, 0, 100);
      next.second->complete(true);
    }
  }

  std::map<std::string, std::string> bodies;
  std::vector<std::string> requested;

 protected:
  FB::BrowserStreamPtr _createStream(const FB::BrowserStreamRequest& request) override {
    const std::string url = FB::uriText(request.uri, true);
    requested.push_back(url);
    if (!bodies.count(url)) return FB::BrowserStreamPtr();
    stream_test::HandStreamPtr stream =
        boost::make_shared<stream_test::HandStream>(static_cast<uint32_t>(bodies[url].size()));
    pending_.push_back(std::make_pair(url, stream));
    return stream;
  }

 private:
  std::deque<std::pair<std::string, stream_test::HandStreamPtr> > pending_;
};

// Copies the text into a new array for a download report; the report's length argument gives the
// byte count.
boost::shared_array<uint8_t> bytes(const std::string& text) {
  boost::shared_array<uint8_t> data(new uint8_t[text.size() + 1]);
  std::copy(text.begin(), text.end(), data.get());
  return data;
}

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standIn().reset(sandbox.path());
    fs::create_directories(standIn().home + "/.mozilla/plugins");  // the version query lists it
    setOsServices(&standIn());
    host = boost::make_shared<ServingHost>();
    // A default key ring, so the tests start in unsigned mode.
    makeUpdater(PackageKeyRing());
    log = std::make_shared<talk_base::testing::MemoryStreamRecord>();
    // Collects INFO and above in memory, which logLines searches.
    talk_base::LogMessage::SetStreamSink(new talk_base::testing::MemoryStream(log),
                                         talk_base::LS_INFO);
  }
  void makeUpdater(const PackageKeyRing& keys) {
    // The clock reads the fixture's now, so tests move time by changing it; the lambda captures
    // this, and TearDown resets the updater before the fixture goes.
    updater = boost::make_shared<zvkupdateAPI>(keys, [this] { return now; });
    updater->setBrowserHost(host);
  }
  void TearDown() override {
    if (updater) {
      // An installer still running when the test ends must finish before the updater is dropped.
      EXPECT_TRUE(updater->waitForInstaller(5000));
    }
    updater.reset();
    // Runs reports queued for the main thread after the updater is gone.
    host->runMainThreadCalls();
    // Clears the recorders, which are fixture members shared by all tests in this fixture.
    for (const RecordingFunctionPtr& f : {success, failure, progress}) f->forget();
    setOsServices(nullptr);
    talk_base::LogMessage::SetStreamSink(nullptr, talk_base::LS_NONE);
  }

  // A request whose download the stand-in host refuses; its failure report
  // is taken off the queue so that each test starts clean.
  void request(const std::string& url = "https://www.fennolark.com/dl/zvkplugin_1.2.3.4.tgz") {
    updater->updatePlugin(url, success, failure, progress);
    host->runMainThreadCalls();
    failure->forget();
  }
  void endDownload(const std::string& body) {
    // A successful final report carrying the whole body, as a finished download would give.
    updater->updatePluginCallback(true, FB::ResponseHeaders(), bytes(body), body.size(), 0, true);
  }
  void reportProgress(float percent) {
    // A successful report with no data and the given percent, not the last one.
    updater->updatePluginCallback(true, FB::ResponseHeaders(), boost::shared_array<uint8_t>(), 0,
                                  percent, false);
  }
  std::string downloads() const {
    return standIn().data + "/Fenno Lark/zvkinstallplugin/downloads";
  }
  void clearLog() {
    std::lock_guard<std::mutex> lock(log->mutex);
    log->writes.clear();
  }
  // The log lines written so far that contain `text`.
  int logLines(const std::string& text) const {
    std::istringstream lines(log->text());
    int count = 0;
    for (std::string line; std::getline(lines, line);)
      count += line.find(text) != std::string::npos;
    return count;
  }

  testing::TempFolder sandbox{"zvk-updater"};
  // Starts at 1000 seconds so the first progress report comes at a known time.
  double now = 1000;
  boost::shared_ptr<ServingHost> host;
  std::shared_ptr<talk_base::testing::MemoryStreamRecord> log;
  zvkupdateAPIPtr updater;
  RecordingFunctionPtr success = boost::make_shared<RecordingFunction>();
  RecordingFunctionPtr failure = boost::make_shared<RecordingFunction>();
  RecordingFunctionPtr progress = boost::make_shared<RecordingFunction>();
};

typedef std::vector<double> Numbers;

TEST_F(UpdaterTest, ProgressReachesThePageAtMostEveryHalfSecondButAlwaysAtTheEnd) {
  request();
  struct Step {
    double advance;
    float percent;
  };
  // The first report always passes, then one at least half a second after
  // the last one passed; 100 percent or more always passes. (Steps in
  // sixteenths of a second, exact in binary.)
  const Step steps[] = {{0, 1},       {0.125, 2},  {0.125, 3},  {0.125, 4}, {0.125, 5},
                        {0.25, 6},    {0.125, 7},  {0.0625, 8}, {0, 100},   {0, 100},
                        {0.125, 101}, {0.125, 50}, {0.5, 60}};
  // Traced: 1 passes at 1000. 5 passes at 1000.5, half a second later. 100 passes twice at
  // 1000.9375, and 101 passes at 1001.0625. 50 is dropped at 1001.1875, only 0.125 after the last
  // pass. 60 passes at 1001.6875, 0.625 after it.
  for (const Step& s : steps) {
    now += s.advance;
    reportProgress(s.percent);
  }
  // Only these six of the thirteen reports reached the page.
  EXPECT_EQ((Numbers{1, 5, 100, 100, 101, 60}), progress->numbers());
  EXPECT_TRUE(success->numbers().empty());
  EXPECT_TRUE(failure->numbers().empty());
}

TEST_F(UpdaterTest, FailedDownloadReportsFifteenOrNothingWithoutAFailureFunction) {
  updater->updatePlugin("https://www.fennolark.com/dl/p.tgz", success, failure, progress);
  EXPECT_TRUE(failure->numbers().empty()) << "reports come later, never inside the call";
  host->runMainThreadCalls();  // the stand-in host refused the download
  // The host's refusal turns into exactly one 15 once main-thread calls run.
  EXPECT_EQ(Numbers{15}, failure->numbers());

  // A second request with no failure function replaces the first request's functions.
  updater->updatePlugin("https://www.fennolark.com/dl/p.tgz", success, FB::JSObjectPtr(), progress);
  host->runMainThreadCalls();
  // A failed final report for this request reaches no one.
  updater->updatePluginCallback(false, FB::ResponseHeaders(), boost::shared_array<uint8_t>(), 10, 0,
                                true);
  EXPECT_EQ(Numbers{15}, failure->numbers()) << "the old failure function hears nothing more";
  EXPECT_TRUE(success->numbers().empty());
  // A failed download never runs the installer.
  EXPECT_EQ(0, standIn().calls);
}

TEST_F(UpdaterTest, InstallerStatusDecidesTheOutcome) {
  struct Case {
    int status;
    Numbers success;
    Numbers failure;
  };
  // The status is the installer's raw wait status; only 0 gives success, and every other value
  // gives 16.
  const Case cases[] = {
      {0, {0}, {}},          // exited with 0
      {15, {}, {16}},        // killed by SIGTERM: on Linux no success
      {1 << 8, {}, {16}},    // exited with 1
      {127 << 8, {}, {16}},  // could not be started
      {9, {}, {16}},         // killed
      {-1, {}, {16}},        // its end could not be waited for
  };
  for (const Case& c : cases) {
    request();
    standIn().status = c.status;
    endDownload("package bytes");
    // Each case waits for its installer to end before reading its outcome.
    ASSERT_TRUE(updater->waitForInstaller(5000));
    host->runMainThreadCalls();
    EXPECT_EQ(c.success, success->numbers()) << "status " << c.status;
    EXPECT_EQ(c.failure, failure->numbers()) << "status " << c.status;
    success->forget();
    failure->forget();
  }
  // One run per case, six in all, each on its own request.
  ASSERT_EQ(6, standIn().calls);
  EXPECT_EQ(downloads() + "/zvkplugin_1.2.3.4.tgz", standIn().packages[0]);
  // The target is the home folder with "//.mozilla/plugins" appended.
  EXPECT_EQ(standIn().home + "//.mozilla/plugins", standIn().targets[0]);
  EXPECT_EQ("package bytes", standIn().contents[0]);
}

// With no success function a finished install reports nothing, yet the installer still runs.
TEST_F(UpdaterTest, SuccessWithoutASuccessFunctionReportsNothing) {
  updater->updatePlugin("https://www.fennolark.com/dl/p.tgz", FB::JSObjectPtr(), failure, progress);
  host->runMainThreadCalls();
  failure->forget();
  endDownload("x");
  ASSERT_TRUE(updater->waitForInstaller(5000));
  host->runMainThreadCalls();
  EXPECT_EQ(1, standIn().calls);
  EXPECT_TRUE(failure->numbers().empty());
}

TEST_F(UpdaterTest, EarlierDownloadsAreRemovedBeforeThePackageIsWritten) {
  sandbox.touch("data/Fenno Lark/zvkinstallplugin/downloads/old.tgz");
  sandbox.touch("data/Fenno Lark/zvkinstallplugin/downloads/folder/inside/file");
  sandbox.touch("data/Fenno Lark/zvkinstallplugin/downloads/empty/.keep");
  request();
  endDownload("new");
  ASSERT_TRUE(updater->waitForInstaller(5000));
  std::vector<std::string> left;
  // Files and folders left in downloads, nested ones included, are listed by name.
  for (fs::directory_iterator it(downloads()), end; it != end; ++it) {
    left.push_back(it->path().filename().string());
  }
  // Every earlier entry, folders with contents included, was removed, leaving only the new
  // package.
  EXPECT_EQ(std::vector<std::string>{"zvkplugin_1.2.3.4.tgz"}, left);
}

TEST_F(UpdaterTest, MissingDownloadsFolderIsMade) {
  // No downloads folder exists beforehand; storing the package makes it.
  request();
  endDownload("new");
  ASSERT_TRUE(updater->waitForInstaller(5000));
  EXPECT_TRUE(fs::is_regular_file(downloads() + "/zvkplugin_1.2.3.4.tgz"));
  EXPECT_EQ(1, standIn().calls);
}

TEST_F(UpdaterTest, PackageNameIsTheSafeLastSegmentOfTheUrlPath) {
  struct Case {
    const char* url;
    const char* file;
  };
  // The query and fragment are dropped. In the second URL each of the six percent escapes becomes
  // one underscore, giving a___touch_x__.tgz. ".." becomes "_.", and an empty last segment or no
  // path gives "package".
  const Case cases[] = {
      {"https://www.fennolark.com/dl/zvkplugin.tgz?x=/y.sh#z", "zvkplugin.tgz"},
      {"https://www.fennolark.com/dl/a%22%3B%20touch%20x%3B%22.tgz", "a___touch_x__.tgz"},
      {"https://www.fennolark.com/dl/..", "_."},
      {"https://www.fennolark.com/dl/", "package"},
      {"https://www.fennolark.com", "package"},
  };
  // Counts requests, so each case must add exactly one installer run.
  int run = 0;
  for (const Case& c : cases) {
    request(c.url);
    endDownload("bytes");
    ASSERT_TRUE(updater->waitForInstaller(5000));
    ASSERT_EQ(++run, standIn().calls) << c.url;
    EXPECT_EQ(downloads() + "/" + c.file, standIn().packages.back()) << c.url;
  }
}

TEST_F(UpdaterTest, EveryReportGoesToTheNewestRequest) {
  RecordingFunctionPtr firstSuccess = boost::make_shared<RecordingFunction>();
  // An earlier request with its own success function, overtaken by the next one before any report
  // arrives.
  updater->updatePlugin("https://www.fennolark.com/dl/first.tgz", firstSuccess, failure, progress);
  request("https://www.fennolark.com/dl/second.tgz");
  reportProgress(100);
  endDownload("bytes");
  ASSERT_TRUE(updater->waitForInstaller(5000));
  host->runMainThreadCalls();
  // The overtaken request hears nothing; its functions were replaced.
  EXPECT_TRUE(firstSuccess->numbers().empty());
  EXPECT_EQ(Numbers{0}, success->numbers());
  EXPECT_EQ(Numbers{100}, progress->numbers());
  // The package is stored under the newest request's file name.
  EXPECT_EQ(downloads() + "/second.tgz", standIn().packages.back());
}

TEST_F(UpdaterTest, HangingInstallerReportsOnlyWhenItEnds) {
  request();
  standIn().hold = true;
  endDownload("bytes");
  ASSERT_TRUE(standIn().waitForCalls(1));
  host->runMainThreadCalls();
  EXPECT_TRUE(success->numbers().empty());
  // A short wait fails while the installer is still held.
  EXPECT_FALSE(updater->waitForInstaller(20));
  standIn().release();
  ASSERT_TRUE(updater->waitForInstaller(5000));
  host->runMainThreadCalls();
  EXPECT_EQ(Numbers{0}, success->numbers());
}

TEST_F(UpdaterTest, ReportsAfterTheUpdaterIsGoneAreDropped) {
  request();
  // The one report the page should hear from this request.
  reportProgress(10);
  standIn().hold = true;
  endDownload("bytes");
  ASSERT_TRUE(standIn().waitForCalls(1));
  boost::weak_ptr<zvkupdateAPI> weak(updater);
  updater.reset();  // its scripting object went away mid-install
  // The running installer does not keep the updater alive.
  EXPECT_TRUE(weak.expired());
  // The installer thread, detached now, logs up to its last act, handing
  // its status to the main thread: the test waits for that before it ends
  // (and takes the log away).
  struct HandOver {
    boost::mutex mutex;
    boost::condition_variable_any seen;
    bool done = false;
  };
  const boost::shared_ptr<HandOver> handOver = boost::make_shared<HandOver>();
  // Called when the installer thread hands over its status, which is the last thing it does here.
  host->onHandOver = [handOver] {
    boost::mutex::scoped_lock lock(handOver->mutex);
    handOver->done = true;
    handOver->seen.notify_all();
  };
  standIn().release();
  // The installer has returned, but its thread may still be logging.
  ASSERT_TRUE(standIn().waitForReturns(1));
  {
    boost::mutex::scoped_lock lock(handOver->mutex);
    ASSERT_TRUE(
        handOver->seen.wait_for(lock, boost::chrono::seconds(5), [&] { return handOver->done; }));
  }
  // A download report that comes later finds nothing either.
  forwardDownloadReport(weak, true, FB::ResponseHeaders(), bytes("x"), 1, 0, true);
  host->runMainThreadCalls();
  // Only the progress heard before the updater went; the install's end reached no one.
  EXPECT_EQ(Numbers{10}, progress->numbers());
  EXPECT_TRUE(success->numbers().empty());
  EXPECT_TRUE(failure->numbers().empty());
}

// What a request left: the page's reports, the URLs fetched, the installer runs.
struct Outcome {
  Numbers successes;
  Numbers failures;
  std::vector<std::string> fetched;
  // The number of installer runs this request caused, counted from before it.
  int installerRuns;
};

TEST_F(UpdaterTest, UnsignedModeFetchesOnlyHttpsPackagesFromTheVendorsDomains) {
  struct Case {
    const char* url;
    const char* refusal;  // empty: fetched (and refused by the stand-in browser)
  };
  // Both letter cases of scheme and host pass in unsigned mode; plain http is refused even on a
  // vendor host.
  const Case cases[] = {
      {"https://www.fennolark.com/dl/p.tgz", ""},
      {"HTTPS://Downloads.FennoLark.io:8443/dl/p.tgz", ""},
      {"http://www.fennolark.com/dl/p.tgz", "unverified packages are fetched over https only"},
      {"HTTP://Downloads.FennoLark.io:8080/dl/p.tgz",
       "unverified packages are fetched over https only"},
      {"ftp://www.fennolark.com/dl/p.tgz", "only http and https packages are fetched"},
      {"file:///home/someone/p.tgz", "only http and https packages are fetched"},
      {"javascript://www.fennolark.com/%0Aalert(1)", "only http and https packages are fetched"},
      {"www.fennolark.com/dl/p.tgz", "only http and https packages are fetched"},
      {"https://cdn.example.com/p.tgz", "the host is not one of the vendor's domains"},
      {"https://www.fennolark.com.example.com/p.tgz",
       "the host is not one of the vendor's domains"},
      {"https://www.fennolark.com@example.com/p.tgz",
       "the host is not one of the vendor's domains"},
      {"https://example.com/www.fennolark.com/p.tgz",
       "the host is not one of the vendor's domains"},
  };
  for (const Case& c : cases) {
    host->requested.clear();
    clearLog();
    updater->updatePlugin(c.url, success, failure, progress);
    host->runMainThreadCalls();
    // A URL counts as fetched if the host was asked for it, even though the host then refused it.
    const bool fetched = !host->requested.empty();
    EXPECT_EQ(*c.refusal == '\0', fetched) << c.url;
    EXPECT_EQ(Numbers{15}, failure->numbers()) << c.url;
    // The refusal reason is logged once for a refused URL and never for a fetched one.
    EXPECT_EQ(fetched ? 0 : 1, logLines(std::string("Package URL refused: ") + c.refusal)) << c.url;
    // Unsigned mode logs its warning once per request.
    EXPECT_EQ(1, logLines("Packages are not verified")) << c.url;
    failure->forget();
  }
  EXPECT_EQ(0, standIn().calls);
}

// Signed mode: a key pair made by minisign, the package signed with it.
class SignedUpdaterTest : public UpdaterTest {
 protected:
  // A host outside the vendor's domains, which signed mode accepts.
  static const char* packageUrl() {
    return "https://cdn.example.net/releases/zvkplugin_3.1.4.1.tgz";
  }

  void SetUp() override {
    UpdaterTest::SetUp();
    // UpdaterTest::SetUp has already run, so TearDown still cleans up after a skip.
    if (!testing::minisignAvailable())
      GTEST_SKIP() << "minisign is not installed: signed mode not tested";
    fs::create_directories(signing());
    keys.reset(new testing::MinisignKeyPair(signing(), "vendor"));
    // Replaces the unsigned updater made in the base SetUp with one that trusts only this key.
    makeUpdater(PackageKeyRing({keys->publicKey()}));
    // The signature of this package under its stored file name.
    signature = signAs("zvkplugin_3.1.4.1.tgz", *keys);
  }
  std::string signing() const { return sandbox.path() + "/signing"; }
  // The signature file of the package, signed under `name` with `pair`.
  std::string signAs(const std::string& name, const testing::MinisignKeyPair& pair,
                     bool legacy = false) const {
    // The file is named as the package, because the signature records the file name it was made
    // for.
    const std::string file = signing() + "/" + name;
    testing::writeWholeFile(file, package);
    return pair.sign(file, legacy);
  }
  // One request for `url` whose package and signature the host serves (a
  // null signature is not served).
  Outcome update(const std::string& url, const std::string& body,
                 const boost::optional<std::string>& signatureFile) {
    // Only this call's package and signature are served; passing none for the signature leaves its
    // request refused.
    host->bodies.clear();
    host->requested.clear();
    host->serve(url, body);
    if (signatureFile) host->serve(url + ".minisig", *signatureFile);
    const int runsBefore = standIn().calls;
    updater->updatePlugin(url, success, failure, progress);
    // Serves the package, then the signature requested after it, in one call.
    host->runStreams();
    EXPECT_TRUE(updater->waitForInstaller(5000));
    host->runMainThreadCalls();
    Outcome outcome{success->numbers(), failure->numbers(), host->requested,
                    standIn().calls - runsBefore};
    success->forget();
    failure->forget();
    progress->forget();
    return outcome;
  }

  const std::string package = "the signed package " + std::string(4096, 'p');
  std::unique_ptr<testing::MinisignKeyPair> keys;
  std::string signature;
};

TEST_F(SignedUpdaterTest, VerifiedPackageIsStoredAndInstalledFromAnyHost) {
  const Outcome outcome = update(packageUrl(), package, signature);
  EXPECT_EQ(Numbers{0}, outcome.successes);
  EXPECT_TRUE(outcome.failures.empty());
  // The package is fetched first and the signature after it.
  EXPECT_EQ((std::vector<std::string>{packageUrl(), std::string(packageUrl()) + ".minisig"}),
            outcome.fetched);
  ASSERT_EQ(1, outcome.installerRuns);
  EXPECT_EQ(downloads() + "/zvkplugin_3.1.4.1.tgz", standIn().packages.back());
  EXPECT_EQ(package, standIn().contents.back());
  EXPECT_EQ(1, logLines("Package signature verified"));
  EXPECT_EQ(0, logLines("Package signature refused"));
  EXPECT_EQ(0, logLines("Packages are not verified"));
}

// The package's own 100 is the only progress; the signature download reports none to the page.
TEST_F(SignedUpdaterTest, OnlyThePackagesProgressReachesThePage) {
  host->serve(packageUrl(), package);
  host->serve(std::string(packageUrl()) + ".minisig", signature);
  updater->updatePlugin(packageUrl(), success, failure, progress);
  host->runStreams();
  ASSERT_TRUE(updater->waitForInstaller(5000));
  host->runMainThreadCalls();
  EXPECT_EQ(Numbers{100}, progress->numbers());
  EXPECT_EQ(Numbers{0}, success->numbers());
}

// ".minisig" goes at the end of the path, before the query, and the fragment is dropped.
TEST_F(SignedUpdaterTest, SignatureIsFetchedBesideThePackageWithItsQuery) {
  const std::string url = "https://cdn.example.net/releases/zvkplugin_3.1.4.1.tgz?token=abc";
  host->serve(url + "#top", package);
  updater->updatePlugin(url + "#top", success, failure, progress);
  host->runStreams();
  host->runMainThreadCalls();
  // The signature is asked for but unserved, so no installer runs.
  EXPECT_EQ((std::vector<std::string>{
                url + "#top",
                "https://cdn.example.net/releases/zvkplugin_3.1.4.1.tgz.minisig?token=abc"}),
            host->requested);
}

TEST_F(SignedUpdaterTest, RefusedSignaturesStoreNothingAndRunNoInstaller) {
  testing::MinisignKeyPair outsider(signing(), "outsider");
  std::string tampered = package;
  // Flips one bit of byte 100, a 'p' of the filler, to 'P', after the package was signed.
  tampered[100] ^= 0x20;
  struct Case {
    const char* name;
    std::string body;
    boost::optional<std::string> signature;
    int code;
    const char* refusal;
  };
  // A missing signature file is a failed download, 15; every signature that arrives but is refused
  // gives 16.
  const Case cases[] = {
      {"missing signature", package, boost::none, 15, "the signature could not be downloaded"},
      {"changed after signing", tampered, signature, 16,
       "bad signature, the package is not what was signed"},
      {"empty signature file", package, std::string(), 16,
       "malformed signature file: the signature file is empty"},
      {"not a signature file", package, std::string("<html>Not found</html>\n"), 16,
       "malformed signature file: the signature file has 1 lines instead of 4"},
      {"unknown key", package, signAs("zvkplugin_3.1.4.1.tgz", outsider), 16,
       "signed by an unknown key "},
      {"legacy format", package, signAs("zvkplugin_3.1.4.1.tgz", *keys, true), 16,
       "legacy signature format"},
      {"signed as another package", package, signAs("zvkplugin_2.0.0.0.tgz", *keys), 16,
       "signed for the file \"zvkplugin_2.0.0.0.tgz\", not \"zvkplugin_3.1.4.1.tgz\""},
  };
  // A file already in downloads must survive every refused case; a refused package neither clears
  // nor writes anything.
  sandbox.touch("data/Fenno Lark/zvkinstallplugin/downloads/earlier.tgz");
  for (const Case& c : cases) {
    clearLog();
    const Outcome outcome = update(packageUrl(), c.body, c.signature);
    EXPECT_EQ(Numbers{static_cast<double>(c.code)}, outcome.failures) << c.name;
    EXPECT_TRUE(outcome.successes.empty()) << c.name;
    EXPECT_EQ(0, outcome.installerRuns) << c.name;
    // Both the package and its signature were asked for in every case.
    EXPECT_EQ(2u, outcome.fetched.size()) << c.name;
    EXPECT_EQ(1, logLines("Package signature refused: ")) << c.name;
    // Exactly one refusal line, carrying this case's reason.
    EXPECT_EQ(1, logLines(std::string("Package signature refused: ") + c.refusal)) << c.name;
    std::vector<std::string> stored;
    for (fs::directory_iterator it(downloads()), end; it != end; ++it) {
      stored.push_back(it->path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{"earlier.tgz"}, stored) << c.name << ": nothing written";
  }
}

TEST_F(SignedUpdaterTest, SignedModeStillFetchesOnlyHttpPackages) {
  // A signature does not make other schemes acceptable; these are refused before any fetch.
  for (const char* url : {"ftp://cdn.example.net/p.tgz", "file:///tmp/p.tgz"}) {
    const Outcome outcome = update(url, package, signature);
    EXPECT_EQ(Numbers{15}, outcome.failures) << url;
    EXPECT_TRUE(outcome.fetched.empty()) << url;
  }
  // One refusal line per URL.
  EXPECT_EQ(2, logLines("Package URL refused: only http and https packages are fetched"));
}

TEST_F(SignedUpdaterTest, RequestRefusedWhileADownloadRunsLeadsToNoOtherFetch) {
  // The newest request's URL is the updater's, as for the stored file name;
  // a refused one must not become the signature's source. (The first
  // request's own signature is asked for beside its package, and is not the
  // newest URL's.)
  host->serve(packageUrl(), package);
  updater->updatePlugin(packageUrl(), success, failure, progress);
  // Refused at once, while the first download is still unserved.
  updater->updatePlugin("ftp://cdn.example.net/zvkplugin_3.1.4.1.tgz", success, failure, progress);
  host->runStreams();
  host->runMainThreadCalls();
  // Both requests end with 15, and nothing beyond the first package and its signature is fetched.
  EXPECT_EQ((Numbers{15, 15}), failure->numbers());
  EXPECT_EQ((std::vector<std::string>{packageUrl(), std::string(packageUrl()) + ".minisig"}),
            host->requested);
  EXPECT_EQ(1, logLines("Package signature refused: the request URL is not an http or https URL"));
  // The first package is never installed.
  EXPECT_EQ(0, standIn().calls);
}

TEST_F(SignedUpdaterTest, KeyRingThatDoesNotDecodeRefusesEveryPackage) {
  // Every package is refused with 16, since no signature can match a key that does not decode.
  makeUpdater(PackageKeyRing({"RWQ-damaged"}));
  const Outcome outcome = update(packageUrl(), package, signature);
  EXPECT_EQ(Numbers{16}, outcome.failures);
  EXPECT_EQ(0, outcome.installerRuns);
}

// The faults between the downloaded bytes and the installer's end: the one
// code the page hears, whether an installer ran, and what the system log
// was told.
struct StoreFault {
  const char* name;
  std::string url;
  // Runs after the request and before the download ends, to set up the fault.
  void (*arrange)(InstallerStandIn& services, const testing::TempFolder& sandbox);
  double code;
  int installerRuns;
  // The texts the system log must have received, in order.
  std::vector<std::string> systemLog;
};

const std::string kPackageUrl = "https://www.fennolark.com/dl/zvkplugin_1.2.3.4.tgz";

// Each row becomes one test.
const StoreFault kStoreFaults[] = {
    {"a downloads folder that cannot be made",
     kPackageUrl,
     [](InstallerStandIn&, const testing::TempFolder& sandbox) {
       sandbox.touch("data/Fenno Lark/zvkinstallplugin/downloads");  // a plain file in its place
     },
     15,
     0,
     {"Fenno Lark Install Error in creating dir"}},
    // A name longer than any file name may be: the file cannot be made.
    {"a package that cannot be written",
     "https://www.fennolark.com/dl/" + std::string(300, 'p') + ".tgz",
     [](InstallerStandIn&, const testing::TempFolder&) {},
     15,
     0,
     {}},
    {"an exception before the package is stored",
     kPackageUrl,
     [](InstallerStandIn& services, const testing::TempFolder&) {
       services.throwFromDataFolder = true;
     },
     15,
     0,
     {}},
    {"an installer that throws",
     kPackageUrl,
     [](InstallerStandIn& services, const testing::TempFolder&) {
       // Throws before the run is counted, so the page hears 16 with no installer run recorded.
       services.throwFromInstaller = true;
     },
     16,
     0,
     {}},
};

class StoreFaultTest : public UpdaterTest, public ::testing::WithParamInterface<StoreFault> {};

TEST_P(StoreFaultTest, ReportsItsCodeOnce) {
  const StoreFault& fault = GetParam();
  SCOPED_TRACE(fault.name);
  request(fault.url);
  fault.arrange(standIn(), sandbox);
  endDownload("bytes");
  standIn().throwFromDataFolder = false;
  ASSERT_TRUE(updater->waitForInstaller(5000));
  host->runMainThreadCalls();
  // The fault's one code, reported once.
  EXPECT_EQ(Numbers{fault.code}, failure->numbers());
  EXPECT_TRUE(success->numbers().empty());
  EXPECT_EQ(fault.installerRuns, standIn().calls);
  EXPECT_EQ(fault.systemLog, standIn().system_log);
}

// One test per row of kStoreFaults.
INSTANTIATE_TEST_SUITE_P(Faults, StoreFaultTest, ::testing::ValuesIn(kStoreFaults));

}  // namespace
}  // namespace zvk
