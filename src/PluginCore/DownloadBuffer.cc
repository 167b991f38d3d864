#include "PluginCore/DownloadBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace FB {

namespace {

// The array of an announced length, left uninitialised: every byte is
// written once by the transfer, and untouched pages cost no memory. Large
// ones are asked for in whole huge pages where the system offers them, so
// filling them takes a few hundred page faults instead of tens of thousands.
boost::shared_array<uint8_t> allocateWhole(size_t size) {
#ifdef MADV_HUGEPAGE
  const size_t kHugePage = size_t(2) << 20;
  void* memory = nullptr;
  if (size >= kHugePage && posix_memalign(&memory, kHugePage, size) == 0) {
    madvise(memory, size, MADV_HUGEPAGE);
    return boost::shared_array<uint8_t>(static_cast<uint8_t*>(memory), &std::free);
  }
#endif
  return boost::shared_array<uint8_t>(new uint8_t[size]);
}

}  // namespace

DownloadBuffer::DownloadBuffer(size_t blockSize) : m_blockSize(blockSize ? blockSize : 1) {}

void DownloadBuffer::expectLength(size_t length) {
  if (m_whole || !m_blocks.empty()) return;
  m_expected = length;
}

void DownloadBuffer::write(size_t position, const uint8_t* data, size_t length) {
  if (length == 0) return;
  if (position < m_expected) {
    if (!m_whole) m_whole = allocateWhole(m_expected);
    // The array is not initialised: a write past the end of what arrived so
    // far zeroes the gap, so that no stale memory can leave with the data.
    if (position > m_wholeFilled)
      std::memset(m_whole.get() + m_wholeFilled, 0, position - m_wholeFilled);
    const size_t head = std::min(length, m_expected - position);
    std::memcpy(m_whole.get() + position, data, head);
    m_wholeFilled = std::max(m_wholeFilled, position + head);
    position += head;
    data += head;
    length -= head;
  }
  if (length) writeBlocks(position - m_expected, data, length);
}

const uint8_t* DownloadBuffer::storedAt(size_t position, size_t length) const {
  if (!m_whole || position > m_wholeFilled || length > m_wholeFilled - position) return nullptr;
  return m_whole.get() + position;
}

void DownloadBuffer::writeBlocks(size_t position, const uint8_t* data, size_t length) {
  while (length) {
    const size_t index = position / m_blockSize;
    const size_t inBlock = position % m_blockSize;
    while (m_blocks.size() < index + 1) {
      m_blocks.push_back(boost::shared_array<uint8_t>(new uint8_t[m_blockSize]()));
    }
    const size_t part = std::min(length, m_blockSize - inBlock);
    std::memcpy(m_blocks[index].get() + inBlock, data, part);
    position += part;
    data += part;
    length -= part;
  }
}

boost::shared_array<uint8_t> DownloadBuffer::take(size_t size) {
  boost::shared_array<uint8_t> result;
  if (m_whole && size == m_expected && m_blocks.empty()) {
    std::memset(m_whole.get() + m_wholeFilled, 0, size - m_wholeFilled);
    result.swap(m_whole);
  } else {
    result.reset(new uint8_t[size]());
    const size_t head = std::min(size, m_whole ? m_wholeFilled : 0);
    if (head) std::memcpy(result.get(), m_whole.get(), head);
    if (size > m_expected) copyBlocks(result.get() + m_expected, size - m_expected);
  }
  m_whole.reset();
  m_blocks.clear();
  m_expected = 0;
  m_wholeFilled = 0;
  return result;
}

void DownloadBuffer::copyBlocks(uint8_t* target, size_t size) const {
  size_t from = 0;
  for (size_t k = 0; k < m_blocks.size() && from < size; ++k, from += m_blockSize) {
    std::memcpy(target + from, m_blocks[k].get(), std::min(m_blockSize, size - from));
  }
}

}  // namespace FB
