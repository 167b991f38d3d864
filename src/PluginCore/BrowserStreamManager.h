#ifndef PLUGINCORE_BROWSERSTREAMMANAGER_H_
#define PLUGINCORE_BROWSERSTREAMMANAGER_H_

// Keeps a browser host's streams alive from their opening until they
// complete: streams hold their sinks only weakly, so without an owner a
// stream nobody else keeps would go at once. When the manager goes (the
// host shuts down) the streams still running are closed.

#include <set>

#include <boost/thread/recursive_mutex.hpp>

#include "PluginCore/BrowserStream.h"
#include "PluginCore/PluginEventSink.h"
#include "ScriptingCore/StreamKeeper.h"

namespace FB {

class BrowserStreamManager : public PluginEventSink, public StreamKeeper {
 public:
  BrowserStreamManager() {}
  ~BrowserStreamManager() override;

  // Throws boost::bad_weak_ptr when no shared reference owns the manager.
  void retainStream(const BrowserStreamPtr& stream) override;
  void releaseStream(const BrowserStreamPtr& stream);
  // Releases a stream when it completes; never handles an event, so other
  // sinks still see it.
  bool handlePluginEvent(PluginEvent* evt, PluginEventSource* src) override;

  size_t streamCount() const override;

 private:
  std::set<BrowserStreamPtr> m_streams;
  // Recursive: a stream closed or released here sends events back in.
  mutable boost::recursive_mutex m_mutex;
};

typedef boost::shared_ptr<BrowserStreamManager> BrowserStreamManagerPtr;

}  // namespace FB

#endif  // PLUGINCORE_BROWSERSTREAMMANAGER_H_
