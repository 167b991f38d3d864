// The download helper, the default stream handler and the stream manager,
// driven by a stream whose events the test sends by hand.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

#include "PluginCore/BrowserStreamManager.h"
#include "PluginCore/SimpleStreamHelper.h"
#include "stream_test_support.h"
#include "tests/support/bounded_wait.h"

namespace stream_test {
namespace {

using FB::ResponseHeaders;
using FB::SimpleStreamHelper;
using FB::SimpleStreamHelperPtr;

// The bytes repeat every 256 positions with step 13, so any shift in the delivered data shows up.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + 5) & 0xff);
  return bytes;
}

TEST(ParseHeadersTest, NamesAndValuesTrimmedStatusLineAndBlanksSkipped) {
  // The status line is dropped. Only the first ':' splits a line, so "Odd" keeps "a: b". Names and
  // values are trimmed. Both "\r\n" and "\n" end lines, and blank or whitespace-only lines are
  // skipped.
  const ResponseHeaders headers = FB::parseHeaders(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Tag:  one \r\n\r\n X-Tag:two\n"
      "Odd: a: b\r   \n");
  typedef std::vector<std::pair<std::string, std::string> > Pairs;
  // Ordered by name; equal names in the order of the text.
  const Pairs expected = {
      {"Content-Type", "text/plain"}, {"Odd", "a: b"}, {"X-Tag", "one"}, {"X-Tag", "two"}};
  EXPECT_EQ(expected, Pairs(headers.begin(), headers.end()));
  EXPECT_TRUE(FB::parseHeaders("").empty());
}

class HelperTest : public ::testing::Test {
 protected:
  // A helper on a stream of the given announced length, attached the way
  // AsyncRequest attaches it.
  void attach(uint32_t announced, const std::string& headers = std::string()) {
    // Each call starts from a fresh stream and clears what the observer saw, so the cases of one
    // test do not mix.
    stream = boost::make_shared<HandStream>(announced, headers);
    observed.clear();
    observedInOrder = true;
    helper = boost::make_shared<SimpleStreamHelper>(
        recorder.callback(), 131072,
        [this](size_t offset, const uint8_t* data, size_t length,
               const boost::shared_array<uint8_t>&) {
          // A delivery counts as in order only if its offset equals the number of bytes seen so
          // far.
          observedInOrder = observedInOrder && offset == observed.size();
          observed.append(reinterpret_cast<const char*>(data), length);
        });
    // The sink is attached before `open`, so the helper sees the stream open.
    stream->attachSink(helper);
    stream->open();
  }
  // Delivers `body` in pieces, with the progress the stream reports.
  void deliver(const std::string& body, size_t piece) {
    for (size_t at = 0; at < body.size(); at += piece) {
      const std::string part = body.substr(at, piece);
      // The progress passed is the number of bytes delivered so far, for example 16384 after the
      // second 8192-byte piece.
      stream->deliver(part, at, static_cast<float>(at + part.size()));
    }
  }
  Recorder recorder;
  HandStreamPtr stream;
  SimpleStreamHelperPtr helper;
  // What the helper's observer saw, and whether each delivery continued the last.
  std::string observed;
  bool observedInOrder = true;
};

TEST_F(HelperTest, SuccessfulDownloadsReportProgressThenTheWholeBodyOnce) {
  struct Case {
    const char* name;
    size_t size;
    bool announced;
    size_t piece;
  };
  const Case cases[] = {
      {"300000 bytes, length announced", 300000, true, 8192},
      {"300000 bytes, length unknown", 300000, false, 8192},
      {"odd pieces", 1000, true, 333},
      {"empty body", 0, true, 1},
      {"empty body, length unknown", 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.reports.clear();
    const std::string body = pattern(c.size);
    attach(c.announced ? static_cast<uint32_t>(c.size) : 0, "HTTP/1.1 200 OK\nX-A: 1\n");
    deliver(body, c.piece);
    stream->complete(true);

    // This is the number of pieces, rounded up: 1000 bytes in pieces of 333 gives 4. An empty body
    // gives 0, so only the final report remains.
    const size_t deliveries = (c.size + c.piece - 1) / c.piece;
    ASSERT_EQ(deliveries + 1, recorder.reports.size());
    for (size_t i = 0; i < deliveries; ++i) {
      const Report& r = recorder.reports[i];
      // Progress reports carry no data, no size and no headers. Their progress is the byte count
      // delivered so far.
      EXPECT_TRUE(r.success && !r.completed && !r.hasData && r.size == 0 && r.headers.empty());
      EXPECT_EQ(static_cast<float>(std::min(c.size, (i + 1) * c.piece)), r.progress);
    }
    const Report& last = recorder.reports.back();
    EXPECT_TRUE(last.success && last.completed && last.hasData);
    EXPECT_EQ(c.size, last.size);
    // The final report has progress 0. It gives the size and the whole body, and its headers are
    // those of the response without the status line.
    EXPECT_EQ(0.0f, last.progress);
    EXPECT_TRUE(body == last.data);
    EXPECT_TRUE(body == observed && observedInOrder) << "the observer saw every delivery";
    EXPECT_EQ((ResponseHeaders{{"X-A", "1"}}), last.headers);
  }
}

// A delivery stored in the array of the announced length is told with the
// array, which keeps it; one that rewrites stored bytes is told before they
// change; one that does not fit the array is told with the browser's bytes.
TEST_F(HelperTest, TheObserverReadsStoredBytesInPlaceAndHearsOfRewritesFirst) {
  struct Told {
    std::string bytes;
    bool inStorage;
    std::string storageThen;
  };
  std::vector<Told> told;
  boost::shared_array<uint8_t> storage;
  // An announced length of 6 and a block size of 4, so "efgh" at offset 4 runs past the array.
  stream = boost::make_shared<HandStream>(6);
  helper = boost::make_shared<SimpleStreamHelper>(
      recorder.callback(), 4,
      [&](size_t offset, const uint8_t* data, size_t length,
          const boost::shared_array<uint8_t>& array) {
        // The array is passed only with some deliveries, so the last one seen is kept to read the
        // storage on later calls.
        if (array) storage = array;
        const char* seen = reinterpret_cast<const char*>(storage.get());
        told.push_back({std::string(reinterpret_cast<const char*>(data), length),
                        array && data == array.get() + offset,
                        storage ? std::string(seen, 4) : std::string()});
      });
  stream->attachSink(helper);
  stream->open();
  // "abcd" fits inside the 6-byte array and is told in place, at the array's own address plus the
  // offset.
  stream->deliver("abcd", 0);
  // "XY" rewrites stored bytes 2 and 3, so it is told from the browser's bytes while the storage
  // still reads "abcd".
  stream->deliver("XY", 2);
  stream->deliver("efgh", 4);
  stream->complete(true);

  ASSERT_EQ(3u, told.size());
  EXPECT_TRUE(told[0].inStorage);
  EXPECT_EQ("abcd", told[0].storageThen);
  EXPECT_FALSE(told[1].inStorage);
  EXPECT_EQ("abcd", told[1].storageThen) << "told before the rewrite";
  EXPECT_EQ("efgh", told[2].bytes);
  EXPECT_FALSE(told[2].inStorage) << "past the announced length";
  // The final data shows the rewrite applied and the bytes past the announced length kept.
  EXPECT_EQ("abXYefgh", recorder.reports.back().data.substr(0, 8));
}

TEST_F(HelperTest, AFailureReportsTheBytesCountedSoFarWithoutData) {
  // 1000 bytes are announced but only 300 arrive. The failure reports 300 as its size and carries
  // no data.
  attach(1000);
  deliver(pattern(300), 100);
  stream->complete(false);
  ASSERT_EQ(1u, recorder.finals());
  const Report& last = recorder.reports.back();
  EXPECT_FALSE(last.success);
  EXPECT_TRUE(last.completed);
  EXPECT_FALSE(last.hasData);
  EXPECT_EQ(300u, last.size);
}

TEST_F(HelperTest, OnlyTheFirstCompletionIsReported) {
  attach(0);
  deliver("abc", 3);
  stream->complete(true);
  stream->complete(false);
  stream->deliver("late", 3);
  EXPECT_EQ(1u, recorder.finals());
  // One progress report and one final one. The second `complete` and the late delivery add
  // nothing.
  EXPECT_EQ(2u, recorder.reports.size());
  EXPECT_TRUE(recorder.reports.back().success);
}

TEST(DefaultHandlerTest, FollowsItsStreamAndIgnoresOtherSources) {
  HandStreamPtr stream = boost::make_shared<HandStream>();
  boost::shared_ptr<FB::DefaultBrowserStreamHandler> handler =
      boost::make_shared<FB::DefaultBrowserStreamHandler>();
  // Without a stream there is nothing to close. Once attached, the handler follows the stream and
  // closes it once.
  EXPECT_FALSE(handler->closeStream());
  stream->attachSink(handler);
  EXPECT_EQ(stream, handler->currentStream());
  EXPECT_TRUE(handler->closeStream());
  EXPECT_EQ(1, stream->closes);
  stream->detachSink(handler);
  EXPECT_FALSE(handler->currentStream());

  FB::PluginEventSource plain;
  FB::AttachedEvent evt;
  // An attach from a source that is not a stream is ignored and sets no stream.
  EXPECT_FALSE(handler->handlePluginEvent(&evt, &plain));
  EXPECT_FALSE(handler->currentStream());
}

TEST(StreamManagerTest, KeepsStreamsUntilTheyCompleteAndClosesTheRestWhenItGoes) {
  FB::BrowserStreamManagerPtr manager = boost::make_shared<FB::BrowserStreamManager>();
  HandStreamPtr done = boost::make_shared<HandStream>();
  HandStreamPtr running = boost::make_shared<HandStream>();
  manager->retainStream(done);
  manager->retainStream(running);
  boost::weak_ptr<HandStream> doneWatch = done, runningWatch = running;
  // Only the manager holds the streams now, so the count shows it keeps both.
  done.reset();
  running.reset();
  EXPECT_EQ(2u, manager->streamCount());

  doneWatch.lock()->complete(true);
  EXPECT_EQ(1u, manager->streamCount());
  // Completing `done` releases the manager's hold on it, and with no other owner the stream is
  // destroyed.
  EXPECT_TRUE(doneWatch.expired());

  HandStreamPtr kept = runningWatch.lock();
  manager.reset();
  // Destroying the manager closes the stream that was still running.
  EXPECT_EQ(1, kept->closes);
}

class AsyncRequestTest : public ::testing::Test {
 protected:
  // Streams still running end here, while the recorder still listens.
  void TearDown() override { host->shutdown(); }
  QueueHostPtr host = boost::make_shared<QueueHost>();
  Recorder recorder;
  // Upper-case scheme and host and an unsorted query. The request shows them lower-cased and
  // sorted.
  const FB::URI uri = FB::parseUri("HTTP://Www.Fennolark.com/pkg.bin?b=2&a=1");
};

TEST_F(AsyncRequestTest, AGetAsksForTheUrlAndTheHelperLivesUntilItsEnd) {
  HandStreamPtr stream = boost::make_shared<HandStream>(3);
  host->next = stream;
  boost::weak_ptr<SimpleStreamHelper> helper =
      SimpleStreamHelper::AsyncGet(host, uri, recorder.callback(), true, 4096);
  ASSERT_EQ(1u, host->requests.size());
  const FB::BrowserStreamRequest& request = host->requests[0];
  EXPECT_EQ("GET", request.method);
  EXPECT_EQ("http://www.fennolark.com/pkg.bin?a=1&b=2", FB::uriText(request.uri, true));
  EXPECT_TRUE(request.cache);
  EXPECT_EQ(4096u, request.bufferSize);
  EXPECT_TRUE(request.accepted);
  EXPECT_FALSE(request.seekable);
  EXPECT_EQ(1u, host->streamCount());

  // The test keeps only a weak pointer, yet the helper stays alive while its stream runs.
  ASSERT_FALSE(helper.expired()) << "nobody but the helper itself holds it";
  EXPECT_EQ(stream, helper.lock()->currentStream());
  stream->open();
  stream->deliver("abc", 0);
  stream->complete(true);
  EXPECT_EQ(1u, recorder.finals());
  EXPECT_EQ("abc", recorder.reports.back().data);
  EXPECT_EQ(0u, host->streamCount());
  stream.reset();
  // Once the stream is released after completing, nothing else keeps the helper alive.
  EXPECT_TRUE(helper.expired());
}

TEST_F(AsyncRequestTest, ARequestWithoutCallbackOrHostOpensNothing) {
  const struct {
    FB::BrowserHostPtr host;
    FB::DownloadCallback callback;
    const char* error;
  } cases[] = {
      {host, FB::DownloadCallback(), "Invalid callback"},
      {FB::BrowserHostPtr(), recorder.callback(), "No browser host"},
  };
  for (const auto& c : cases) {
    try {
      SimpleStreamHelper::AsyncGet(c.host, uri, c.callback);
      ADD_FAILURE() << c.error;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(c.error, e.what());
    }
  }
  EXPECT_TRUE(host->requests.empty());
  EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(AsyncRequestTest, ARefusedRequestIsReportedOnceLaterAsAFailure) {
  // No stream is set in `host->next`, so the host refuses the request. The helper is still
  // returned, with no stream.
  SimpleStreamHelperPtr helper = SimpleStreamHelper::AsyncGet(host, uri, recorder.callback());
  ASSERT_TRUE(helper);
  EXPECT_FALSE(helper->currentStream());
  EXPECT_TRUE(recorder.reports.empty()) << "not inside the caller's own call";
  // The failure arrives only through a main-thread call, and the second run shows it is reported
  // once.
  host->runMainThreadCalls();
  ASSERT_EQ(1u, recorder.reports.size());
  const Report& r = recorder.reports[0];
  EXPECT_TRUE(!r.success && r.completed && !r.hasData && r.size == 0);
  host->runMainThreadCalls();
  EXPECT_EQ(1u, recorder.reports.size());
}

TEST_F(AsyncRequestTest, ARefusalByAHostThatShutDownIsReportedAtOnce) {
  host->shutdown();
  // After shutdown no main-thread call can run later, so the failure is reported inside
  // `AsyncGet`.
  SimpleStreamHelper::AsyncGet(host, uri, recorder.callback());
  EXPECT_EQ(1u, recorder.finals());
  EXPECT_FALSE(recorder.reports[0].success);
}

TEST_F(AsyncRequestTest, AWorkerWaitsForTheMainThreadToOpenTheStream) {
  HandStreamPtr stream = boost::make_shared<HandStream>();
  host->next = stream;
  SimpleStreamHelperPtr helper;
  // `AsyncGet` on a worker waits for the main thread to open the stream, so the loop below keeps
  // running main-thread calls.
  boost::thread worker(
      [&] { helper = SimpleStreamHelper::AsyncGet(host, uri, recorder.callback()); });
  bool joined = false;
  ASSERT_TRUE(zvk_test::waitUntil(
      "the worker to get its stream from the main thread", [&]() { return joined; },
      [&]() {
        host->runMainThreadCalls();
        // Tries to join for 1 ms on each round, so the wait ends as soon as the worker returns.
        // `waitUntil` limits the total time.
        joined = worker.try_join_for(boost::chrono::milliseconds(1));
      }));
  ASSERT_TRUE(helper);
  EXPECT_EQ(stream, helper->currentStream());
  EXPECT_EQ(1u, host->requests.size());
}

TEST_F(AsyncRequestTest, ACallbackThatDropsItsStreamEndsCleanly) {
  HandStreamPtr stream = boost::make_shared<HandStream>(3);
  host->next = stream;
  HandStream* raw = stream.get();
  // This holds the stream while `complete` dispatches, because the callback drops the test's own
  // pointer in the middle of it.
  FB::BrowserStreamPtr dispatching = stream;  // the source outlives its own dispatch
  boost::weak_ptr<SimpleStreamHelper> helper = SimpleStreamHelper::AsyncGet(
      host, uri,
      [&stream](bool, const ResponseHeaders&, const boost::shared_array<uint8_t>&, size_t, float,
                bool completed) {
        // On completion the callback drops the last outside pointer the test holds to the stream.
        if (completed) stream.reset();
      });
  // Calls go through the raw pointer because `stream` may already be empty by then.
  raw->open();
  raw->deliver("abc", 0);
  raw->complete(true);
  EXPECT_FALSE(stream);
  EXPECT_TRUE(helper.expired());
  dispatching.reset();
}

TEST_F(AsyncRequestTest, ShutdownClosesTheRunningStreams) {
  boost::shared_ptr<HandStream> stream = boost::make_shared<HandStream>();
  host->next = stream;
  SimpleStreamHelper::AsyncGet(host, uri, recorder.callback());
  stream->open();
  host->shutdown();
  // Shutdown closes the open stream once, stops tracking it, and reports the download as failed.
  EXPECT_EQ(1, stream->closes);
  EXPECT_EQ(0u, host->streamCount());
  ASSERT_EQ(1u, recorder.finals());
  EXPECT_FALSE(recorder.reports.back().success);
}

}  // namespace
}  // namespace stream_test
