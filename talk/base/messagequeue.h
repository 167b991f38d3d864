#ifndef TALK_BASE_MESSAGEQUEUE_H_
#define TALK_BASE_MESSAGEQUEUE_H_

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <boost/thread/recursive_mutex.hpp>

#include "talk/base/messagehandler.h"
#include "talk/base/socketserver.h"

namespace talk_base {

class MessageQueue;

class MessageData {
 public:
  MessageData() = default;
  virtual ~MessageData() = default;
  MessageData(const MessageData&) = delete;
  MessageData& operator=(const MessageData&) = delete;
};

template <class T>
class TypedMessageData : public MessageData {
 public:
  explicit TypedMessageData(const T& data) : data_(data) {}
  const T& data() const { return data_; }
  T& data() { return data_; }

 private:
  T data_;
};

// Matches every message id in a filter.
const uint32_t ID_ANY = 0xFFFFFFFFu;

// The unit of the queues, copied by value. The data belongs to the message
// until it is dispatched, then to the handler that receives it.
struct Message {
  MessageHandler* handler = nullptr;
  uint32_t id = 0;
  MessageData* data = nullptr;

  // A null handler filter and ID_ANY match everything.
  bool Match(MessageHandler* handler_filter, uint32_t id_filter) const {
    return (!handler_filter || handler_filter == handler) &&
           (id_filter == ID_ANY || id_filter == id);
  }
};

typedef std::list<Message> MessageList;

// The process's active queues, so that a handler being destroyed can purge its
// messages from all of them. Created on first use; deletes itself when its last
// queue goes. One process-lifetime lock guards both the instance and its array.
class MessageQueueManager {
 public:
  static void Add(MessageQueue* queue);
  static void Remove(MessageQueue* queue);
  static void Clear(MessageHandler* handler);
  // Whether an instance exists right now.
  static bool HasInstance();

 private:
  MessageQueueManager() = default;
  std::vector<MessageQueue*> queues_;
};

// A first-in first-out queue of messages. Any thread may Post, Quit or Clear;
// only the queue's own thread calls Get and Dispatch.
//
// Lock order: a queue's lock is never held while the manager's lock is taken.
// Post registers the queue with the manager before it takes the queue lock, and
// the manager's handler purge takes each queue's lock under the manager's lock.
class MessageQueue {
 public:
  // Without a socket server the queue makes its own PhysicalSocketServer.
  explicit MessageQueue(SocketServer* server = nullptr);
  virtual ~MessageQueue();

  virtual void Quit();
  virtual bool IsQuitting();
  // The next message, or false on time-out, when quitting with nothing left,
  // or when the socket server fails.
  virtual bool Get(Message* msg, int cms = WAIT_FOREVER, bool process_io = true);
  // Ignored (and the data destroyed) once the queue is quitting.
  virtual void Post(MessageHandler* handler, uint32_t id = 0, MessageData* data = nullptr);
  // Removes the matching messages: into `removed` in order when given, else
  // destroying their data.
  virtual void Clear(MessageHandler* handler, uint32_t id = ID_ANY, MessageList* removed = nullptr);
  virtual void Dispatch(Message* msg);

  SocketServer* socketserver() { return server_; }
  bool active() const { return active_; }

 protected:
  // Destroys the data of every queued message.
  void ClearAll() { Clear(nullptr); }

 private:
  friend class MessageQueueManager;

  SocketServer* server_;
  std::unique_ptr<SocketServer> default_server_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> active_{false};  // written under the manager's lock
  MessageList posted_;
  boost::recursive_mutex lock_;
};

}  // namespace talk_base

#endif  // TALK_BASE_MESSAGEQUEUE_H_
