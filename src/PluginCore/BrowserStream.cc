/*
 * Keeps the facts about one transfer. When it is destroyed, it tells the sinks still attached that
 * the stream is going.
 */
#include "PluginCore/BrowserStream.h"

#include <algorithm>

#include <boost/pointer_cast.hpp>

#include "PluginCore/StreamEvents.h"

namespace FB {

BrowserStream::BrowserStream(const std::string& url, bool cacheRequested, bool seekableRequested,
                             uint32_t bufferSize)
    : m_url(url),
      m_seekableRequested(seekableRequested),
      m_cacheRequested(cacheRequested),
      m_bufferSize(bufferSize) {}

BrowserStream::~BrowserStream() {
  StreamDestroyedEvent evt(this);
  dispatchEvent(&evt);
}

uint32_t BrowserStream::readyBytes() const {
  const uint32_t size = bufferSize();
  // The result is the smaller of bufferSize and the readiness answer. With a buffer of 4096,
  // readiness 1000 gives 1000 and readiness 0 gives 0.
  return m_readiness ? std::min(size, m_readiness()) : size;
}

BrowserStreamPtr BrowserStream::sharedSelf() {
  return boost::static_pointer_cast<BrowserStream>(shared_from_this());
}

}  // namespace FB
