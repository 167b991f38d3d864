#ifndef PLUGINCORE_PLUGINEVENTSINK_H_
#define PLUGINCORE_PLUGINEVENTSINK_H_

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

namespace FB {

class PluginEvent;
class PluginEventSource;

// Receives events from sources. Always owned through a shared reference, so
// code holding a plain pointer can get a shared one (shared_from_this).
class PluginEventSink : public boost::enable_shared_from_this<PluginEventSink> {
 public:
  virtual ~PluginEventSink() {}
  // True when the event was handled; the source then stops offering it.
  virtual bool handlePluginEvent(PluginEvent* evt, PluginEventSource* src) = 0;
};

typedef boost::shared_ptr<PluginEventSink> PluginEventSinkPtr;
typedef boost::weak_ptr<PluginEventSink> PluginEventSinkWeakPtr;

}  // namespace FB

#endif  // PLUGINCORE_PLUGINEVENTSINK_H_
