#include "ScriptingCore/PendingCalls.h"

#include <map>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "ScriptingCore/TicketNumbers.h"

namespace FB {
namespace {

struct Call {
  PendingCalls::Function func;
  void* data;
  std::set<uintptr_t>* owner;  // the list's ticket set; NULL once the list is gone
};

// Every call not run yet, of every list, by ticket, and the table's lock.
// Both live to process exit so a late trampoline always finds them, and so
// does a worker that drops the last reference to a host while the process
// ends.
boost::mutex& tableMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}
TicketNumbers g_tickets;
std::map<uintptr_t, Call>& calls() {
  static std::map<uintptr_t, Call>* table = new std::map<uintptr_t, Call>;
  return *table;
}

bool inTable(uintptr_t seq) { return calls().count(seq) != 0; }

uintptr_t seqOf(void* ticket) { return reinterpret_cast<uintptr_t>(ticket); }

// Takes the call out of the table; false when it already ran or was removed.
bool take(uintptr_t seq, Call* call) {
  boost::mutex::scoped_lock lock(tableMutex());
  std::map<uintptr_t, Call>::iterator it = calls().find(seq);
  if (it == calls().end()) return false;
  *call = it->second;
  if (call->owner) call->owner->erase(seq);
  calls().erase(it);
  return true;
}

}  // namespace

PendingCalls::~PendingCalls() {
  boost::mutex::scoped_lock lock(tableMutex());
  for (uintptr_t seq : m_pending) calls()[seq].owner = NULL;
}

void* PendingCalls::add(Function func, void* data) {
  boost::mutex::scoped_lock lock(tableMutex());
  uintptr_t seq = g_tickets.next(&inTable);
  Call call = {func, data, &m_pending};
  calls()[seq] = call;
  m_pending.insert(seq);
  return reinterpret_cast<void*>(seq);
}

bool PendingCalls::remove(void* ticket) {
  Call unused;
  return take(seqOf(ticket), &unused);
}

void PendingCalls::trampoline(void* ticket) {
  Call call;
  if (take(seqOf(ticket), &call)) call.func(call.data);
}

void PendingCalls::shutdown() {
  std::vector<uintptr_t> seqs;
  {
    boost::mutex::scoped_lock lock(tableMutex());
    seqs.assign(m_pending.begin(), m_pending.end());
  }
  for (uintptr_t seq : seqs) {
    Call call;
    if (take(seq, &call)) call.func(call.data);
  }
}

size_t PendingCalls::pendingCount() const {
  boost::mutex::scoped_lock lock(tableMutex());
  return m_pending.size();
}

}  // namespace FB
