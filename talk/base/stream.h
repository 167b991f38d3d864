#ifndef TALK_BASE_STREAM_H_
#define TALK_BASE_STREAM_H_

#include <cstddef>

#include "talk/base/messagehandler.h"

namespace talk_base {

enum StreamResult { SR_ERROR = 0, SR_SUCCESS = 1, SR_BLOCK = 2, SR_EOS = 3 };

// A byte stream. Every stream of the runtime is also a message handler, so a
// stream may post work to a thread on its own behalf.
class StreamInterface : public MessageHandler {
 public:
  ~StreamInterface() override = default;

  void OnMessage(Message* msg) override {}

  virtual StreamResult Read(void* buffer, size_t buffer_len, size_t* read, int* error) = 0;
  virtual StreamResult Write(const void* data, size_t data_len, size_t* written, int* error) = 0;
  virtual bool Flush() { return false; }

  // Writes until everything is taken or a Write reports anything but success.
  StreamResult WriteAll(const void* data, size_t data_len, size_t* written, int* error);

 protected:
  StreamInterface() = default;
};

}  // namespace talk_base

#endif  // TALK_BASE_STREAM_H_
