/*
 * Queues posted messages for a socket server's thread and keeps a process-wide list of queues, so
 * that a dying handler's messages can be purged from all of them. A queue joins the list on its
 * first Post and leaves it on destruction; the list's manager is created with the first queue and
 * deleted with the last. Message data belongs to the queue until it is dispatched or handed back
 * by Clear.
 */
#include "talk/base/messagequeue.h"

#include <algorithm>

#include <boost/thread/lock_guard.hpp>

#include "talk/base/physicalsocketserver.h"
#include "talk/base/timeutils.h"

namespace talk_base {
namespace {

typedef boost::lock_guard<boost::recursive_mutex> Lock;

// Never destroyed: queues may be torn down while static objects go.
boost::recursive_mutex& ManagerLock() {
  static boost::recursive_mutex* lock = new boost::recursive_mutex;
  return *lock;
}

MessageQueueManager* g_manager = nullptr;  // guarded by ManagerLock()

void DestroyData(MessageList& messages) {
  for (Message& msg : messages) delete msg.data;
  messages.clear();
}

}  // namespace

void MessageQueueManager::Add(MessageQueue* queue) {
  Lock lock(ManagerLock());
  if (queue->active_) return;
  if (!g_manager) g_manager = new MessageQueueManager;
  g_manager->queues_.push_back(queue);
  queue->active_ = true;
}

void MessageQueueManager::Remove(MessageQueue* queue) {
  MessageQueueManager* emptied = nullptr;
  {
    Lock lock(ManagerLock());
    if (!g_manager) return;
    std::vector<MessageQueue*>& queues = g_manager->queues_;
    auto found = std::find(queues.begin(), queues.end(), queue);
    if (found != queues.end()) queues.erase(found);
    // Swapping nulls the global under the lock; the manager itself is deleted after the lock is
    // released.
    if (queues.empty()) std::swap(emptied, g_manager);
  }
  delete emptied;
}

void MessageQueueManager::Clear(MessageHandler* handler) {
  Lock lock(ManagerLock());
  // No manager means no active queue, so nothing to purge.
  if (!g_manager) return;
  for (MessageQueue* queue : g_manager->queues_) queue->Clear(handler);
}

bool MessageQueueManager::HasInstance() {
  Lock lock(ManagerLock());
  return g_manager != nullptr;
}

// Without a given server the queue owns a physical one.
MessageQueue::MessageQueue(SocketServer* server) : server_(server) {
  if (!server_) {
    default_server_.reset(new PhysicalSocketServer);
    server_ = default_server_.get();
  }
  server_->SetMessageQueue(this);
}

MessageQueue::~MessageQueue() {
  if (active_) {
    MessageQueueManager::Remove(this);
    ClearAll();
  }
  server_->SetMessageQueue(nullptr);
}

void MessageQueue::Quit() {
  stopping_ = true;
  server_->WakeUp();
}

bool MessageQueue::IsQuitting() { return stopping_; }

bool MessageQueue::Get(Message* msg, int cms, bool process_io) {
  const uint32_t start = TimeMs();
  int32_t elapsed = 0;
  for (;;) {
    {
      Lock lock(lock_);
      if (!posted_.empty()) {
        *msg = posted_.front();
        posted_.pop_front();
        return true;
      }
    }
    if (stopping_) return false;

    // Waits only what is left of the timeout: with cms 100 and 30 ms gone, the next wait is 70.
    const int wait = cms == WAIT_FOREVER ? WAIT_FOREVER : std::max(0, cms - elapsed);
    if (!server_->Wait(wait, process_io)) return false;

    elapsed = TimeDiff(TimeMs(), start);
    if (cms != WAIT_FOREVER && elapsed >= cms) return false;
  }
}

void MessageQueue::Post(MessageHandler* handler, uint32_t id, MessageData* data) {
  // A quitting queue takes ownership of the data and deletes it instead of queuing it.
  if (stopping_) {
    delete data;
    return;
  }
  // Registered before the queue lock is taken, never under it (see the header).
  if (!active_) MessageQueueManager::Add(this);
  Message msg;
  msg.handler = handler;
  msg.id = id;
  msg.data = data;
  {
    Lock lock(lock_);
    posted_.push_back(msg);
  }
  server_->WakeUp();
}

void MessageQueue::Clear(MessageHandler* handler, uint32_t id, MessageList* removed) {
  MessageList taken;
  {
    Lock lock(lock_);
    for (auto it = posted_.begin(); it != posted_.end();) {
      // Taken before splicing, because splice moves the node into taken, after which it would lead
      // through the other list.
      auto next = std::next(it);
      if (it->Match(handler, id)) taken.splice(taken.end(), posted_, it);
      it = next;
    }
  }
  // Data destructors run without the queue lock: they may destroy handlers,
  // which purge other queues.
  if (removed)
    removed->splice(removed->end(), taken);
  else
    DestroyData(taken);
}

void MessageQueue::Dispatch(Message* msg) { msg->handler->OnMessage(msg); }

}  // namespace talk_base
