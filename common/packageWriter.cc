#include "common/packageWriter.h"

#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <system_error>

#include "talk/base/logging.h"

namespace zvk {
namespace {

// False with errno set when the bytes could not all be written.
bool writeAll(int fd, uint64_t offset, const uint8_t* data, size_t length) {
  while (length) {
    const ssize_t done = pwrite(fd, data, length, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return false;
    }
    data += done;
    length -= static_cast<size_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

}  // namespace

const size_t PackageWriter::kDefaultRingSize;
constexpr char PackageWriter::kThreadName[];

PackageWriter::PackageWriter(int fd, bool hashes, size_t ringSize)
    : m_fd(fd),
      m_hasher(hashes ? new PackageHasher : nullptr),
      m_ringSize(std::max<size_t>(ringSize, 1)),
      m_batch(std::max<size_t>(m_ringSize / 8, 1)) {}

PackageWriter::~PackageWriter() { stop(); }

bool PackageWriter::add(uint64_t offset, const uint8_t* data, size_t length) {
  if (m_ended || !m_error.empty()) return false;
  if (length == 0) return true;
  if (!m_started) start();
  if (!m_worker.joinable()) {
    m_error = store(offset, data, length);
    return m_error.empty();
  }
  handOver(offset, data, length);
  boost::mutex::scoped_lock lock(m_mutex);
  m_error = m_failure;
  return m_error.empty();
}

void PackageWriter::start() {
  m_started = true;
  try {
    m_ring.reset(new uint8_t[m_ringSize]);
    m_worker = boost::thread(&PackageWriter::run, this);
  } catch (const std::exception& e) {
    LOG(LS_WARNING) << "Package written as it arrives, on the main thread: " << e.what();
    m_ring.reset();
  }
}

void PackageWriter::handOver(uint64_t offset, const uint8_t* data, size_t length) {
  while (length) {
    size_t room;
    {
      boost::mutex::scoped_lock lock(m_mutex);
      while (m_failure.empty() && m_queued - m_written == m_ringSize) m_roomFreed.wait(lock);
      if (!m_failure.empty()) return;
      room = m_ringSize - (m_queued - m_written);
    }
    // The worker reads only below m_queued: the bytes from there on are ours.
    const size_t at = m_queued % m_ringSize;
    const size_t part = std::min(length, std::min(room, m_ringSize - at));
    std::memcpy(m_ring.get() + at, data, part);
    boost::mutex::scoped_lock lock(m_mutex);
    // A piece that goes on where the last one ends, in the ring and in the
    // file, grows it up to a batch: one write instead of one per delivery.
    if (!m_pieces.empty() && at != 0 && m_pieces.back().length + part <= m_batch &&
        m_pieces.back().offset + m_pieces.back().length == offset) {
      m_pieces.back().length += part;
    } else {
      m_pieces.push_back(Piece{offset, part});
    }
    m_queued += part;
    if (batchReady()) m_bytesReady.notify_one();
    data += part;
    offset += part;
    length -= part;
  }
}

std::string PackageWriter::store(uint64_t offset, const uint8_t* data, size_t length) {
  if (!writeAll(m_fd, offset, data, length)) return std::system_category().message(errno);
  if (m_hasher && offset == m_hashNext) {
    m_hasher->add(offset, data, length);
    m_hashNext += length;
  } else {
    // Out of order: the hash is taken from the finished file instead.
    m_hasher.reset();
  }
  return std::string();
}

size_t PackageWriter::room() {
  if (!m_worker.joinable()) return std::numeric_limits<size_t>::max();
  boost::mutex::scoped_lock lock(m_mutex);
  return m_failure.empty() ? m_ringSize - (m_queued - m_written)
                           : std::numeric_limits<size_t>::max();
}

bool PackageWriter::finish() {
  if (m_ended) return false;
  end(true);
  m_ended = true;
  if (m_error.empty()) m_error = m_failure;
  return m_error.empty();
}

boost::optional<PackageHash> PackageWriter::hash(size_t size) {
  if (!m_ended || !m_error.empty() || !m_hasher) return boost::none;
  std::unique_ptr<PackageHasher> hasher(std::move(m_hasher));
  return hasher->finish(size);
}

void PackageWriter::stop() {
  end(false);
  m_ended = true;
  m_hasher.reset();
}

void PackageWriter::end(bool drain) {
  if (!m_worker.joinable()) return;
  {
    boost::mutex::scoped_lock lock(m_mutex);
    (drain ? m_closing : m_stopping) = true;
    m_bytesReady.notify_one();
  }
  m_worker.join();
  m_ring.reset();
}

bool PackageWriter::batchReady() const {
  const size_t waiting = m_queued - m_written;
  return waiting >= m_batch || (m_closing && waiting > 0);
}

void PackageWriter::run() {
#if defined(__linux__)
  // Named so that a debugger, top, or a test that must see it end can tell
  // it from the plug-in's other threads.
  pthread_setname_np(pthread_self(), kThreadName);
#endif
  boost::mutex::scoped_lock lock(m_mutex);
  for (;;) {
    while (!m_stopping && !batchReady() && !m_closing) m_bytesReady.wait(lock);
    if (m_stopping || m_queued == m_written) return;
    // A piece at a time, each given back as soon as it is written: taking
    // all that waits would leave the deliverer a full ring until the whole
    // of it is written, and the two threads would take turns instead of
    // working side by side.
    const Piece piece = m_pieces.front();
    m_pieces.pop_front();
    const uint8_t* bytes = m_ring.get() + m_written % m_ringSize;
    lock.unlock();
    const std::string failure = store(piece.offset, bytes, piece.length);
    lock.lock();
    m_written += piece.length;
    m_roomFreed.notify_one();
    if (!failure.empty()) {
      m_failure = failure;
      return;
    }
  }
}

}  // namespace zvk
