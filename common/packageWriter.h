#ifndef COMMON_PACKAGEWRITER_H_
#define COMMON_PACKAGEWRITER_H_

// Writes a download's bytes to its file, and hashes them, on a thread of its
// own, so that the browser's main thread, which delivers them, only copies
// each delivery into a bounded ring: a write into the system's file cache
// and a hash both cost far more than the copy, and a main thread that spends
// them on every delivery of a large package holds up the whole browser.
// The deliverer waits only when the ring is full. The worker takes the
// bytes in batches (a wake-up per delivery would cost more than a small
// delivery's write).
//
// Bytes are written where their offset says; they count for the hash only
// in order, as for PackageHasher (bytes out of order leave no hash, and the
// finished file is hashed instead). The thread starts with the first bytes,
// so a download that never delivers starts none; if it cannot start, the
// deliverer writes and hashes the bytes itself. It ends in finish(), stop()
// or the destructor, each of which joins it. A write that fails ends the
// writing: later bytes are refused and error() says why.
// add(), finish(), stop() and error() belong to one thread, the deliverer's.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <boost/optional.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "common/packageVerifier.h"

namespace zvk {

class PackageWriter {
 public:
  static const size_t kDefaultRingSize = size_t(4) << 20;
  // The name of its thread where the system keeps one (at most 15 bytes).
  static constexpr char kThreadName[] = "zvk-pkgwrite";

  // Writes to `fd`, which stays the caller's and must outlive the writer;
  // hashes the bytes too when `hashes`.
  PackageWriter(int fd, bool hashes, size_t ringSize = kDefaultRingSize);
  ~PackageWriter();
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  // Hands over bytes to be written at `offset`, copying them into the ring,
  // with a wait while it has no room. False once a write has failed or the
  // writing has ended.
  bool add(uint64_t offset, const uint8_t* data, size_t length);
  // Waits for every byte handed over to be written and ends the thread.
  // False when a write failed.
  bool finish();
  // After finish(): the hash of the bytes when they came exactly `size`
  // bytes, all in order; none otherwise, when not hashing, and from any
  // later call.
  boost::optional<PackageHash> hash(size_t size);
  // Ends the thread without writing the rest of the ring: for a download
  // that failed. Later bytes are refused.
  void stop();
  // How many bytes add() takes now without a wait: the ring's free room;
  // as many as there are when bytes are not handed to a thread (none yet,
  // writing on the deliverer's thread, or the writing ended). Lets the
  // browser hold bytes back instead of the deliverer waiting for room.
  size_t room();
  // Why a write failed; empty while none has.
  const std::string& error() const { return m_error; }

  // Whether a thread writes (false before the first bytes, after the end,
  // and when the thread could not start).
  bool writesInBackground() const { return m_worker.joinable(); }

 private:
  // Bytes that lie in one piece in the ring and go to one place in the file.
  struct Piece {
    uint64_t offset;
    size_t length;
  };

  void start();
  void handOver(uint64_t offset, const uint8_t* data, size_t length);
  // Writes and hashes one piece; why the write failed, or empty.
  std::string store(uint64_t offset, const uint8_t* data, size_t length);
  // Ends the thread: `drain` lets it write what the ring holds first.
  void end(bool drain);
  void run();
  bool batchReady() const;

  const int m_fd;
  std::unique_ptr<PackageHasher> m_hasher;  // the worker's while it runs
  uint64_t m_hashNext = 0;                  // where in-order bytes go on
  const size_t m_ringSize;
  const size_t m_batch;
  std::unique_ptr<uint8_t[]> m_ring;
  // The deliverer's own: whether the thread was tried, whether bytes are
  // still taken, and why a write failed.
  bool m_started = false;
  bool m_ended = false;
  std::string m_error;

  boost::mutex m_mutex;
  boost::condition_variable m_bytesReady;  // the worker waits for a batch
  boost::condition_variable m_roomFreed;   // the deliverer waits for room
  // Counted over the life of the writer; the ring holds [m_written, m_queued)
  // for the worker, in the pieces of m_pieces.
  std::deque<Piece> m_pieces;
  size_t m_queued = 0;
  size_t m_written = 0;
  std::string m_failure;    // why a write failed: the worker has ended
  bool m_closing = false;   // write what is left, then end
  bool m_stopping = false;  // end now
  boost::thread m_worker;
};

}  // namespace zvk

#endif  // COMMON_PACKAGEWRITER_H_
