#include <memory>

#include "talk/base/filestream.h"
#include "talk/base/logging.h"

namespace talk_base {

// Until the buffered writer with its own thread exists, log lines go
// straight to an unbuffered file.
StreamInterface* CreateLogFileStream(const char* file_name) {
  std::unique_ptr<FileStream> stream(new FileStream);
  if (!stream->Open(file_name ? file_name : "", "wb") || !stream->SetUnbuffered()) return nullptr;
  return stream.release();
}

}  // namespace talk_base
