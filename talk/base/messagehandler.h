#ifndef TALK_BASE_MESSAGEHANDLER_H_
#define TALK_BASE_MESSAGEHANDLER_H_

namespace talk_base {

struct Message;

// Receives the messages posted to a queue on its behalf. Destroying a handler
// removes its pending messages from every queue, so it is never called after.
class MessageHandler {
 public:
  virtual ~MessageHandler();
  virtual void OnMessage(Message* msg) = 0;

 protected:
  MessageHandler() = default;
  MessageHandler(const MessageHandler&) = delete;
  MessageHandler& operator=(const MessageHandler&) = delete;
};

}  // namespace talk_base

#endif  // TALK_BASE_MESSAGEHANDLER_H_
