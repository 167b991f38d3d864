#include "PluginCore/PluginEventSource.h"

#include "PluginCore/PluginEvent.h"

namespace FB {

void PluginEventSource::attachSink(PluginEventSink* sink) { attachSink(sink->shared_from_this()); }

// Sinks are called outside the sink lock: a sink may take locks of its own
// and call back into this source, and holding ours across the call would
// order those locks both ways.
void PluginEventSource::attachSink(const PluginEventSinkPtr& sink) {
  {
    boost::recursive_mutex::scoped_lock lock(m_sinkMutex);
    m_sinks.push_back(sink);
  }
  AttachedEvent evt;
  sink->handlePluginEvent(&evt, this);
}

void PluginEventSource::detachSink(PluginEventSink* sink) { detachSink(sink->shared_from_this()); }

void PluginEventSource::detachSink(const PluginEventSinkPtr& sink) {
  std::vector<PluginEventSinkPtr> removed;
  {
    boost::recursive_mutex::scoped_lock lock(m_sinkMutex);
    std::vector<PluginEventSinkWeakPtr> kept;
    for (const PluginEventSinkWeakPtr& entry : m_sinks) {
      PluginEventSinkPtr live = entry.lock();
      if (!live) continue;
      if (live == sink) {
        removed.push_back(live);
      } else {
        kept.push_back(entry);
      }
    }
    m_sinks.swap(kept);
  }
  for (const PluginEventSinkPtr& gone : removed) {
    DetachedEvent evt;
    gone->handlePluginEvent(&evt, this);
  }
}

bool PluginEventSource::dispatchEvent(PluginEvent* evt) {
  std::vector<PluginEventSinkWeakPtr> sinks;
  {
    boost::recursive_mutex::scoped_lock lock(m_sinkMutex);
    sinks = m_sinks;
  }
  for (const PluginEventSinkWeakPtr& entry : sinks) {
    PluginEventSinkPtr live = entry.lock();
    if (live && live->handlePluginEvent(evt, this)) return true;
  }
  return false;
}

}  // namespace FB
