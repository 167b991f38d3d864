/*
 * Tests `DownloadBuffer`, which collects a download's bytes written at given offsets and hands
 * them back as one array from `take`. Without an announced length the bytes fill blocks of the
 * given size; with a length announced before the first write they go into one array of that
 * length. `take` leaves the buffer with no blocks and no array. `pattern` makes bodies whose bytes
 * depend on their position, so a piece put in the wrong place changes the result.
 */
#include "PluginCore/DownloadBuffer.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace FB {
namespace {

std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  // `i * 7` repeats every 256 bytes, and adding `i >> 9` shifts the values every 512 bytes so that
  // repeats do not hide misplaced blocks.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + (i >> 9)) & 0xff);
  return bytes;
}

// Writes `body` in pieces of `piece` bytes (the last one shorter).
void writeInPieces(DownloadBuffer& buffer, const std::string& body, size_t piece) {
  for (size_t at = 0; at < body.size(); at += piece) {
    const size_t n = std::min(piece, body.size() - at);
    buffer.write(at, reinterpret_cast<const uint8_t*>(body.data() + at), n);
  }
}

TEST(DownloadBufferTest, BytesComeBackInOrderWhateverTheLayout) {
  struct Case {
    const char* name;
    size_t announced;  // 0 = unknown
    size_t blockSize;
    size_t bodySize;
    size_t piece;
    size_t blocks;  // blocks in use before take
    bool whole;     // one array of the announced length
  };
  // "three blocks" holds 300000 bytes in 131072-byte blocks, which needs 3. "straddle" holds 10
  // bytes in 4-byte blocks, also 3. "more than announced" writes 14 bytes over a 10-byte array and
  // is expected to use one block as well. "cut short" fills only 1000 of 5000 bytes and still uses
  // the array.
  const Case cases[] = {
      {"unknown length, three blocks", 0, 131072, 300000, 4096, 3, false},
      {"known length, one array", 300000, 131072, 300000, 4096, 0, true},
      {"known length, one delivery", 300000, 131072, 300000, 300000, 0, true},
      {"pieces straddle small blocks", 0, 4, 10, 3, 3, false},
      {"more than announced", 10, 4, 14, 5, 1, true},
      {"exactly one block", 0, 8, 8, 8, 1, false},
      {"cut short of the announced length", 5000, 64, 1000, 100, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = pattern(c.bodySize);
    DownloadBuffer buffer(c.blockSize);
    buffer.expectLength(c.announced);
    writeInPieces(buffer, body, c.piece);
    EXPECT_EQ(c.blocks, buffer.blockCount());
    EXPECT_EQ(c.whole, buffer.hasWholeArray());
    // Takes exactly the body's length, so a buffer that was announced longer than the body returns
    // just the written part.
    boost::shared_array<uint8_t> data = buffer.take(body.size());
    ASSERT_TRUE(data);
    EXPECT_TRUE(body == std::string(reinterpret_cast<const char*>(data.get()), body.size()));
    EXPECT_EQ(0u, buffer.blockCount());
    EXPECT_FALSE(buffer.hasWholeArray());
  }
}

TEST(DownloadBufferTest, NothingWrittenGivesAZeroLengthArray) {
  for (size_t announced : {size_t(0), size_t(100)}) {
    DownloadBuffer buffer(16);
    buffer.expectLength(announced);
    // Taking zero bytes still returns a non-null array, whether or not a length was announced.
    EXPECT_TRUE(buffer.take(0)) << announced;
    EXPECT_FALSE(buffer.hasWholeArray());
  }
}

// The announced-length array starts uninitialised; what never arrived must
// not carry old heap contents out with the data.
TEST(DownloadBufferTest, BytesThatNeverArrivedReadAsZero) {
  const std::string piece = "0123456789";
  // Bytes 10 to 49 were never written and must be zeros. With `taken` 60 the result ends right
  // after the second piece.
  for (size_t taken : {size_t(100), size_t(60)}) {
    DownloadBuffer buffer(16);
    buffer.expectLength(100);
    buffer.write(0, reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    buffer.write(50, reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    boost::shared_array<uint8_t> data = buffer.take(taken);
    const std::string got(reinterpret_cast<const char*>(data.get()), taken);
    std::string expected = piece + std::string(40, '\0') + piece;
    expected.resize(taken, '\0');
    EXPECT_TRUE(expected == got) << "taken " << taken;
  }
}

TEST(DownloadBufferTest, TheLengthCountsOnlyBeforeTheFirstWrite) {
  const std::string body = pattern(40);
  DownloadBuffer buffer(16);
  writeInPieces(buffer, body.substr(0, 10), 10);
  // The length is announced after the first write, so it is ignored: the buffer keeps using blocks
  // and reports no whole array.
  buffer.expectLength(40);
  writeInPieces(buffer, body, 10);
  EXPECT_FALSE(buffer.hasWholeArray());
  boost::shared_array<uint8_t> data = buffer.take(body.size());
  EXPECT_TRUE(body == std::string(reinterpret_cast<const char*>(data.get()), body.size()));
}

}  // namespace
}  // namespace FB
