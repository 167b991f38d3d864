/*
 * WriteAll calls Write on the untaken tail until all data_len bytes are taken or a result other
 * than SR_SUCCESS comes back, and returns that result; zero bytes never call Write.
 */
#include "talk/base/stream.h"

namespace talk_base {

StreamResult StreamInterface::WriteAll(const void* data, size_t data_len, size_t* written,
                                       int* error) {
  StreamResult result = SR_SUCCESS;
  size_t total = 0;
  while (total < data_len) {
    size_t current = 0;
    result = Write(static_cast<const char*>(data) + total, data_len - total, &current, error);
    if (result != SR_SUCCESS) break;
    total += current;
  }
  if (written) *written = total;
  return result;
}

}  // namespace talk_base
