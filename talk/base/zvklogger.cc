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
  PostToWriter(MSG_DRAIN);
  thread_->Stop();
}

void ZVKLogger::PostToWriter(uint32_t id) { thread_->Post(this, id, new TypedMessageData<int>(0)); }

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
  // The first drop asks for a drain, in case the last one ended early (a file
  // write that took nothing); later drops have that request pending already.
  if (++unreported_drops_ == 1) PostToWriter(MSG_DRAIN);
  if (written) *written = 0;
  return SR_BLOCK;
}

bool ZVKLogger::Flush() {
  PostToWriter(MSG_DRAIN);
  return true;
}

void ZVKLogger::OnMessage(Message* msg) {
  if (msg->id == MSG_DRAIN) Drain();
  delete msg->data;
}

void ZVKLogger::Drain() {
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
