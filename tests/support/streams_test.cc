// Streams served from the URL table, with faults, as the stub plug-in sees them.

#include <gtest/gtest.h>

#include <string>

#include "support/stub_fixture.h"

namespace fakebrowser {
namespace {

// Drives the stub plug-in through the fake browser's stream delivery and checks the plug-in's call
// log. Each test serves a Resource for a URL, embeds the stub with element parameters, has its
// scriptable object call fetch, then pumps the browser so queued stream work runs. Faults,
// chunking and seekability are set on the Resource; stream type, write limits and failures are
// passed as stub parameters. received() reads back the bytes the stub accepted.
const char kUrl[] = "https://www.fennolark.com/pkg.bin";

class StreamsTest : public StubTest {
 protected:
  // Embeds the stub with the given parameters and has it ask for kUrl.
  NPError fetch(const Params& params = Params(), const std::string& url = kUrl) {
    // Each call embeds a new stub, so a loop over cases starts every case with no bytes received.
    inst = embedStub(params);
    EXPECT_TRUE(inst.created());
    NPObject* so = inst.scriptableObject();
    // Cleared after the scriptable object is fetched, so NPP_New and NPP_GetValue lines stay out
    // of the log and expectations start with the request's own calls.
    clearStubLog();
    Outcome r = browser.invoke(so, "fetch", {Value(url)});
    EXPECT_TRUE(r.ok);
    // The stub answers fetch with the NPError its geturlnotify call returned, as an int32, e.g.
    // NPERR_INVALID_URL for a refused resource.
    return static_cast<NPError>(r.value.asInt());
  }

  std::string received() {
    return browser.invoke(inst.scriptableObject(), "received").value.asString();
  }

  // A stream the stub asked for with fetch ends with NPP_DestroyStream then NPP_URLNotify, both
  // with the same reason; tests expecting another order build their text by hand.
  static std::string ending(const std::string& url, int reason) {
    return "NPP_DestroyStream " + url + " reason=" + std::to_string(reason) + "\n" +
           "NPP_URLNotify " + url + " reason=" + std::to_string(reason) + "\n";
  }

  Instance inst;
};

TEST_F(StreamsTest, AWholeTransferInOrder) {
  browser.serve(kUrl, Resource("hello world"));
  EXPECT_EQ(NPERR_NO_ERROR, fetch());
  // Delivery is queued, so the stub sees nothing until the browser pumps.
  EXPECT_EQ("", stubLog());  // nothing before the main thread runs
  browser.pump();
  // end=11 is the length of the text, and one write carries it all because the stub's defaults set
  // no limit.
  EXPECT_EQ(std::string("NPP_NewStream application/octet-stream ") + kUrl +
                " end=11 seekable=0 headers\n"
                "NPP_Write 0+11 took 11\n" +
                ending(kUrl, NPRES_DONE),
            stubLog());
  EXPECT_EQ("hello world", received());
  ASSERT_EQ(1u, browser.streamRequests().size());
  EXPECT_EQ("GET", browser.streamRequests()[0].method);
  EXPECT_TRUE(browser.streamRequests()[0].notify);
}

TEST_F(StreamsTest, FaultsBeforeAnyData) {
  struct Case {
    const char* name;
    Resource::Fault fault;
    bool served;
    NPError requestResult;
    std::string log;
  };
  // reason=1 is NPRES_NETWORK_ERR: these requests end without any stream being opened, so only the
  // notification is sent.
  const std::string notifyOnly = std::string("NPP_URLNotify ") + kUrl + " reason=1\n";
  // A refused request fails at once and logs nothing, while the other two are accepted and fail
  // only when pumped.
  const Case cases[] = {
      {"refused", Resource::kRefuse, true, NPERR_INVALID_URL, ""},
      {"failed before open", Resource::kFailBeforeOpen, true, NPERR_NO_ERROR, notifyOnly},
      {"not in the table", Resource::kNone, false, NPERR_NO_ERROR, notifyOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource resource("data");
    resource.fault = c.fault;
    if (c.served) browser.serve(kUrl, resource);
    std::string url = c.served ? kUrl : "https://www.fennolark.com/missing";
    EXPECT_EQ(c.requestResult, fetch(Params(), url));
    browser.pump();
    std::string expected = c.log;
    // The expected lines name kUrl, so for the unserved case it is swapped for the URL actually
    // asked for.
    if (!c.served) expected.replace(expected.find(kUrl), strlen(kUrl), url);
    EXPECT_EQ(expected, stubLog());
  }
}

TEST_F(StreamsTest, CutMidStream) {
  struct Case {
    const char* name;
    Resource::Fault fault;
    int reason;
  };
  // Both cuts stop after cutAfter bytes; one ends with a network error, the other with NPRES_DONE
  // as though complete.
  const Case cases[] = {
      {"network error", Resource::kCutMidStream, NPRES_NETWORK_ERR},
      {"ended as if complete", Resource::kCutReportedDone, NPRES_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource resource("0123456789");
    resource.fault = c.fault;
    resource.cutAfter = 4;
    browser.serve(kUrl, resource);
    fetch();
    browser.pump();
    // NPP_NewStream still announces all 10 bytes, but only the first 4 are written before the
    // stream ends.
    EXPECT_NE(std::string::npos,
              stubLog().find("end=10 seekable=0 headers\nNPP_Write 0+4 took 4\n" +
                             ending(kUrl, c.reason)));
    EXPECT_EQ("0123", received());
  }
}

TEST_F(StreamsTest, WriteSizesFollowChunksWriteReadyAndWhatThePluginTakes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> chunks;
    Params params;
    std::string writes;
    bool ignoreWriteReady = false;
  };
  // Over 10 bytes: chunks 3 and 5 leave a last write of 2; a WriteReady of 4 caps each write at 4;
  // a stub taking 4 of an offered 10 is re-offered the rest from offset 4, then 8; ignoring
  // WriteReady sends all 10 at once.
  const Case cases[] = {
      {"odd chunks", {3, 5}, {}, "0+3 took 3|3+5 took 5|8+2 took 2|"},
      {"write ready", {}, {{"writeready", "4"}}, "0+4 took 4|4+4 took 4|8+2 took 2|"},
      {"partial takes", {}, {{"take", "4"}}, "0+10 took 4|4+6 took 4|8+2 took 2|"},
      {"write ready ignored", {}, {{"writeready", "4"}}, "0+10 took 10|", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource resource("0123456789");
    resource.chunks = c.chunks;
    resource.ignoreWriteReady = c.ignoreWriteReady;
    browser.serve(kUrl, resource);
    fetch(c.params);
    browser.pump();
    // Collects the text after each "NPP_Write " (10 characters) up to its line end, e.g. "0+3 took
    // 3", each followed by a bar.
    std::string writes, log = stubLog();
    for (size_t at = log.find("NPP_Write "); at != std::string::npos;
         at = log.find("NPP_Write ", at + 1))
      writes += log.substr(at + 10, log.find('\n', at) - at - 10) + "|";
    EXPECT_EQ(c.writes, writes);
    EXPECT_EQ("0123456789", received());
    EXPECT_NE(std::string::npos, log.find(ending(kUrl, NPRES_DONE)));
  }
}

TEST_F(StreamsTest, AFailedWriteEndsTheStreamWithANetworkError) {
  browser.serve(kUrl, Resource("data"));
  fetch({{"failwrite", "1"}});
  browser.pump();
  EXPECT_NE(std::string::npos, stubLog().find(ending(kUrl, NPRES_NETWORK_ERR)));
}

TEST_F(StreamsTest, APluginThatTakesNothingIsGivenUp) {
  browser.serve(kUrl, Resource("data"));
  // take=0 makes each NPP_Write accept nothing, so the transfer could never advance; the browser
  // is expected to end the stream and report the misuse.
  fetch({{"take", "0"}});
  browser.pump();
  EXPECT_NE(std::string::npos, stubLog().find(ending(kUrl, NPRES_NETWORK_ERR)));
  EXPECT_NE(std::string::npos, browser.misuseReport().find("took no data"));
  // The misuse here is expected, so the recorded problem is cleared once checked.
  browser.clearProblems();
}

TEST_F(StreamsTest, FileStreamsGetTheCachedFileBeforeTheEnd) {
  browser.serve(kUrl, Resource("cached"));
  // stype 3 is NP_ASFILE in the NPAPI, so the stub asks for a file too and logs its contents from
  // NPP_StreamAsFile.
  fetch({{"stype", "3"}});
  browser.pump();
  EXPECT_NE(std::string::npos, stubLog().find(std::string("NPP_StreamAsFile ") + kUrl +
                                              " cached\n" + ending(kUrl, NPRES_DONE)));
}

TEST_F(StreamsTest, NotificationMayComeFirst) {
  Resource resource("x");
  resource.notifyBeforeDestroy = true;
  browser.serve(kUrl, resource);
  fetch();
  browser.pump();
  EXPECT_NE(std::string::npos,
            stubLog().find(std::string("NPP_URLNotify ") + kUrl + " reason=0\nNPP_DestroyStream"));
}

TEST_F(StreamsTest, SeekableStreamsDeliverTheRangesAskedFor) {
  Resource resource("0123456789");
  resource.seekable = true;
  browser.serve(kUrl, resource);
  // stype 2 is NP_SEEK: with a seekable resource nothing is pushed, so the log holds only
  // NPP_NewStream until the stub reads.
  fetch({{"stype", "2"}});
  browser.pump();
  EXPECT_EQ(std::string("NPP_NewStream application/octet-stream ") + kUrl +
                " end=10 seekable=1 headers\n",
            stubLog());
  EXPECT_EQ(Value(NPERR_NO_ERROR),
            browser.invoke(inst.scriptableObject(), "read", {Value(6), Value(3)}).value);
  // A negative offset counts from the end: -2 starts at byte 8, and of the 5 asked only 2 remain,
  // so the reads give "678" then "89".
  EXPECT_EQ(Value(NPERR_NO_ERROR),
            browser.invoke(inst.scriptableObject(), "read", {Value(-2), Value(5)}).value);
  browser.pump();
  EXPECT_EQ("67889", received());
  EXPECT_EQ((std::vector<std::string>{"6+3", "-2+5"}), browser.readRequests());

  // The plug-in ends it; the browser answers at once.
  clearStubLog();
  // Cancelling calls destroystream with NPRES_USER_BREAK (reason 2), and both endings appear with
  // no pump.
  EXPECT_EQ(Value(NPERR_NO_ERROR), browser.invoke(inst.scriptableObject(), "cancel").value);
  EXPECT_EQ(ending(kUrl, NPRES_USER_BREAK), stubLog());
}

TEST_F(StreamsTest, ReadRequestsOnAStreamThatCannotSeekAreRefused) {
  browser.serve(kUrl, Resource("0123456789"));
  fetch({{"stype", "2"}});
  // pumpOne runs a single queued step, here the opening, so read is tried before any data arrives.
  ASSERT_TRUE(browser.pumpOne());  // opened, nothing delivered yet
  EXPECT_EQ(Value(NPERR_STREAM_NOT_SEEKABLE),
            browser.invoke(inst.scriptableObject(), "read", {Value(0), Value(1)}).value);
  // A refused read leaves the stream in normal delivery, so all 10 bytes still arrive.
  browser.pump();
  EXPECT_EQ("0123456789", received());
}

TEST_F(StreamsTest, DestroyingTheInstanceEndsItsOpenStreams) {
  Resource resource("0123456789");
  resource.seekable = true;
  browser.serve(kUrl, resource);
  fetch({{"stype", "2"}});
  browser.pump();
  clearStubLog();
  // The open stream is ended with NPRES_USER_BREAK before NPP_Destroy; the scriptable object is
  // invalidated and freed after.
  inst.destroy();
  EXPECT_EQ(ending(kUrl, NPRES_USER_BREAK) + "NPP_Destroy\ninvalidate\ndeallocate\n", stubLog());
}

TEST_F(StreamsTest, StreamsTheBrowserStartsCarryNoNotification) {
  browser.serve(kUrl, Resource("ab"));
  inst = embedStub();
  clearStubLog();
  // Streams the browser opens end with NPP_DestroyStream alone, without NPP_URLNotify.
  EXPECT_EQ(NPERR_NO_ERROR, inst.openStream(kUrl));
  browser.pump();
  EXPECT_EQ(std::string("NPP_NewStream application/octet-stream ") + kUrl +
                " end=2 seekable=0 headers\nNPP_Write 0+2 took 2\nNPP_DestroyStream " + kUrl +
                " reason=0\n",
            stubLog());
  ASSERT_EQ(1u, browser.streamRequests().size());
  EXPECT_TRUE(browser.streamRequests()[0].byBrowser);
}

TEST_F(StreamsTest, PostsAndNavigationsAreRecorded) {
  inst = embedStub();
  const char body[] = "a=1";
  EXPECT_EQ(NPERR_NO_ERROR, table().posturlnotify(inst.npp(), kUrl, NULL, 3, body, false, NULL));
  // A geturl with a target is recorded as a navigation, apart from stream requests, so only the
  // POST is counted.
  EXPECT_EQ(NPERR_NO_ERROR, table().geturl(inst.npp(), "https://www.fennolark.com/next", "_top"));
  ASSERT_EQ(1u, browser.streamRequests().size());
  EXPECT_EQ("POST", browser.streamRequests()[0].method);
  EXPECT_EQ("a=1", browser.streamRequests()[0].postData);
  EXPECT_EQ(std::vector<std::string>{"_top https://www.fennolark.com/next"}, browser.navigations());
  browser.pump();
}

TEST_F(StreamsTest, HeadersOnlyForHttpAndLengthOnlyWhenKnown) {
  Resource resource("abc");
  // A file URL gets no headers, and an unknown length is announced as end=0.
  resource.lengthKnown = false;
  browser.serve("file:///tmp/x.bin", resource);
  fetch(Params(), "file:///tmp/x.bin");
  browser.pump();
  EXPECT_NE(std::string::npos,
            stubLog().find("NPP_NewStream application/octet-stream file:///tmp/x.bin end=0 "
                           "seekable=0\n"));
}

}  // namespace
}  // namespace fakebrowser
