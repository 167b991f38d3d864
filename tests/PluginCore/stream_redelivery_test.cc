// A browser may deliver bytes it delivered before (a retried range, an
// overlapping block): the download helper's body then ends where the
// furthest delivery ends, never padded with zeros, with the last bytes
// delivered for each place, and a failure reports that same length.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "PluginCore/SimpleStreamHelper.h"
#include "stream_test_support.h"

namespace stream_test {
namespace {

typedef std::vector<std::pair<std::string, size_t> > Deliveries;

TEST(StreamRedeliveryTest, TheBodyEndsAtTheFurthestDelivery) {
  struct Case {
    const char* name;
    Deliveries deliveries;
    std::string body;
  } cases[] = {
      {"the same bytes twice", {{"abcd", 0}, {"abcd", 0}}, "abcd"},
      {"a rewrite inside", {{"abcd", 0}, {"XY", 1}}, "aXYd"},
      {"an overlap that goes further", {{"abcd", 0}, {"CDEF", 2}}, "abCDEF"},
      {"an early block again, last", {{"ab", 0}, {"cd", 2}, {"ab", 0}}, "abcd"},
  };
  for (const Case& c : cases) {
    for (uint32_t announced : {0u, static_cast<uint32_t>(c.body.size())}) {
      SCOPED_TRACE(std::string(c.name) + (announced ? ", length announced" : ""));
      for (bool success : {true, false}) {
        Recorder recorder;
        HandStreamPtr stream = boost::make_shared<HandStream>(announced);
        FB::SimpleStreamHelperPtr helper =
            boost::make_shared<FB::SimpleStreamHelper>(recorder.callback(), 4);
        stream->attachSink(helper);
        stream->open();
        for (const auto& delivery : c.deliveries) stream->deliver(delivery.first, delivery.second);
        stream->complete(success);

        ASSERT_EQ(1u, recorder.finals());
        const Report& last = recorder.reports.back();
        EXPECT_EQ(c.body.size(), last.size);
        if (success) {
          EXPECT_EQ(c.body, last.data);
        }
      }
    }
  }
}

}  // namespace
}  // namespace stream_test
