#ifndef SCRIPTINGCORE_PENDINGCALLS_H_
#define SCRIPTINGCORE_PENDINGCALLS_H_

// The main-thread calls one host handed to the browser and that have not run
// yet. At shutdown each of them runs once, at once; when the browser runs
// one later it finds nothing to do.
//
// The browser gets a ticket, not a pointer: a pointer-wide number looked up
// in a process-wide table of calls not yet run. A ticket whose call already ran
// is simply not found, so nothing freed is ever touched. A call whose list
// went away without a shutdown stays in the table and runs when the browser
// gets to it, so its data is not lost.

#include <stdint.h>

#include <set>

#include <boost/noncopyable.hpp>

namespace FB {

class PendingCalls : private boost::noncopyable {
 public:
  typedef void (*Function)(void*);

  PendingCalls() {}
  ~PendingCalls();

  // Records `func(data)`; the returned ticket goes to the browser with
  // trampoline() as the function.
  void* add(Function func, void* data);
  // Forgets a call the browser refused; false when the call is no longer
  // there to forget (a shutdown meanwhile ran it, and it freed its data).
  bool remove(void* ticket);
  // Runs every call of this list not run yet, once, now.
  void shutdown();
  size_t pendingCount() const;

  // What the browser runs on its main thread with a ticket.
  static void trampoline(void* ticket);

 private:
  // Tickets of this list not run yet; guarded by the table's lock.
  std::set<uintptr_t> m_pending;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_PENDINGCALLS_H_
