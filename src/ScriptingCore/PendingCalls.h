#ifndef SCRIPTINGCORE_PENDINGCALLS_H_
#define SCRIPTINGCORE_PENDINGCALLS_H_

// The main-thread calls one host handed to the browser and that have not run
// yet. At shutdown each of them runs once, at once; a browser that runs one
// later (or never) then finds nothing to do.
//
// The browser gets a ticket, not a pointer: the entry's sequence number,
// looked up in a process-wide table of live entries. So a trampoline that the
// browser runs after the entry ran, was cancelled, or after the whole list
// is gone touches no freed memory.

#include <stdint.h>

#include <map>

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread/mutex.hpp>

namespace FB {

class PendingCalls : public boost::enable_shared_from_this<PendingCalls>,
                     private boost::noncopyable {
 public:
  typedef void (*Function)(void*);

  PendingCalls() {}
  ~PendingCalls();

  // Records `func(data)`; the returned ticket goes to the browser with
  // trampoline() as the function.
  void* add(Function func, void* data);
  // Forgets a call the browser refused.
  void remove(void* ticket);
  // Runs every recorded call once, now, and forgets them.
  void shutdown();
  size_t pendingCount() const;

  // What the browser runs on its main thread with a ticket.
  static void trampoline(void* ticket);

 private:
  struct Entry {
    Function func;
    void* data;
  };

  // Takes the entry out; false when it is no longer recorded.
  bool take(uint64_t seq, Entry* entry);

  mutable boost::mutex m_mutex;
  std::map<uint64_t, Entry> m_pending;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_PENDINGCALLS_H_
