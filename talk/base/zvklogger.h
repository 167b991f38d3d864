#ifndef TALK_BASE_ZVKLOGGER_H_
#define TALK_BASE_ZVKLOGGER_H_

#include <cstdint>
#include <memory>

#include "talk/base/fifobuffer.h"
#include "talk/base/thread.h"

namespace talk_base {

// The log file's writer. Log statements on any thread only copy their line
// into the ring; the writer's own thread, "LoggerThread", moves the held text
// to the file.
//
// A line goes into the ring whole or not at all: when it does not fit, it is
// dropped and counted, and once there is room again one line saying how many
// were dropped goes into the ring before anything else. Writing never blocks
// on the logger thread.
class ZVKLogger : public FifoBuffer {
 public:
  explicit ZVKLogger(size_t length);
  // Drains what is held to the file and stops the thread before the ring, the
  // scratch buffer and the file go.
  ~ZVKLogger() override;

  StreamResult Write(const void* data, size_t data_len, size_t* written, int* error) override;
  // Asks the logger thread to drain; takes no lock, so a signal handler may call it.
  bool Flush() override;
  void OnMessage(Message* msg) override;

  // Writes everything held to the file and stops the logger thread, so no
  // thread of ours runs afterwards. Lines written later stay in the ring.
  void DrainAndStop();

  // Lines dropped because the ring had no room for them, since creation.
  uint64_t DroppedLines() const;
  Thread* thread() { return thread_.get(); }

 protected:
  void PostToWriter(uint32_t id) override;

 private:
  // Takes no ring lock, for the flush of a signal handler.
  void PostDirectly(uint32_t id);
  void Drain();
  // Puts the dropped-lines notice into the ring when it fits together with
  // `then_bytes` more. Under the ring lock.
  void AppendDropNoticeIfRoom(size_t then_bytes);

  std::unique_ptr<Thread> thread_;
  std::unique_ptr<char[]> scratch_;
  uint64_t unreported_drops_ = 0;  // under the ring lock
  uint64_t total_drops_ = 0;       // under the ring lock
  bool drain_pending_ = false;     // under the ring lock
};

}  // namespace talk_base

#endif  // TALK_BASE_ZVKLOGGER_H_
