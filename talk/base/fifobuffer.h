#ifndef TALK_BASE_FIFOBUFFER_H_
#define TALK_BASE_FIFOBUFFER_H_

#include <cstdint>
#include <memory>

#include <boost/thread/recursive_mutex.hpp>

#include "talk/base/filestream.h"

namespace talk_base {

// A ring buffer of fixed length in front of a file. Write stores bytes in the
// ring (as many as fit); Read takes the oldest held bytes and, when a file is
// open, writes them to it: only what the file took counts as consumed. The
// buffer is allocated once, at creation; full and empty are told apart by the
// data length.
class FifoBuffer : public FileStream {
 public:
  explicit FifoBuffer(size_t length);
  ~FifoBuffer() override;

  // SR_BLOCK when nothing is held.
  StreamResult Read(void* buffer, size_t buffer_len, size_t* read, int* error) override;
  // SR_BLOCK when the ring is full; otherwise stores as much as fits.
  StreamResult Write(const void* data, size_t data_len, size_t* written, int* error) override;

  size_t GetBuffered() const;
  size_t Capacity() const { return buffer_length_; }

 protected:
  // Message ids for the writer's thread.
  enum { MSG_DRAIN = 2, MSG_SPACE_FREED = 4 };

  // Tells the writer's thread about the ring, while the ring lock is held.
  // A bare buffer has no thread.
  virtual void PostToWriter(uint32_t id) {}
  size_t FreeSpace() const { return buffer_length_ - data_length_; }

  mutable boost::recursive_mutex lock_;  // guards every field of the ring

 private:
  size_t CopyOut(char* destination, size_t length) const;

  std::unique_ptr<char[]> buffer_;
  const size_t buffer_length_;
  size_t data_length_ = 0;
  size_t read_position_ = 0;
};

}  // namespace talk_base

#endif  // TALK_BASE_FIFOBUFFER_H_
