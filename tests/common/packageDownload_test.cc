// The package download into its file, driven by hand: bytes past the
// announced length are kept, a package announced or grown past the bound
// ends the download at once, and every end but a complete one (cut, refused,
// the stream destroyed with its page) leaves no file behind.

#include "common/packageDownload.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "tests/common/os_test_support.h"
#include "tests/PluginCore/stream_test_support.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  return body.str();
}

size_t entryCount(const std::string& folder) {
  size_t count = 0;
  for (fs::directory_iterator it(folder), end; it != end; ++it) ++count;
  return count;
}

class PackageDownloadTest : public ::testing::Test {
 protected:
  // Asks the host for a download whose stream announces `length`.
  stream_test::HandStreamPtr start(uint32_t length, uint64_t bound = 1 << 20) {
    stream_test::HandStreamPtr stream = boost::make_shared<stream_test::HandStream>(length);
    host->next = stream;
    startRefused(bound);
    return stream;
  }
  void startRefused(uint64_t bound = 1 << 20) {
    PackageDownload::start(
        host, FB::BrowserStreamRequest("http://h/p.tgz"),
        [this, bound] {
          ++filesMade;
          return boost::make_shared<PackageFile>(folder.path(), bound, true, ringSize);
        },
        bound, [this](float percent) { progress.push_back(percent); },
        [this](bool success, const PackageFilePtr& file) {
          ++ends;
          succeeded = success;
          finished = file;
        });
  }

  testing::TempFolder folder{"zvk-package-download"};
  stream_test::QueueHostPtr host = boost::make_shared<stream_test::QueueHost>();
  std::vector<float> progress;
  int ends = 0;
  int filesMade = 0;
  size_t ringSize = PackageWriter::kDefaultRingSize;
  bool succeeded = false;
  PackageFilePtr finished;
};

TEST_F(PackageDownloadTest, KeepsBytesPastTheAnnouncedLengthAndHashesThem) {
  stream_test::HandStreamPtr stream = start(4);
  stream->open();
  stream->deliver("abcd", 0, 50);
  stream->deliver("efgh", 4, 100);  // more than announced
  EXPECT_EQ(0, ends);
  stream->complete(true);
  ASSERT_EQ(1, ends);
  ASSERT_TRUE(succeeded && finished);
  EXPECT_EQ((std::vector<float>{50, 100}), progress);
  EXPECT_EQ("abcdefgh", contentOf(finished->path()));
  const boost::optional<PackageHash> hash = finished->hash();
  ASSERT_TRUE(hash);
  EXPECT_TRUE(*hash == PackageHasher::hashOf(reinterpret_cast<const uint8_t*>("abcdefgh"), 8));
  finished.reset();
  EXPECT_EQ(0u, entryCount(folder.path())) << "a finished file nobody took is removed";
}

// While the file's writer holds bytes it has not written yet, the browser is
// told it may send only what the writer's ring still has room for (a ring
// of 64 KiB: bytes under an eighth of it wait there for more); once the
// download has ended, no limit of ours holds the stream back.
TEST_F(PackageDownloadTest, TheBrowserMaySendOnlyWhatTheWritersRingHasRoomFor) {
  ringSize = 64 << 10;
  stream_test::HandStreamPtr stream = start(0);
  stream->open();
  EXPECT_EQ(stream->bufferSize(), stream->readyBytes()) << "nothing handed over yet";
  stream->deliver(std::string(5000, 'x'), 0);
  EXPECT_EQ(ringSize - 5000, stream->readyBytes());
  stream->complete(true);
  ASSERT_TRUE(succeeded);
  EXPECT_EQ(std::string(5000, 'x'), contentOf(finished->path()));
  EXPECT_EQ(stream->bufferSize(), stream->readyBytes());
}

TEST_F(PackageDownloadTest, EveryEndButACompleteOneLeavesNoFile) {
  struct Case {
    const char* name;
    uint32_t announced;
    uint64_t bound;
    void (*run)(stream_test::HandStreamPtr* stream, FB::BrowserHost* host);
    int closes;  // how often the stream was closed (by the download or the browser)
    int filesMade;
  };
  const Case cases[] = {
      {"announced past the bound", 0xFFFFFFFFu, 1 << 20,
       [](stream_test::HandStreamPtr* s, FB::BrowserHost*) { (*s)->open(); }, 1, 0},
      {"no length, past the bound midway", 0, 6,
       [](stream_test::HandStreamPtr* s, FB::BrowserHost*) {
         (*s)->open();
         (*s)->deliver("abcd", 0);
         (*s)->deliver("efgh", 4);
         (*s)->deliver("ijkl", 8);
       },
       1, 1},
      {"cut by the network", 8, 1 << 20,
       [](stream_test::HandStreamPtr* s, FB::BrowserHost*) {
         (*s)->open();
         (*s)->deliver("abcd", 0);
         (*s)->complete(false);
       },
       0, 1},
      // The browser ends the streams of an instance that goes with its page.
      {"its page left", 8, 1 << 20,
       [](stream_test::HandStreamPtr* s, FB::BrowserHost* host) {
         (*s)->open();
         (*s)->deliver("abcd", 0);
         host->shutdown();
       },
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ends = filesMade = 0;
    progress.clear();
    host = boost::make_shared<stream_test::QueueHost>();
    stream_test::HandStreamPtr stream = start(c.announced, c.bound);
    c.run(&stream, host.get());
    EXPECT_EQ(1, ends);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(finished);
    EXPECT_EQ(0u, entryCount(folder.path()));
    EXPECT_EQ(c.closes, stream->closes);
    EXPECT_EQ(c.filesMade, filesMade) << "nothing is stored for a package refused at once";
    stream->complete(true);
    EXPECT_EQ(1, ends) << "one end only";
  }
}

TEST_F(PackageDownloadTest, ARefusedRequestEndsLaterWithoutAFile) {
  startRefused();
  EXPECT_EQ(0, ends) << "never inside the request";
  host->runMainThreadCalls();
  EXPECT_EQ(1, ends);
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(0, filesMade);
}

}  // namespace
}  // namespace zvk
