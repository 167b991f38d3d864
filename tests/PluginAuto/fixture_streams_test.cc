// Browser streams through the whole plug-in: the fake browser serves URLs to
// the fixture plug-in, whose members record what its stream sinks see and
// report what the download helper delivers.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PluginAuto/fixture_page_test.h"

namespace {

using fakebrowser::Instance;
using fakebrowser::Outcome;
using fakebrowser::Page;
using fakebrowser::Resource;
using fakebrowser::Value;
using fakebrowser::ValueList;

// The default resource; EventsASinkSees adds a query per case, so each case is served on its own
// URL.
const char kUrl[] = "https://www.fennolark.com/pkg.bin";

// Byte i is (i*31 + i/256) mod 256, so byte 1 is 31 and byte 256 is 7937 mod 256 = 1. Without the
// i/256 term the bytes would repeat every 256, and a chunk landing at the wrong offset could go
// unnoticed.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + (i >> 8)) & 0xff);
  return bytes;
}

// Each byte is xored in and the result multiplied, wrapping modulo 2^32, then printed as eight
// zero-padded lowercase hex digits. The fixture's digest field must produce the same text for the
// same bytes.
std::string digestOf(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}

class FixtureStreamsTest : public fakebrowser::FixturePageTest {
 protected:
  void SetUp() override {
    FixturePageTest::SetUp();
    if (!HasFatalFailure()) attachAndTakeObject();
  }
  // Unlike the bridge tests, a failed call is reported here as a non-fatal failure before the
  // Outcome is returned.
  Outcome call(const std::string& name, const ValueList& args = ValueList()) {
    Outcome r = browser.invoke(object, name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r.exception;
    return r;
  }
  // Runs stream steps and the page calls they lead to.
  void settle() {
    browser.pump();
    browser.advance(10);
    browser.pump();
  }
  // The events a recording sink saw for a request of kUrl.
  std::string record(const std::string& url, const ValueList& options = ValueList()) {
    ValueList args = {Value(url)};
    args.insert(args.end(), options.begin(), options.end());
    const Value id = call("recordStream", args).value;
    settle();
    return call("streamLog", {id}).value.asString();
  }
  // The download helper's final report, as a page function gets it.
  Value download(const std::string& url = kUrl) {
    std::vector<Value> results;
    Value done = page.newFunction([&results](const ValueList& args) {
      results.push_back(args.empty() ? Value() : args[0]);
      return Value();
    });
    call("download", {Value(url), done});
    settle();
    EXPECT_EQ(1u, results.size()) << "one final report";
    return results.empty() ? Value() : results[0];
  }
  // A non-object result gives undefined, so a missing report fails at the field checks instead of
  // crashing.
  Value field(const Value& result, const std::string& name) {
    return result.isObject() ? browser.getProperty(result.asObject(), name).value : Value();
  }
};

TEST_F(FixtureStreamsTest, EventsASinkSees) {
  struct Case {
    const char* name;
    Resource resource;
    bool served;
    ValueList options;  // bufferSize, seekable, cache, sinkInRequest
    std::string events;
  };
  // Every resource below is this ten-byte body with one change, so each expected log differs from
  // the plain one only by its fault.
  Resource plain("0123456789");
  Resource failing = plain;
  failing.fault = Resource::kFailBeforeOpen;
  Resource cut = plain;
  cut.fault = Resource::kCutMidStream;
  cut.cutAfter = 4;
  Resource cutButDone = cut;
  cutButDone.fault = Resource::kCutReportedDone;
  Resource notifyFirst = plain;
  notifyFirst.notifyBeforeDestroy = true;
  Resource large = plain;
  large.ignoreWriteReady = true;
  Resource empty("");
  Resource unknownLength = plain;
  unknownLength.lengthKnown = false;
  // A data line is offset+length and then the percentage of the known length. Cutting 10 bytes
  // after 4 gives data 0+4 40%. A buffer of 4 splits 10 bytes into writes of 4, 4 and 2, and with
  // the length unknown each write shows 0%. A stream reported done after a cut still completes as
  // failed. Asking for seeking gives failed-open, and a sink given with the request adds a created
  // line.
  const Case cases[] = {
      {"successful GET",
       plain,
       true,
       {},
       "attached\nopened\ndata 0+10 100%\ncompleted ok\ndestroyed\n"},
      {"sink given with the request",
       plain,
       true,
       {Value(), Value(false), Value(false), Value(true)},
       "attached\ncreated\nopened\ndata 0+10 100%\ncompleted ok\ndestroyed\n"},
      {"fails before opening", failing, true, {}, "attached\ncompleted failed\ndestroyed\n"},
      {"not found", plain, false, {}, "attached\ncompleted failed\ndestroyed\n"},
      {"cut with a network error",
       cut,
       true,
       {},
       "attached\nopened\ndata 0+4 40%\ncompleted failed\ndestroyed\n"},
      {"cut but ended as complete",
       cutButDone,
       true,
       {},
       "attached\nopened\ndata 0+4 40%\ncompleted failed\ndestroyed\n"},
      {"notification before the end",
       notifyFirst,
       true,
       {},
       "attached\nopened\ndata 0+10 100%\ncompleted ok\ndestroyed\n"},
      {"seeking the browser cannot give",
       plain,
       true,
       {Value(), Value(true)},
       "attached\nfailed-open\ncompleted failed\ndestroyed\n"},
      {"writes larger than the buffer",
       large,
       true,
       {Value(4)},
       "attached\nopened\ndata 0+4 100%\ndata 4+4 100%\ndata 8+2 100%\ncompleted ok\n"
       "destroyed\n"},
      {"length 0", empty, true, {}, "attached\nopened\ncompleted ok\ndestroyed\n"},
      {"length unknown",
       unknownLength,
       true,
       {Value(4)},
       "attached\nopened\ndata 0+4 0%\ndata 4+4 0%\ndata 8+2 0%\ncompleted ok\ndestroyed\n"},
      {"cached file",
       plain,
       true,
       {Value(), Value(false), Value(true)},
       "attached\nopened\ndata 0+10 100%\ncompleted ok\ndestroyed\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Numbering each case's URL keeps the served resources of different cases apart.
    const std::string url = std::string(kUrl) + "?case=" + std::to_string(++n);
    if (c.served) browser.serve(url, c.resource);
    EXPECT_EQ(c.events, record(url, c.options));
    // Checked on both sides: the fixture's count of open streams and the browser's count must each
    // reach zero once the stream completes.
    EXPECT_EQ(Value(0), call("openStreamCount").value) << "released at completion";
    EXPECT_EQ(0u, browser.openStreams());
  }
  EXPECT_EQ("", browser.misuseReport());
}

TEST_F(FixtureStreamsTest, RequestsAreNormalisedAndCachedFilesAsked) {
  browser.serve("https://www.fennolark.com/a%20b?x=1&y=2", Resource("z"));
  // The request is given with an upper-case scheme and host, a raw space and the query out of
  // order; the browser must receive the lower-case, percent-encoded form with x before y, and a
  // request that asks for notification.
  call("recordStream",
       {Value("HTTPS://WWW.Fennolark.com/a b?y=2&x=1"), Value(), Value(false), Value(true)});
  settle();
  ASSERT_EQ(1u, browser.streamRequests().size());
  EXPECT_EQ("https://www.fennolark.com/a%20b?x=1&y=2", browser.streamRequests()[0].url);
  EXPECT_EQ("GET", browser.streamRequests()[0].method);
  EXPECT_TRUE(browser.streamRequests()[0].notify);
}

TEST_F(FixtureStreamsTest, ARefusedRequestGivesNoStreamAndNoEvents) {
  Resource refused("x");
  refused.fault = Resource::kRefuse;
  browser.serve(kUrl, refused);
  const Value id = call("recordStream", {Value(kUrl)}).value;
  // A refused request yields a negative id, and no events are ever logged for it.
  EXPECT_LT(id.asInt(), 0);
  settle();
  EXPECT_EQ(Value(""), call("streamLog", {id}).value);
  EXPECT_EQ(Value(0), call("openStreamCount").value);
}

TEST_F(FixtureStreamsTest, ClosingFromOurSideEndsTheTransferOnceAsIncomplete) {
  Resource slow(pattern(100));
  // Serving in 10-byte chunks lets the loop stop after the first write, while the stream is still
  // open.
  slow.chunks = {10};
  browser.serve(kUrl, slow);
  const Value id = call("recordStream", {Value(kUrl)}).value;
  while (call("streamLog", {id}).value.asString().find("data") == std::string::npos) {
    ASSERT_TRUE(browser.pumpOne());
  }
  // The first close succeeds; the log then shows a single failed completion at 10 of 100 bytes,
  // and a second close returns false.
  EXPECT_EQ(Value(true), call("closeStream", {id}).value);
  settle();
  EXPECT_EQ("attached\nopened\ndata 0+10 10%\ncompleted failed\ndestroyed\n",
            call("streamLog", {id}).value.asString());
  EXPECT_EQ(0u, browser.openStreams());
  EXPECT_EQ(Value(false), call("closeStream", {id}).value);
}

TEST_F(FixtureStreamsTest, DownloadsReportTheWholeBodyOnce) {
  struct Case {
    const char* name;
    size_t size;
    // 300000 bytes in writes of at most 131072 bytes take 131072 + 131072 + 37856, which is three
    // calls; zero bytes give none.
    int progressCalls;  // writes of at most 131072 bytes
  };
  const Case cases[] = {{"300000 bytes", 300000, 3}, {"0 bytes", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = pattern(c.size);
    Resource resource(body);
    resource.mimeType = "application/x-pkg";
    browser.serve(kUrl, resource);
    const Value result = download();
    EXPECT_EQ(Value(true), field(result, "success"));
    EXPECT_EQ(static_cast<double>(c.size), field(result, "size").asNumber());
    EXPECT_EQ(Value(true), field(result, "hasData"));
    EXPECT_EQ(Value(digestOf(body)), field(result, "digest"));
    EXPECT_EQ(Value(c.progressCalls), field(result, "progressCalls"));
    // With an empty body there is no progress call, so lastProgress is checked only when the size
    // is non-zero.
    if (c.size) {
      EXPECT_EQ(100.0, field(result, "lastProgress").asNumber());
    }
    EXPECT_EQ(Value("application/x-pkg"), field(result, "contentType"));
  }
}

TEST_F(FixtureStreamsTest, FailedDownloadsReportOnceWithTheBytesCounted) {
  struct Case {
    const char* name;
    Resource::Fault fault;
    double size;
  };
  const Case cases[] = {
      {"refused", Resource::kRefuse, 0},
      {"fails before opening", Resource::kFailBeforeOpen, 0},
      {"cut with a network error", Resource::kCutMidStream, 4000},
      {"cut but ended as complete", Resource::kCutReportedDone, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each of the 10000 bytes would arrive, but the cut faults stop after 4000. Refused and
    // failed-open downloads count 0 bytes, cut ones count 4000, and none of them report data.
    Resource resource(pattern(10000));
    resource.fault = c.fault;
    resource.cutAfter = 4000;
    browser.serve(kUrl, resource);
    const Value result = download();
    EXPECT_EQ(Value(false), field(result, "success"));
    EXPECT_EQ(c.size, field(result, "size").asNumber());
    EXPECT_EQ(Value(false), field(result, "hasData"));
  }
}

TEST_F(FixtureStreamsTest, CountingSeesTheSameBytes) {
  browser.serve(kUrl, Resource(pattern(300000)));
  std::vector<Value> results;
  Value done = page.newFunction([&results](const ValueList& args) {
    results.push_back(args[0]);
    return Value();
  });
  // The counting helper is given the same 300000 bytes and must report the same size.
  call("countBytes", {Value(kUrl), done});
  settle();
  ASSERT_EQ(1u, results.size());
  EXPECT_EQ(Value(true), field(results[0], "success"));
  EXPECT_EQ(300000.0, field(results[0], "size").asNumber());
}

// The fixture's core, like the product's, takes no stream it did not ask
// for: the browser is refused its data and ends the stream.
TEST_F(FixtureStreamsTest, StreamsTheBrowserStartsAreDeclined) {
  browser.serve(kUrl, Resource("ab"));
  // The browser-started stream succeeds at the NPAPI level, yet afterwards no stream is open on
  // either side.
  EXPECT_EQ(NPERR_NO_ERROR, inst.openStream(kUrl));
  settle();
  EXPECT_EQ(0u, browser.openStreams());
  EXPECT_EQ(Value(0), call("openStreamCount").value);
  EXPECT_EQ("", browser.misuseReport());
}

TEST_F(FixtureStreamsTest, AnInstanceDestroyedMidDownloadLeavesNothingBehind) {
  Resource slow(pattern(1000));
  slow.chunks = {100};
  browser.serve(kUrl, slow);
  int reports = 0;
  Value done = page.newFunction([&reports](const ValueList&) {
    ++reports;
    return Value();
  });
  call("download", {Value(kUrl), done});
  // Two single steps leave the 1000-byte download, served in 100-byte chunks, partway through
  // before the instance is destroyed.
  ASSERT_TRUE(browser.pumpOne());
  ASSERT_TRUE(browser.pumpOne());
  EXPECT_EQ(NPERR_NO_ERROR, inst.destroy());
  settle();
  // No report may reach the page after its instance is gone, even though the download was still
  // running.
  EXPECT_EQ(0, reports) << "the page's instance is gone";
  EXPECT_EQ(0u, browser.openStreams());
  EXPECT_EQ("", browser.misuseReport());
}

}  // namespace
