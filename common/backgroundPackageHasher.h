#ifndef COMMON_BACKGROUNDPACKAGEHASHER_H_
#define COMMON_BACKGROUNDPACKAGEHASHER_H_

// Hashes a download's bytes on a thread of its own while they arrive, so
// that the browser's main thread, which delivers them, hardly waits. Bytes
// that the download stores in one array (see FB::DownloadObserver) are read
// there; others are copied into a bounded ring, and the deliverer waits only
// when the ring is full. The worker takes the bytes in batches (a wake-up per
// delivery would cost more than the hash of a small one).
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
#include <boost/shared_array.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "common/packageVerifier.h"

namespace zvk {

class BackgroundPackageHasher {
 public:
  static const size_t kDefaultRingSize = size_t(2) << 20;
  // The name of its thread where the system keeps one (at most 15 bytes).
  static constexpr char kThreadName[] = "zvk-pkghash";

  explicit BackgroundPackageHasher(size_t ringSize = kDefaultRingSize);
  ~BackgroundPackageHasher();
  BackgroundPackageHasher(const BackgroundPackageHasher&) = delete;
  BackgroundPackageHasher& operator=(const BackgroundPackageHasher&) = delete;

  // The next bytes. When `data` lies in `storage`, where the bytes stay
  // unchanged while it is held, the worker reads them there; else they are
  // copied into the ring, with a wait while it has no room. The first bytes
  // decide: after stored ones, bytes that are not stored (beyond the length
  // a download announced) are hashed here, once the worker has caught up.
  void add(size_t offset, const uint8_t* data, size_t length,
           const boost::shared_array<uint8_t>& storage = boost::shared_array<uint8_t>());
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
  // Where the worker reads from; none before the first bytes.
  enum class Source { kNone, kStored, kRing, kThisThread };

  void start(const boost::shared_array<uint8_t>& storage);
  void addStored(size_t offset, const uint8_t* data, size_t length, bool stored,
                 const boost::shared_array<uint8_t>& storage);
  void handOver(const uint8_t* data, size_t length);
  // Ends the thread: `drain` lets it hash what the ring holds first.
  void end(bool drain);
  void run();
  bool batchReady() const;

  PackageHasher m_hasher;  // the worker's while it runs
  const size_t m_ringSize;
  const size_t m_batch;
  std::unique_ptr<uint8_t[]> m_ring;
  // The stored bytes the worker reads in place.
  boost::shared_array<uint8_t> m_stored;
  // The deliverer's own: the offset the next bytes must start at, whether
  // the bytes went out of order (or the hashing ended early), and where
  // the bytes are hashed from.
  size_t m_next = 0;
  bool m_spoiled = false;
  Source m_source = Source::kNone;

  boost::mutex m_mutex;
  boost::condition_variable m_bytesReady;  // the worker waits for a batch
  boost::condition_variable m_roomFreed;   // the deliverer waits for room
  // Counted from the start of the package; the ring (or m_stored) holds
  // [m_hashed, m_written) for the worker.
  size_t m_written = 0;
  size_t m_hashed = 0;
  bool m_closing = false;   // hash what is left, then end
  bool m_stopping = false;  // end now
  boost::thread m_worker;
};

}  // namespace zvk

#endif  // COMMON_BACKGROUNDPACKAGEHASHER_H_
