/*
 * Gives each OS thread its Thread object through one pthread key. A static ThreadManager creates
 * the key when the module loads and wraps the loading thread in an unowned Thread. Start runs
 * EntryRoutine on a new pthread, which stores the object in the key and runs the message loop
 * until the queue quits. Stop quits and then joins, and the destructor stops before clearing
 * queued messages.
 */
#include "talk/base/thread.h"

#include <cstdio>

#include "talk/base/logging.h"
#include "talk/base/timeutils.h"

namespace talk_base {

pthread_key_t ThreadManager::key_;
Thread* ThreadManager::main_thread_ = nullptr;

namespace {
// Constructed while the module loads, destroyed when it unloads.
ThreadManager g_thread_manager;

// " 0x" and the address, at most 15 characters, as thread names show them.
std::string AddressSuffix(const void* object) {
  // Sixteen bytes, so snprintf cuts the suffix to 15 characters plus the terminator.
  char suffix[16];
  snprintf(suffix, sizeof(suffix), " 0x%p", object);
  return suffix;
}
}  // namespace

ThreadManager::ThreadManager() {
  pthread_key_create(&key_, nullptr);
  // A thread that already has an object keeps it, and MainThread then stays null.
  if (CurrentThread()) return;
  Thread* wrapper = new Thread;
  wrapper->thread_ = pthread_self();
  // Not owned, so Start refuses it and Join returns at once; started_ makes SetName and
  // SetPriority refuse as well.
  wrapper->owned_ = false;
  wrapper->started_ = true;
  SetCurrent(wrapper);
  main_thread_ = wrapper;
}

ThreadManager::~ThreadManager() {
  Thread* current = CurrentThread();
  // Only the unowned wrapper is deleted here; owned Thread objects are left alone.
  if (current && !current->owned_) {
    SetCurrent(nullptr);
    current->started_ = false;
    if (current == main_thread_) main_thread_ = nullptr;
    delete current;
  }
  pthread_key_delete(key_);
}

Thread* ThreadManager::CurrentThread() { return static_cast<Thread*>(pthread_getspecific(key_)); }

void ThreadManager::SetCurrent(Thread* thread) { pthread_setspecific(key_, thread); }

Thread* ThreadManager::MainThread() { return main_thread_; }

Thread::Thread(SocketServer* server) : MessageQueue(server) { SetName("Thread", this); }

Thread::~Thread() {
  Stop();
  if (active()) ClearAll();
}

Thread* Thread::Current() { return ThreadManager::CurrentThread(); }

bool Thread::SetName(const std::string& name, const void* object) {
  if (started_) return false;
  name_ = object ? name + AddressSuffix(object) : name;
  return true;
}

bool Thread::SetPriority(ThreadPriority priority) {
  if (started_) return false;
  priority_ = priority;
  return true;
}

bool Thread::Start() {
  if (!owned_ || started_) return false;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);  // PRIORITY_NORMAL keeps the defaults
  const int error = pthread_create(&thread_, &attributes, &Thread::EntryRoutine, this);
  pthread_attr_destroy(&attributes);
  if (error) {
    LOG(LS_ERROR) << "Unable to create pthread, error " << error;
    return false;
  }
  started_ = true;
  return true;
}

void* Thread::EntryRoutine(void* thread) {
  Thread* self = static_cast<Thread*>(thread);
  // Set before Run, so Current() on the new thread returns this object.
  ThreadManager::SetCurrent(self);
  self->Run();
  return nullptr;
}

void Thread::Stop() {
  Quit();
  Join();
}

void Thread::Join() {
  if (!started_ || !owned_) return;
  if (pthread_equal(thread_, pthread_self())) return;  // would wait for itself forever
  pthread_join(thread_, nullptr);
  // Cleared so that a later Stop or Join, including the destructor's, returns at once.
  started_ = false;
}

void Thread::Run() { ProcessMessages(WAIT_FOREVER); }

bool Thread::ProcessMessages(int cms) {
  const uint32_t end = TimeAfter(cms);
  int remaining = cms;
  for (;;) {
    Message msg;
    // Get also fails on time-out, so the result is false only when the queue is quitting.
    if (!Get(&msg, remaining)) return !IsQuitting();
    Dispatch(&msg);
    if (cms != WAIT_FOREVER) {
      // Example: with cms 50 and a 60 ms dispatch, remaining is -10 and the call returns true; a
      // remaining of 0 tries Get once more.
      remaining = TimeUntil(end);
      if (remaining < 0) return true;
    }
  }
}

}  // namespace talk_base
