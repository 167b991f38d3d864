#include "PluginCore/BrowserStreamManager.h"

#include <boost/pointer_cast.hpp>

#include "PluginCore/StreamEvents.h"

namespace FB {

BrowserStreamManager::~BrowserStreamManager() {
  std::set<BrowserStreamPtr> streams;
  {
    boost::recursive_mutex::scoped_lock lock(m_mutex);
    streams.swap(m_streams);
  }
  // Closing sends the streams' last events to their sinks: outside the lock,
  // with the set already empty, so nothing here is changed under them.
  for (const BrowserStreamPtr& stream : streams) stream->close();
}

void BrowserStreamManager::retainStream(const BrowserStreamPtr& stream) {
  boost::recursive_mutex::scoped_lock lock(m_mutex);
  stream->attachSink(shared_from_this());
  m_streams.insert(stream);
}

void BrowserStreamManager::releaseStream(const BrowserStreamPtr& stream) {
  boost::recursive_mutex::scoped_lock lock(m_mutex);
  // Kept alive until the end of this call even if the set held the last
  // reference.
  BrowserStreamPtr keep(stream);
  if (!m_streams.erase(keep)) return;
  keep->detachSink(shared_from_this());
}

bool BrowserStreamManager::handlePluginEvent(PluginEvent* evt, PluginEventSource* src) {
  if (!dynamic_cast<StreamCompletedEvent*>(evt)) return false;
  BrowserStream* stream = dynamic_cast<BrowserStream*>(src);
  if (!stream) return false;
  // A stream that completes while it is being destroyed is in no set.
  BrowserStreamPtr owned =
      boost::dynamic_pointer_cast<BrowserStream>(stream->weak_from_this().lock());
  if (owned) releaseStream(owned);
  return false;
}

size_t BrowserStreamManager::streamCount() const {
  boost::recursive_mutex::scoped_lock lock(m_mutex);
  return m_streams.size();
}

}  // namespace FB
