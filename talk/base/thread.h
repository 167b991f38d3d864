#ifndef TALK_BASE_THREAD_H_
#define TALK_BASE_THREAD_H_

#include <pthread.h>

#include <string>

#include "talk/base/messagequeue.h"

namespace talk_base {

enum ThreadPriority { PRIORITY_NORMAL = 0 };

// A message queue with its own OS thread. The default body processes
// messages until the queue is told to quit.
class Thread : public MessageQueue {
 public:
  explicit Thread(SocketServer* server = nullptr);
  // Stops (quits and joins) the thread first; never destroy a thread on itself.
  ~Thread() override;

  // The Thread object of the calling OS thread, or null.
  static Thread* Current();

  const std::string& name() const { return name_; }
  // Only before Start. The name is `name`, followed by " 0x" and `object`'s
  // address when `object` is given.
  bool SetName(const std::string& name, const void* object);
  bool SetPriority(ThreadPriority priority);

  bool Start();
  virtual void Stop();
  // Waits for the OS thread to end. Does nothing when called on the thread itself.
  void Join();
  virtual void Run();

  // Gets and dispatches messages for `cms` milliseconds (true), or until the
  // queue quits (false).
  bool ProcessMessages(int cms);

  bool started() const { return started_; }
  bool owned() const { return owned_; }

 private:
  friend class ThreadManager;
  static void* EntryRoutine(void* thread);

  std::string name_;
  ThreadPriority priority_ = PRIORITY_NORMAL;
  bool started_ = false;
  pthread_t thread_ = pthread_t();
  bool owned_ = true;
};

// Keeps each OS thread's Thread object in a thread-specific slot, and wraps
// the thread that loads the module (it gets a Thread object that is not owned
// and can never be started). One static object for the life of the module.
class ThreadManager {
 public:
  ThreadManager();
  ~ThreadManager();

  static Thread* CurrentThread();
  static void SetCurrent(Thread* thread);
  // The wrapper made for the loading thread (null when it already had one).
  static Thread* MainThread();

 private:
  static pthread_key_t key_;
  static Thread* main_thread_;
};

}  // namespace talk_base

#endif  // TALK_BASE_THREAD_H_
