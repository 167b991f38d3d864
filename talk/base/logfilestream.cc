/*
 * Builds the log-file sink: a 65536-byte ring over a file opened for unbuffered binary writes,
 * deleted, giving null, when either step fails.
 */
#include <memory>

#include "talk/base/logging.h"
#include "talk/base/zvklogger.h"

namespace talk_base {

namespace {
const size_t kLogBufferLength = 65536;
}

StreamInterface* CreateLogFileStream(const char* file_name) {
  std::unique_ptr<ZVKLogger> stream(new ZVKLogger(kLogBufferLength));
  if (!stream->Open(file_name ? file_name : "", "wb") || !stream->SetUnbuffered()) return nullptr;
  return stream.release();
}

}  // namespace talk_base
