#ifndef TESTS_TALK_BASE_LOG_TEST_SUPPORT_H_
#define TESTS_TALK_BASE_LOG_TEST_SUPPORT_H_

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "talk/base/stream.h"

namespace talk_base {
namespace testing {

// What a MemoryStream saw; shared with the test because the log core owns
// (and deletes) the stream itself.
struct MemoryStreamRecord {
  std::mutex mutex;
  std::vector<std::string> writes;
  int flushes = 0;
  bool destroyed = false;
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }
};

// An in-memory sink that takes at most `capacity` bytes in all, then blocks.
class MemoryStream : public StreamInterface {
 public:
  explicit MemoryStream(std::shared_ptr<MemoryStreamRecord> record,
                        size_t capacity = static_cast<size_t>(-1))
      : record_(std::move(record)), capacity_(capacity) {}
  ~MemoryStream() override { record_->destroyed = true; }

  StreamResult Read(void*, size_t, size_t*, int*) override { return SR_BLOCK; }
  StreamResult Write(const void* data, size_t len, size_t* written, int*) override {
    if (taken_ >= capacity_) return SR_BLOCK;
    size_t n = std::min(len, capacity_ - taken_);
    taken_ += n;
    std::lock_guard<std::mutex> lock(record_->mutex);
    record_->writes.emplace_back(static_cast<const char*>(data), n);
    if (written) *written = n;
    return SR_SUCCESS;
  }
  bool Flush() override {
    std::lock_guard<std::mutex> lock(record_->mutex);
    ++record_->flushes;
    return true;
  }

 private:
  std::shared_ptr<MemoryStreamRecord> record_;
  size_t capacity_;
  size_t taken_ = 0;
};

}  // namespace testing
}  // namespace talk_base

#endif  // TESTS_TALK_BASE_LOG_TEST_SUPPORT_H_
