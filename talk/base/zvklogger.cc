#include "talk/base/zvklogger.h"

#include <string>

#include <boost/thread/lock_guard.hpp>

namespace talk_base {

typedef boost::lock_guard<boost::recursive_mutex> RingLock;

namespace {
std::string DropNotice(uint64_t dropped) {
  return "Log buffer was full: " + std::to_string(dropped) + " log lines dropped\n";
}
}  // namespace

ZVKLogger::ZVKLogger(size_t length)
    : FifoBuffer(length), thread_(new Thread), scratch_(new char[length]()) {
  thread_->SetPriority(PRIORITY_NORMAL);
  thread_->SetName("LoggerThread", this);
  thread_->Start();
}

ZVKLogger::~ZVKLogger() {
  DrainAndStop();
  thread_.reset();
}

void ZVKLogger::DrainAndStop() {
  // Queued before the quit, so the thread runs it before it ends.
  PostDirectly(MSG_DRAIN);
  thread_->Stop();
}

void ZVKLogger::PostDirectly(uint32_t id) { thread_->Post(this, id, new TypedMessageData<int>(0)); }

// One drain request at a time is enough: a drain empties everything held.
void ZVKLogger::PostToWriter(uint32_t id) {
  if (id == MSG_DRAIN) {
    if (drain_pending_) return;
    drain_pending_ = true;
  }
  PostDirectly(id);
}

uint64_t ZVKLogger::DroppedLines() const {
  RingLock lock(lock_);
  return total_drops_;
}

void ZVKLogger::AppendDropNoticeIfRoom(size_t then_bytes) {
  if (unreported_drops_ == 0) return;
  const std::string notice = DropNotice(unreported_drops_);
  if (notice.size() + then_bytes > FreeSpace()) return;
  FifoBuffer::Write(notice.data(), notice.size(), nullptr, nullptr);
  unreported_drops_ = 0;
}

StreamResult ZVKLogger::Write(const void* data, size_t data_len, size_t* written, int* error) {
  RingLock lock(lock_);
  AppendDropNoticeIfRoom(data_len);
  if (unreported_drops_ == 0 && data_len <= FreeSpace())
    return FifoBuffer::Write(data, data_len, written, error);
  ++total_drops_;
  ++unreported_drops_;
  // Also when the ring is not full: the last drain may have ended early, on
  // a file write that took nothing.
  PostToWriter(MSG_DRAIN);
  if (written) *written = 0;
  return SR_BLOCK;
}

bool ZVKLogger::Flush() {
  PostDirectly(MSG_DRAIN);
  return true;
}

void ZVKLogger::OnMessage(Message* msg) {
  if (msg->id == MSG_DRAIN) Drain();
  delete msg->data;
}

void ZVKLogger::Drain() {
  {
    // From here on, text that arrives asks for a drain of its own.
    RingLock lock(lock_);
    drain_pending_ = false;
  }
  for (;;) {
    size_t held = GetBuffered();
    if (held == 0) return;
    size_t consumed = 0;
    Read(scratch_.get(), held, &consumed, nullptr);
    if (consumed == 0) return;
    RingLock lock(lock_);
    AppendDropNoticeIfRoom(0);
  }
}

}  // namespace talk_base
