/*
 * Tests how `PluginEventSource` offers events to its sinks, using `RecordingSink`. The sink logs
 * attach, detach and any other event, returns its `handles` flag, and can detach itself while
 * handling a plain event. Together the tests show attaching by owner or raw pointer, the walk
 * ending at the first sink that handles, a sink leaving during dispatch, and sinks that are gone
 * or never owned.
 */
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "PluginCore/PluginEvent.h"
#include "PluginCore/PluginEventSource.h"

namespace {

// Records what it is offered; may be told to handle events or to act on
// the source from inside its handler.
class RecordingSink : public FB::PluginEventSink {
 public:
  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource* src) override {
    if (dynamic_cast<FB::AttachedEvent*>(evt)) {
      log.push_back("attached");
    } else if (dynamic_cast<FB::DetachedEvent*>(evt)) {
      log.push_back("detached");
    } else {
      log.push_back("other");
      // Detaches from inside the dispatch, while the source is still walking its sinks.
      if (detachOnOther) src->detachSink(this);
    }
    return handles;
  }
  std::vector<std::string> log;
  bool handles = false;
  bool detachOnOther = false;
};

typedef std::vector<std::string> Log;

TEST(PluginEventSource, DispatchWithoutLiveSinksIsNotHandled) {
  FB::PluginEventSource source;
  FB::PluginEvent evt;
  EXPECT_FALSE(source.dispatchEvent(&evt));
  {
    boost::shared_ptr<RecordingSink> gone = boost::make_shared<RecordingSink>();
    source.attachSink(gone);
  }
  // The sink went out of scope after it was attached, and the dispatch is not reached by it or
  // handled.
  EXPECT_FALSE(source.dispatchEvent(&evt));
}

TEST(PluginEventSource, SinkAttachedTwiceIsListedTwiceAndDetachedOnce) {
  FB::PluginEventSource source;
  boost::shared_ptr<RecordingSink> sink = boost::make_shared<RecordingSink>();
  source.attachSink(sink);
  source.attachSink(sink.get());
  FB::PluginEvent evt;
  source.dispatchEvent(&evt);
  source.detachSink(sink);
  source.dispatchEvent(&evt);
  // The same sink, attached once as owner and once by raw pointer, is offered each event twice.
  // One `detachSink` sends "detached" twice, and the second dispatch reaches it no more.
  EXPECT_EQ(Log({"attached", "attached", "other", "other", "detached", "detached"}), sink->log);
}

TEST(PluginEventSource, FirstHandlingSinkEndsTheWalk) {
  FB::PluginEventSource source;
  boost::shared_ptr<RecordingSink> first = boost::make_shared<RecordingSink>();
  boost::shared_ptr<RecordingSink> second = boost::make_shared<RecordingSink>();
  first->handles = true;
  source.attachSink(first);
  source.attachSink(second);
  FB::PluginEvent evt;
  EXPECT_TRUE(source.dispatchEvent(&evt));
  // `first` returns true, so `second` is never offered the event and has logged only its attach.
  EXPECT_EQ(Log({"attached"}), second->log);
}

TEST(PluginEventSource, SinkMayDetachItselfWhileHandling) {
  FB::PluginEventSource source;
  boost::shared_ptr<RecordingSink> sink = boost::make_shared<RecordingSink>();
  sink->detachOnOther = true;
  source.attachSink(sink);
  FB::PluginEvent evt;
  EXPECT_FALSE(source.dispatchEvent(&evt));
  EXPECT_FALSE(source.dispatchEvent(&evt));
  // The second dispatch no longer reaches the sink that left during the first one.
  EXPECT_EQ(Log({"attached", "other", "detached"}), sink->log);
}

TEST(PluginEventSource, UnownedSinkIsRefusedWithTheWeakReferenceError) {
  FB::PluginEventSource source;
  RecordingSink unowned;
  try {
    source.attachSink(&unowned);
    FAIL() << "attached a sink no one owns";
  } catch (const boost::bad_weak_ptr& e) {
    // The attach fails with `boost::bad_weak_ptr`, the error `shared_from_this` throws for an
    // object that no shared pointer owns, and the sink logs nothing.
    EXPECT_STREQ("tr1::bad_weak_ptr", e.what());
  }
  EXPECT_THROW(source.detachSink(&unowned), boost::bad_weak_ptr);
  EXPECT_TRUE(unowned.log.empty());
}

}  // namespace
