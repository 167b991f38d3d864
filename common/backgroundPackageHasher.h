#ifndef COMMON_BACKGROUNDPACKAGEHASHER_H_
#define COMMON_BACKGROUNDPACKAGEHASHER_H_

// Hashes a download's bytes on a thread of its own while they arrive, so
// that the browser's main thread, which delivers them, only copies each
// delivery into a bounded ring and goes on. The worker takes the bytes in
// batches (a wake-up per delivery would cost more than the hash of a small
// one); the deliverer waits only when the ring is full.
//
// Bytes count only in order, as for PackageHasher. The thread starts with
// the first bytes, so a download that never delivers starts none; if it
// cannot start, the deliverer hashes the bytes itself. It ends in finish(),
// stop() or the destructor, each of which joins it.
// add(), finish() and stop() belong to one thread, the deliverer's.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "common/packageVerifier.h"

namespace zvk {

class BackgroundPackageHasher {
 public:
  static const size_t kDefaultRingSize = size_t(2) << 20;

  explicit BackgroundPackageHasher(size_t ringSize = kDefaultRingSize);
  ~BackgroundPackageHasher();
  BackgroundPackageHasher(const BackgroundPackageHasher&) = delete;
  BackgroundPackageHasher& operator=(const BackgroundPackageHasher&) = delete;

  // Copies the bytes; waits while the ring has no room for them.
  void add(size_t offset, const uint8_t* data, size_t length);
  // Waits for the bytes handed over to be hashed. The hash of the package
  // when they were exactly `size` bytes, all in order; none otherwise, and
  // none from any later call.
  boost::optional<PackageHash> finish(size_t size);
  // Ends the thread without waiting for the rest of the ring: for a download
  // that failed. Later calls give no hash.
  void stop();

  // Whether a thread hashes (false before the first bytes, after the end,
  // and when the thread could not start).
  bool hashesInBackground() const { return m_worker.joinable(); }

 private:
  void start();
  void handOver(const uint8_t* data, size_t length);
  // Ends the thread: `drain` lets it hash what the ring holds first.
  void end(bool drain);
  void run();
  bool batchReady() const;

  PackageHasher m_hasher;  // the worker's while it runs
  const size_t m_ringSize;
  const size_t m_batch;
  std::unique_ptr<uint8_t[]> m_ring;
  // The deliverer's own: the offset the next bytes must start at, and
  // whether the bytes went out of order (or the hashing ended early).
  size_t m_next = 0;
  bool m_spoiled = false;
  bool m_inline = false;

  boost::mutex m_mutex;
  boost::condition_variable m_bytesReady;  // the worker waits for a batch
  boost::condition_variable m_roomFreed;   // the deliverer waits for room
  // Counted from the start of the package; the ring holds [m_hashed, m_written).
  size_t m_written = 0;
  size_t m_hashed = 0;
  bool m_closing = false;   // hash what is left, then end
  bool m_stopping = false;  // end now
  boost::thread m_worker;
};

}  // namespace zvk

#endif  // COMMON_BACKGROUNDPACKAGEHASHER_H_
