#ifndef PLUGINCORE_PLUGINEVENTSOURCE_H_
#define PLUGINCORE_PLUGINEVENTSOURCE_H_

// A sender of plug-in events (windows, streams). Sinks are held weakly, in
// attach order; a sink attached twice is listed twice. The recursive mutex is
// held while sinks run, so a sink may attach, detach or dispatch on the same
// source from inside its handler.

#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "PluginCore/PluginEventSink.h"

namespace FB {

class PluginEventSource : public boost::enable_shared_from_this<PluginEventSource> {
 public:
  PluginEventSource() {}
  virtual ~PluginEventSource() {}

  // The plain-pointer forms throw boost::bad_weak_ptr for a sink that no
  // shared reference owns.
  virtual void attachSink(PluginEventSink* sink);
  virtual void attachSink(const PluginEventSinkPtr& sink);
  virtual void detachSink(PluginEventSink* sink);
  virtual void detachSink(const PluginEventSinkPtr& sink);
  // Offers the event to each live sink in order until one handles it.
  virtual bool dispatchEvent(PluginEvent* evt);

 private:
  std::vector<PluginEventSinkWeakPtr> m_sinks;
  boost::recursive_mutex m_sinkMutex;
};

typedef boost::shared_ptr<PluginEventSource> PluginEventSourcePtr;

}  // namespace FB

#endif  // PLUGINCORE_PLUGINEVENTSOURCE_H_
