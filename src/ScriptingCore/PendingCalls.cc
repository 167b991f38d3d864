#include "ScriptingCore/PendingCalls.h"

#include <map>
#include <vector>

#include <boost/thread/mutex.hpp>

namespace FB {
namespace {

struct Call {
  PendingCalls::Function func;
  void* data;
  std::set<uint64_t>* owner;  // the list's ticket set; NULL once the list is gone
};

// Every call not run yet, of every list, by ticket. Lives to process exit so
// a late trampoline always finds it.
boost::mutex g_mutex;
uint64_t g_nextSeq = 1;
std::map<uint64_t, Call>& calls() {
  static std::map<uint64_t, Call>* table = new std::map<uint64_t, Call>;
  return *table;
}

uint64_t seqOf(void* ticket) { return reinterpret_cast<uintptr_t>(ticket); }

// Takes the call out of the table; false when it already ran or was removed.
bool take(uint64_t seq, Call* call) {
  boost::mutex::scoped_lock lock(g_mutex);
  std::map<uint64_t, Call>::iterator it = calls().find(seq);
  if (it == calls().end()) return false;
  *call = it->second;
  if (call->owner) call->owner->erase(seq);
  calls().erase(it);
  return true;
}

}  // namespace

PendingCalls::~PendingCalls() {
  boost::mutex::scoped_lock lock(g_mutex);
  for (uint64_t seq : m_pending) calls()[seq].owner = NULL;
}

void* PendingCalls::add(Function func, void* data) {
  boost::mutex::scoped_lock lock(g_mutex);
  uint64_t seq = g_nextSeq++;
  Call call = {func, data, &m_pending};
  calls()[seq] = call;
  m_pending.insert(seq);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(seq));
}

void PendingCalls::remove(void* ticket) {
  Call unused;
  take(seqOf(ticket), &unused);
}

void PendingCalls::trampoline(void* ticket) {
  Call call;
  if (take(seqOf(ticket), &call)) call.func(call.data);
}

void PendingCalls::shutdown() {
  std::vector<uint64_t> seqs;
  {
    boost::mutex::scoped_lock lock(g_mutex);
    seqs.assign(m_pending.begin(), m_pending.end());
  }
  for (uint64_t seq : seqs) {
    Call call;
    if (take(seq, &call)) call.func(call.data);
  }
}

size_t PendingCalls::pendingCount() const {
  boost::mutex::scoped_lock lock(g_mutex);
  return m_pending.size();
}

}  // namespace FB
