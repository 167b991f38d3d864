/*
 * Wraps fopen, fread, fwrite and fflush on the owned file; every operation on a closed stream
 * fails rather than touching a null FILE.
 */
#include "talk/base/filestream.h"

#include <cerrno>

namespace talk_base {

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const std::string& filename, const char* mode, int* error) {
  Close();
  file_ = fopen(filename.c_str(), mode);
  if (!file_ && error) *error = errno;
  return file_ != nullptr;
}

bool FileStream::SetUnbuffered() { return file_ && setvbuf(file_, nullptr, _IONBF, 0) == 0; }

void FileStream::Close() {
  if (file_) fclose(file_);
  file_ = nullptr;
}

StreamResult FileStream::Read(void* buffer, size_t buffer_len, size_t* read, int* error) {
  if (!file_) return SR_ERROR;
  size_t result = fread(buffer, 1, buffer_len, file_);
  if (read) *read = result;
  if (result > 0) return SR_SUCCESS;
  // Zero bytes with the end-of-file flag set means end of stream; any other zero read is an error
  // carrying errno.
  if (feof(file_)) return SR_EOS;
  if (error) *error = errno;
  return SR_ERROR;
}

StreamResult FileStream::Write(const void* data, size_t data_len, size_t* written, int* error) {
  if (!file_) return SR_ERROR;
  size_t result = fwrite(data, 1, data_len, file_);
  if (written) *written = result;
  // An empty write succeeds even though fwrite returns zero.
  if (result > 0 || data_len == 0) return SR_SUCCESS;
  if (error) *error = errno;
  return SR_ERROR;
}

bool FileStream::Flush() { return file_ && fflush(file_) == 0; }

}  // namespace talk_base
