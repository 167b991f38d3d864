// The updater driven through its download reports, with a stand-in host
// (the test is the main thread), a clock the test moves, page functions that
// record what they are called with, and a stand-in package installer.

#include "common/zvkupdateAPI.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <gtest/gtest.h>

#include "tests/ScriptingCore/scripting_test_support.h"
#include "tests/common/os_test_support.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace {

// A page function that records the one argument of every call it gets, from
// any thread.
class RecordingFunction : public scripting_test::FakePageObject {
 public:
  void InvokeAsync(const std::string& /*name*/, const FB::VariantList& args) override {
    boost::mutex::scoped_lock lock(mutex_);
    values_.push_back(args.empty() ? FB::variant() : args[0]);
  }
  std::vector<double> numbers() {
    boost::mutex::scoped_lock lock(mutex_);
    std::vector<double> out;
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
  InstallerStandIn() : SandboxOsServices("", "") { setOsServices(nullptr); }

  void reset(const std::string& root) {
    boost::mutex::scoped_lock lock(mutex_);
    home = root + "/home";
    data = root + "/data";
    status = 0;
    hold = false;
    calls = 0;
    returned = 0;
    packages.clear();
    targets.clear();
    contents.clear();
    system_log.clear();
  }
  std::string homeFolder() override { return locked(home); }
  std::string applicationDataFolder() override { return locked(data); }

  int runPackageInstaller(const std::string& package, const std::string& target) override {
    boost::mutex::scoped_lock lock(mutex_);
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
  bool waitForReturns(int count) {
    boost::mutex::scoped_lock lock(mutex_);
    return changed_.wait_for(lock, boost::chrono::seconds(5), [&] { return returned >= count; });
  }

  boost::mutex mutex_;
  std::string home, data;
  int status = 0;
  bool hold = false;
  int calls = 0;
  int returned = 0;
  std::vector<std::string> packages, targets, contents;

 private:
  std::string locked(const std::string& text) {
    boost::mutex::scoped_lock lock(mutex_);
    return text;
  }
  boost::condition_variable_any changed_;
};

InstallerStandIn& standIn() {
  static InstallerStandIn* services = new InstallerStandIn;
  return *services;
}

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
    host = boost::make_shared<scripting_test::StandInHost>();
    updater = boost::make_shared<zvkupdateAPI>([this] { return now; });
    updater->setBrowserHost(host);
  }
  void TearDown() override {
    if (updater) EXPECT_TRUE(updater->waitForInstaller(5000));
    updater.reset();
    host->runMainThreadCalls();
    for (const RecordingFunctionPtr& f : {success, failure, progress}) f->forget();
    setOsServices(nullptr);
  }

  // A request whose download the stand-in host refuses; its failure report
  // is taken off the queue so that each test starts clean.
  void request(const std::string& url = "https://www.fennolark.com/dl/zvkplugin_1.2.3.4.tgz") {
    updater->updatePlugin(url, success, failure, progress);
    host->runMainThreadCalls();
    failure->forget();
  }
  void endDownload(const std::string& body) {
    updater->updatePluginCallback(true, FB::ResponseHeaders(), bytes(body), body.size(), 0,
                                  true);
  }
  void reportProgress(float percent) {
    updater->updatePluginCallback(true, FB::ResponseHeaders(), boost::shared_array<uint8_t>(),
                                  0, percent, false);
  }
  std::string downloads() const { return standIn().data + "/Fenno Lark/zvkinstallplugin/downloads"; }

  testing::TempFolder sandbox{"zvk-updater"};
  double now = 1000;
  boost::shared_ptr<scripting_test::StandInHost> host;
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
  const Step steps[] = {{0, 1},     {0.125, 2}, {0.125, 3}, {0.125, 4},  {0.125, 5},
                        {0.25, 6},  {0.125, 7}, {0.0625, 8}, {0, 100},   {0, 100},
                        {0.125, 101}, {0.125, 50}, {0.5, 60}};
  for (const Step& s : steps) {
    now += s.advance;
    reportProgress(s.percent);
  }
  EXPECT_EQ((Numbers{1, 5, 100, 100, 101, 60}), progress->numbers());
  EXPECT_TRUE(success->numbers().empty());
  EXPECT_TRUE(failure->numbers().empty());
}

TEST_F(UpdaterTest, FailedDownloadReportsFifteenOrNothingWithoutAFailureFunction) {
  updater->updatePlugin("https://www.fennolark.com/dl/p.tgz", success, failure, progress);
  EXPECT_TRUE(failure->numbers().empty()) << "reports come later, never inside the call";
  host->runMainThreadCalls();  // the stand-in host refused the download
  EXPECT_EQ(Numbers{15}, failure->numbers());

  updater->updatePlugin("https://www.fennolark.com/dl/p.tgz", success, FB::JSObjectPtr(),
                        progress);
  host->runMainThreadCalls();
  updater->updatePluginCallback(false, FB::ResponseHeaders(), boost::shared_array<uint8_t>(),
                                10, 0, true);
  EXPECT_EQ(Numbers{15}, failure->numbers()) << "the old failure function hears nothing more";
  EXPECT_TRUE(success->numbers().empty());
  EXPECT_EQ(0, standIn().calls);
}

TEST_F(UpdaterTest, InstallerStatusDecidesTheOutcome) {
  struct Case {
    int status;
    Numbers success;
    Numbers failure;
  };
  const Case cases[] = {
      {0, {0}, {}},              // exited with 0
      {15, {0}, {}},             // the raw status older packages end with
      {1 << 8, {}, {16}},        // exited with 1
      {127 << 8, {}, {16}},      // could not be started
      {9, {}, {16}},             // killed
  };
  for (const Case& c : cases) {
    request();
    standIn().status = c.status;
    endDownload("package bytes");
    ASSERT_TRUE(updater->waitForInstaller(5000));
    host->runMainThreadCalls();
    EXPECT_EQ(c.success, success->numbers()) << "status " << c.status;
    EXPECT_EQ(c.failure, failure->numbers()) << "status " << c.status;
    success->forget();
    failure->forget();
  }
  ASSERT_EQ(5, standIn().calls);
  EXPECT_EQ(downloads() + "/zvkplugin_1.2.3.4.tgz", standIn().packages[0]);
  EXPECT_EQ(standIn().home + "//.mozilla/plugins", standIn().targets[0]);
  EXPECT_EQ("package bytes", standIn().contents[0]);
}

TEST_F(UpdaterTest, SuccessWithoutASuccessFunctionReportsNothing) {
  updater->updatePlugin("https://www.fennolark.com/dl/p.tgz", FB::JSObjectPtr(), failure,
                        progress);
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
  for (fs::directory_iterator it(downloads()), end; it != end; ++it) {
    left.push_back(it->path().filename().string());
  }
  EXPECT_EQ(std::vector<std::string>{"zvkplugin_1.2.3.4.tgz"}, left);
}

TEST_F(UpdaterTest, MissingDownloadsFolderIsMade) {
  request();
  endDownload("new");
  ASSERT_TRUE(updater->waitForInstaller(5000));
  EXPECT_TRUE(fs::is_regular_file(downloads() + "/zvkplugin_1.2.3.4.tgz"));
  EXPECT_EQ(1, standIn().calls);
}

TEST_F(UpdaterTest, DownloadsFolderThatCannotBeMadeReportsFifteen) {
  sandbox.touch("data/Fenno Lark/zvkinstallplugin/downloads");  // a plain file in its place
  request();
  endDownload("new");
  host->runMainThreadCalls();
  EXPECT_EQ(Numbers{15}, failure->numbers());
  EXPECT_EQ(std::vector<std::string>{"Fenno Lark Install Error in creating dir"},
            standIn().system_log);
  EXPECT_EQ(0, standIn().calls);
}

TEST_F(UpdaterTest, PackageThatCannotBeWrittenReportsFifteenAndRunsNoInstaller) {
  // A name longer than any file name may be: the file cannot be made.
  request("https://www.fennolark.com/dl/" + std::string(300, 'p') + ".tgz");
  endDownload("new");
  host->runMainThreadCalls();
  EXPECT_EQ(Numbers{15}, failure->numbers());
  EXPECT_EQ(0, standIn().calls);
}

TEST_F(UpdaterTest, PackageNameIsTheSafeLastSegmentOfTheUrlPath) {
  struct Case {
    const char* url;
    const char* file;
  };
  const Case cases[] = {
      {"https://www.fennolark.com/dl/zvkplugin.tgz?x=/y.sh#z", "zvkplugin.tgz"},
      {"https://www.fennolark.com/dl/a%22%3B%20touch%20x%3B%22.tgz", "a___touch_x__.tgz"},
      {"https://www.fennolark.com/dl/..", "_."},
      {"https://www.fennolark.com/dl/", "package"},
      {"https://www.fennolark.com", "package"},
  };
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
  updater->updatePlugin("https://www.fennolark.com/dl/first.tgz", firstSuccess, failure,
                        progress);
  request("https://www.fennolark.com/dl/second.tgz");
  reportProgress(100);
  endDownload("bytes");
  ASSERT_TRUE(updater->waitForInstaller(5000));
  host->runMainThreadCalls();
  EXPECT_TRUE(firstSuccess->numbers().empty());
  EXPECT_EQ(Numbers{0}, success->numbers());
  EXPECT_EQ(Numbers{100}, progress->numbers());
  EXPECT_EQ(downloads() + "/second.tgz", standIn().packages.back());
}

TEST_F(UpdaterTest, HangingInstallerReportsOnlyWhenItEnds) {
  request();
  standIn().hold = true;
  endDownload("bytes");
  ASSERT_TRUE(standIn().waitForCalls(1));
  host->runMainThreadCalls();
  EXPECT_TRUE(success->numbers().empty());
  EXPECT_FALSE(updater->waitForInstaller(20));
  standIn().release();
  ASSERT_TRUE(updater->waitForInstaller(5000));
  host->runMainThreadCalls();
  EXPECT_EQ(Numbers{0}, success->numbers());
}

TEST_F(UpdaterTest, ReportsAfterTheUpdaterIsGoneAreDropped) {
  request();
  reportProgress(10);
  standIn().hold = true;
  endDownload("bytes");
  ASSERT_TRUE(standIn().waitForCalls(1));
  boost::weak_ptr<zvkupdateAPI> weak(updater);
  updater.reset();  // its scripting object went away mid-install
  EXPECT_TRUE(weak.expired());
  standIn().release();
  ASSERT_TRUE(standIn().waitForReturns(1));
  // A download report that comes later finds nothing either.
  forwardDownloadReport(weak, true, FB::ResponseHeaders(), bytes("x"), 1, 0, true);
  host->runMainThreadCalls();
  EXPECT_EQ(Numbers{10}, progress->numbers());
  EXPECT_TRUE(success->numbers().empty());
  EXPECT_TRUE(failure->numbers().empty());
}

}  // namespace
}  // namespace zvk
