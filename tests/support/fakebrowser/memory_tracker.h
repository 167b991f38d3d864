#ifndef TESTS_SUPPORT_FAKEBROWSER_MEMORY_TRACKER_H_
#define TESTS_SUPPORT_FAKEBROWSER_MEMORY_TRACKER_H_

// The browser's allocator (NPN_MemAlloc / NPN_MemFree) with a ledger: every
// block that was handed out and not yet freed, and every free of a pointer
// the allocator never gave out.

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include <boost/thread/mutex.hpp>

namespace fakebrowser {

class MemoryTracker {
 public:
  MemoryTracker() {}
  ~MemoryTracker();

  void* allocate(uint32_t size);
  // Frees a block of ours; anything else is noted as a bad free and left alone.
  void free(void* block);
  // Size of a live block, or -1 when the pointer is not a live block.
  int64_t blockSize(const void* block) const;

  size_t liveBlocks() const;
  // Frees of pointers that were not live blocks.
  std::vector<std::string> misuse() const;
  // A summary of the blocks not yet freed; empty when there are none.
  std::vector<std::string> leaks() const;
  // Forgets the bad frees seen so far (for tests that provoke one).
  void clearBadFrees();

 private:
  MemoryTracker(const MemoryTracker&);
  void operator=(const MemoryTracker&);

  mutable boost::mutex mutex_;
  std::map<const void*, uint32_t> live_;
  std::vector<std::string> badFrees_;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_MEMORY_TRACKER_H_
