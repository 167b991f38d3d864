/*
 * Implements the ring: Write copies bytes into the free region, wrapping past the end, and Read
 * copies the oldest bytes out, passes them to the open file and advances only by what the file
 * took. Both run under the ring lock and tell the writer's thread through PostToWriter while still
 * holding it.
 */
#include "talk/base/fifobuffer.h"

#include <algorithm>
#include <cstring>

#include <boost/thread/lock_guard.hpp>

namespace talk_base {

typedef boost::lock_guard<boost::recursive_mutex> RingLock;

FifoBuffer::FifoBuffer(size_t length) : buffer_(new char[length]), buffer_length_(length) {}

FifoBuffer::~FifoBuffer() = default;

size_t FifoBuffer::GetBuffered() const {
  RingLock lock(lock_);
  return data_length_;
}

size_t FifoBuffer::CopyOut(char* destination, size_t length) const {
  // Callers hold the ring lock. Example: length 8, read_position_ 6, 4 bytes held: first is 2
  // (bytes 6 and 7), then 2 more from the start (bytes 0 and 1).
  const size_t count = std::min(length, data_length_);
  const size_t first = std::min(count, buffer_length_ - read_position_);
  memcpy(destination, &buffer_[read_position_], first);
  memcpy(destination + first, &buffer_[0], count - first);
  return count;
}

// The file write happens under the ring lock, so writers wait while the disk
// takes the text; only one thread reads.
StreamResult FifoBuffer::Read(void* buffer, size_t buffer_len, size_t* read, int* error) {
  RingLock lock(lock_);
  if (data_length_ == 0) return SR_BLOCK;
  const bool was_full = data_length_ == buffer_length_;
  const size_t copied = CopyOut(static_cast<char*>(buffer), buffer_len);
  // Bytes the file did not take stay held and are copied out again next time.
  const size_t consumed = file_ ? fwrite(buffer, 1, copied, file_) : copied;
  read_position_ = (read_position_ + consumed) % buffer_length_;
  data_length_ -= consumed;
  if (read) *read = consumed;
  // A writer that got SR_BLOCK on the full ring learns that room exists.
  if (was_full && consumed > 0) PostToWriter(MSG_SPACE_FREED);
  return SR_SUCCESS;
}

StreamResult FifoBuffer::Write(const void* data, size_t data_len, size_t* written, int* error) {
  RingLock lock(lock_);
  if (data_length_ == buffer_length_) {
    PostToWriter(MSG_DRAIN);
    return SR_BLOCK;
  }
  const bool was_empty = data_length_ == 0;
  const size_t count = std::min(FreeSpace(), data_len);
  const size_t write_position = (read_position_ + data_length_) % buffer_length_;
  const size_t first = std::min(count, buffer_length_ - write_position);
  memcpy(&buffer_[write_position], data, first);
  memcpy(&buffer_[0], static_cast<const char*>(data) + first, count - first);
  data_length_ += count;
  if (written) *written = count;
  if (was_empty && count > 0) PostToWriter(MSG_DRAIN);
  return SR_SUCCESS;
}

}  // namespace talk_base
