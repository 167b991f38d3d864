#ifndef TALK_BASE_SOCKETSERVER_H_
#define TALK_BASE_SOCKETSERVER_H_

namespace talk_base {

class MessageQueue;

// A wait without a time limit.
const int WAIT_FOREVER = -1;

// Where a message queue's thread sleeps while it has nothing to do.
//   Wait    blocks the queue's own thread until WakeUp, I/O, or the timeout;
//   WakeUp  may be called from any thread and ends a Wait in progress or the
//           next one to start.
class SocketServer {
 public:
  virtual ~SocketServer() = default;
  virtual void SetMessageQueue(MessageQueue* queue) {}
  // False only when waiting failed; the queue then stops getting messages.
  virtual bool Wait(int cms, bool process_io) = 0;
  virtual void WakeUp() = 0;
};

}  // namespace talk_base

#endif  // TALK_BASE_SOCKETSERVER_H_
