#include "ScriptingCore/PendingCalls.h"

#include <vector>

#include <boost/weak_ptr.hpp>

namespace FB {
namespace {

// Live tickets of all lists, by sequence number. Never held together with a
// list's own mutex.
boost::mutex g_ticketMutex;
uint64_t g_nextSeq = 1;
std::map<uint64_t, boost::weak_ptr<PendingCalls> >& tickets() {
  static std::map<uint64_t, boost::weak_ptr<PendingCalls> >* live =
      new std::map<uint64_t, boost::weak_ptr<PendingCalls> >;
  return *live;
}

uint64_t seqOf(void* ticket) { return reinterpret_cast<uintptr_t>(ticket); }

void dropTicket(uint64_t seq) {
  boost::mutex::scoped_lock lock(g_ticketMutex);
  tickets().erase(seq);
}

}  // namespace

PendingCalls::~PendingCalls() {
  for (std::map<uint64_t, Entry>::const_iterator it = m_pending.begin(); it != m_pending.end();
       ++it)
    dropTicket(it->first);
}

void* PendingCalls::add(Function func, void* data) {
  uint64_t seq;
  {
    boost::mutex::scoped_lock lock(g_ticketMutex);
    seq = g_nextSeq++;
    tickets()[seq] = shared_from_this();
  }
  Entry entry = {func, data};
  boost::mutex::scoped_lock lock(m_mutex);
  m_pending[seq] = entry;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(seq));
}

void PendingCalls::remove(void* ticket) {
  Entry unused;
  take(seqOf(ticket), &unused);
}

bool PendingCalls::take(uint64_t seq, Entry* entry) {
  dropTicket(seq);
  boost::mutex::scoped_lock lock(m_mutex);
  std::map<uint64_t, Entry>::iterator it = m_pending.find(seq);
  if (it == m_pending.end()) return false;
  *entry = it->second;
  m_pending.erase(it);
  return true;
}

void PendingCalls::trampoline(void* ticket) {
  uint64_t seq = seqOf(ticket);
  boost::shared_ptr<PendingCalls> list;
  {
    boost::mutex::scoped_lock lock(g_ticketMutex);
    std::map<uint64_t, boost::weak_ptr<PendingCalls> >::iterator it = tickets().find(seq);
    if (it == tickets().end()) return;
    list = it->second.lock();
  }
  Entry entry;
  if (list && list->take(seq, &entry)) entry.func(entry.data);
}

void PendingCalls::shutdown() {
  std::map<uint64_t, Entry> cancelled;
  {
    boost::mutex::scoped_lock lock(m_mutex);
    cancelled.swap(m_pending);
  }
  for (std::map<uint64_t, Entry>::const_iterator it = cancelled.begin(); it != cancelled.end();
       ++it) {
    dropTicket(it->first);
    it->second.func(it->second.data);
  }
}

size_t PendingCalls::pendingCount() const {
  boost::mutex::scoped_lock lock(m_mutex);
  return m_pending.size();
}

}  // namespace FB
