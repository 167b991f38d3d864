#include "common/backgroundPackageHasher.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <pthread.h>

#include "talk/base/logging.h"

namespace zvk {

const size_t BackgroundPackageHasher::kDefaultRingSize;

BackgroundPackageHasher::BackgroundPackageHasher(size_t ringSize)
    : m_ringSize(std::max<size_t>(ringSize, 1)), m_batch(std::max<size_t>(m_ringSize / 8, 1)) {}

BackgroundPackageHasher::~BackgroundPackageHasher() { stop(); }

void BackgroundPackageHasher::add(size_t offset, const uint8_t* data, size_t length,
                                  const boost::shared_array<uint8_t>& storage) {
  if (length == 0 || m_spoiled) return;
  if (offset != m_next) {
    stop();
    return;
  }
  m_next += length;
  const bool stored = storage && data == storage.get() + offset;
  if (m_source == Source::kNone) start(stored ? storage : boost::shared_array<uint8_t>());
  switch (m_source) {
    case Source::kStored: return addStored(offset, data, length, stored, storage);
    case Source::kRing: return handOver(data, length);
    default: return m_hasher.add(offset, data, length);
  }
}

void BackgroundPackageHasher::start(const boost::shared_array<uint8_t>& storage) {
  try {
    if (storage) {
      m_stored = storage;
      m_source = Source::kStored;
    } else {
      m_ring.reset(new uint8_t[m_ringSize]);
      m_source = Source::kRing;
    }
    m_worker = boost::thread(&BackgroundPackageHasher::run, this);
  } catch (const std::exception& e) {
    LOG(LS_WARNING) << "Package hashed as it arrives, on the main thread: " << e.what();
    m_ring.reset();
    m_stored.reset();
    m_source = Source::kThisThread;
  }
}

// Only a count changes hands: the worker reads the bytes where they lie.
void BackgroundPackageHasher::addStored(size_t offset, const uint8_t* data, size_t length,
                                        bool stored, const boost::shared_array<uint8_t>& storage) {
  if (stored && storage == m_stored) {
    boost::mutex::scoped_lock lock(m_mutex);
    m_written = offset + length;
    if (batchReady()) m_bytesReady.notify_one();
    return;
  }
  end(true);
  m_source = Source::kThisThread;
  m_hasher.add(offset, data, length);
}

void BackgroundPackageHasher::handOver(const uint8_t* data, size_t length) {
  while (length) {
    size_t room;
    {
      boost::mutex::scoped_lock lock(m_mutex);
      while (m_written - m_hashed == m_ringSize) m_roomFreed.wait(lock);
      room = m_ringSize - (m_written - m_hashed);
    }
    // The worker reads only below m_written: the bytes from there on are ours.
    const size_t at = m_written % m_ringSize;
    const size_t part = std::min(length, std::min(room, m_ringSize - at));
    std::memcpy(m_ring.get() + at, data, part);
    data += part;
    length -= part;
    boost::mutex::scoped_lock lock(m_mutex);
    m_written += part;
    if (batchReady()) m_bytesReady.notify_one();
  }
}

boost::optional<PackageHash> BackgroundPackageHasher::finish(size_t size) {
  if (m_spoiled) return boost::none;
  end(true);
  m_spoiled = true;
  return m_hasher.finish(size);
}

void BackgroundPackageHasher::stop() {
  m_spoiled = true;
  end(false);
}

void BackgroundPackageHasher::end(bool drain) {
  if (!m_worker.joinable()) return;
  {
    boost::mutex::scoped_lock lock(m_mutex);
    (drain ? m_closing : m_stopping) = true;
    m_bytesReady.notify_one();
  }
  m_worker.join();
  m_ring.reset();
  m_stored.reset();
}

bool BackgroundPackageHasher::batchReady() const {
  const size_t waiting = m_written - m_hashed;
  return waiting >= m_batch || (m_closing && waiting > 0);
}

void BackgroundPackageHasher::run() {
#if defined(__linux__)
  // Named so that a debugger, top, or a test that must see it end can tell
  // it from the plug-in's other threads.
  pthread_setname_np(pthread_self(), kThreadName);
#endif
  boost::mutex::scoped_lock lock(m_mutex);
  for (;;) {
    while (!m_stopping && !batchReady() && !m_closing) m_bytesReady.wait(lock);
    if (m_stopping || m_written == m_hashed) return;
    // A batch at a time, each given back as soon as it is hashed: taking all
    // that waits would leave the deliverer a full ring until the whole of it
    // is hashed, and the two threads would take turns instead of working
    // side by side.
    const size_t from = m_hashed;
    size_t part = std::min(m_written - from, m_batch);
    const uint8_t* bytes;
    if (m_stored) {
      bytes = m_stored.get() + from;
    } else {
      const size_t at = from % m_ringSize;
      part = std::min(part, m_ringSize - at);
      bytes = m_ring.get() + at;
    }
    lock.unlock();
    m_hasher.add(from, bytes, part);
    lock.lock();
    m_hashed += part;
    m_roomFreed.notify_one();
  }
}

}  // namespace zvk
