#ifndef PLUGINCORE_DEFAULTBROWSERSTREAMHANDLER_H_
#define PLUGINCORE_DEFAULTBROWSERSTREAMHANDLER_H_

// A stream sink that routes each stream event to its own handler and keeps
// the stream it is attached to. Handlers answer false, so later sinks still
// see the event; subclasses replace the ones they care about.

#include "PluginCore/BrowserStream.h"
#include "PluginCore/PluginEventSink.h"
#include "PluginCore/StreamEvents.h"

namespace FB {

class DefaultBrowserStreamHandler : public PluginEventSink {
 public:
  DefaultBrowserStreamHandler() {}
  ~DefaultBrowserStreamHandler() override {}

  // False for sources that are not streams and for events of other kinds.
  bool handlePluginEvent(PluginEvent* evt, PluginEventSource* src) override;

  virtual bool handleAttached(AttachedEvent* evt, BrowserStream* stream);
  virtual bool handleDetached(DetachedEvent* evt, BrowserStream* stream);
  virtual bool handleCreated(StreamCreatedEvent* /*evt*/, BrowserStream* /*stream*/) {
    return false;
  }
  virtual bool handleDestroyed(StreamDestroyedEvent* evt, BrowserStream* stream);
  virtual bool handleDataArrived(StreamDataArrivedEvent* /*evt*/, BrowserStream* /*stream*/) {
    return false;
  }
  virtual bool handleFailedOpen(StreamFailedOpenEvent* /*evt*/, BrowserStream* /*stream*/) {
    return false;
  }
  virtual bool handleOpened(StreamOpenedEvent* /*evt*/, BrowserStream* /*stream*/) { return false; }
  virtual bool handleCompleted(StreamCompletedEvent* /*evt*/, BrowserStream* /*stream*/) {
    return false;
  }

  virtual BrowserStreamPtr currentStream() const { return m_stream; }
  // Ends the current stream early; false without one.
  virtual bool closeStream();
  virtual void setCurrentStream(const BrowserStreamPtr& stream) { m_stream = stream; }
  virtual void clearCurrentStream() { m_stream.reset(); }

 private:
  BrowserStreamPtr m_stream;
};

}  // namespace FB

#endif  // PLUGINCORE_DEFAULTBROWSERSTREAMHANDLER_H_
