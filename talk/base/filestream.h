#ifndef TALK_BASE_FILESTREAM_H_
#define TALK_BASE_FILESTREAM_H_

#include <cstdio>
#include <string>

#include "talk/base/stream.h"

namespace talk_base {

// A stream over a C stdio file, which it owns.
class FileStream : public StreamInterface {
 public:
  FileStream() = default;
  ~FileStream() override;

  // Closes any open file first. On failure stores errno in *error when given.
  virtual bool Open(const std::string& filename, const char* mode, int* error = nullptr);
  // True when a file is open and switching it to unbuffered writes worked.
  virtual bool SetUnbuffered();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  StreamResult Read(void* buffer, size_t buffer_len, size_t* read, int* error) override;
  StreamResult Write(const void* data, size_t data_len, size_t* written, int* error) override;
  bool Flush() override;

 protected:
  FILE* file_ = nullptr;
};

}  // namespace talk_base

#endif  // TALK_BASE_FILESTREAM_H_
