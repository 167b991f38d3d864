#ifndef PLUGINCORE_DOWNLOADBUFFER_H_
#define PLUGINCORE_DOWNLOADBUFFER_H_

// Collects a download's bytes by position. When the length is announced up
// front, one array of that length is allocated at the first write and every
// byte is copied once, straight into it; bytes of a transfer of unknown
// length, or beyond the announced one, go into fixed blocks that are never
// moved or enlarged and are joined once at the end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_array.hpp>

namespace FB {

class DownloadBuffer {
 public:
  explicit DownloadBuffer(size_t blockSize);

  // The length the browser announced (0 = unknown). Only honoured before the
  // first write.
  void expectLength(size_t length);
  void write(size_t position, const uint8_t* data, size_t length);
  // Where bytes [position, position + length) lie when they were written
  // into the array of the announced length, else null; the array itself.
  const uint8_t* storedAt(size_t position, size_t length) const;
  const boost::shared_array<uint8_t>& wholeArray() const { return m_whole; }
  // The first `size` bytes as one array (a zero-length array for 0); the
  // buffer is empty afterwards. Bytes that never arrived read as zero.
  boost::shared_array<uint8_t> take(size_t size);

  size_t blockCount() const { return m_blocks.size(); }
  bool hasWholeArray() const { return m_whole.get() != nullptr; }

 private:
  void writeBlocks(size_t position, const uint8_t* data, size_t length);
  void copyBlocks(uint8_t* target, size_t size) const;

  size_t m_blockSize;
  size_t m_expected = 0;
  // Holds positions [0, m_expected) when the length was announced; bytes
  // from m_wholeFilled on were never written.
  boost::shared_array<uint8_t> m_whole;
  size_t m_wholeFilled = 0;
  // Positions from m_expected on, m_blockSize bytes per block.
  std::vector<boost::shared_array<uint8_t> > m_blocks;
};

}  // namespace FB

#endif  // PLUGINCORE_DOWNLOADBUFFER_H_
