/*
 * Backs NPN_MemAlloc and NPN_MemFree with malloc and guards all its state with one mutex. That
 * state is a map from each live block to its requested size and a list of messages about frees of
 * pointers not in the map. allocate adds an entry, and free removes it before releasing the
 * memory. The queries read the map or the list under the same lock and return copies.
 */
#include "support/fakebrowser/memory_tracker.h"

#include <stdlib.h>

#include <boost/format.hpp>

namespace fakebrowser {

MemoryTracker::~MemoryTracker() {
  // Blocks a plug-in never freed are reported by problems(); release them
  // here so that a leak check of the whole test binary stays quiet.
  for (std::map<const void*, uint32_t>::iterator it = live_.begin(); it != live_.end(); ++it)
    ::free(const_cast<void*>(it->first));
}

void* MemoryTracker::allocate(uint32_t size) {
  // A zero-byte request still gets a distinct block, as with malloc.
  void* block = ::malloc(size ? size : 1);
  if (!block) return NULL;
  boost::mutex::scoped_lock lock(mutex_);
  // The recorded size is the requested one, so a zero-byte block counts as 0 bytes in leaks() even
  // though one byte was allocated.
  live_[block] = size;
  return block;
}

void MemoryTracker::free(void* block) {
  if (!block) return;
  {
    boost::mutex::scoped_lock lock(mutex_);
    std::map<const void*, uint32_t>::iterator it = live_.find(block);
    if (it == live_.end()) {
      badFrees_.push_back(
          (boost::format("NPN_MemFree of %1%, which NPN_MemAlloc did not hand out (or was freed)") %
           block)
              .str());
      return;
    }
    // The entry is erased before ::free, so another thread's malloc can only reuse this address
    // after the entry is gone, and that thread's new entry is never erased here.
    live_.erase(it);
  }
  ::free(block);
}

int64_t MemoryTracker::blockSize(const void* block) const {
  boost::mutex::scoped_lock lock(mutex_);
  std::map<const void*, uint32_t>::const_iterator it = live_.find(block);
  // The int64_t return type lets -1 stand apart from every uint32_t size.
  return it == live_.end() ? -1 : static_cast<int64_t>(it->second);
}

size_t MemoryTracker::liveBlocks() const {
  boost::mutex::scoped_lock lock(mutex_);
  return live_.size();
}

std::vector<std::string> MemoryTracker::misuse() const {
  boost::mutex::scoped_lock lock(mutex_);
  // The list is returned by value, so the caller gets a copy taken under the lock.
  return badFrees_;
}

std::vector<std::string> MemoryTracker::leaks() const {
  boost::mutex::scoped_lock lock(mutex_);
  std::vector<std::string> found;
  if (!live_.empty()) {
    // Sizes are summed in 64 bits because many sizes near the 32-bit limit would overflow; blocks
    // of 10 and 0 bytes give "2 block(s), 10 byte(s)".
    uint64_t bytes = 0;
    for (std::map<const void*, uint32_t>::const_iterator it = live_.begin(); it != live_.end();
         ++it)
      bytes += it->second;
    found.push_back((boost::format("%1% block(s), %2% byte(s) from NPN_MemAlloc never freed") %
                     live_.size() % bytes)
                        .str());
  }
  return found;
}

void MemoryTracker::clearBadFrees() {
  boost::mutex::scoped_lock lock(mutex_);
  badFrees_.clear();
}

}  // namespace fakebrowser
