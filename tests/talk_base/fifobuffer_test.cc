/*
 * Exercises FifoBuffer as a fixed-size ring: bytes that wrap past its end, partial writes into
 * limited room, the notices it posts to the writer's thread as it fills and drains, and reads that
 * move held bytes into an open file. RecordingFifo overrides PostToWriter to capture each notice's
 * id instead of sending it.
 */
#include "talk/base/fifobuffer.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace talk_base {
namespace {

// A ring that records what it would tell its writer's thread.
class RecordingFifo : public FifoBuffer {
 public:
  explicit RecordingFifo(size_t length) : FifoBuffer(length) {}
  std::vector<uint32_t> posted;

 protected:
  // Records instead of posting, so tests see the order and count of notices.
  void PostToWriter(uint32_t id) override { posted.push_back(id); }
};

StreamResult WriteText(FifoBuffer& fifo, const std::string& text, size_t* written) {
  *written = 0;
  return fifo.Write(text.data(), text.size(), written, nullptr);
}

std::string ReadText(FifoBuffer& fifo, size_t length) {
  std::string text(length, '\0');
  size_t read = 0;
  // A blocked read reads as "<block>" so it shows in assertions.
  if (fifo.Read(&text[0], length, &read, nullptr) != SR_SUCCESS) return "<block>";
  text.resize(read);
  return text;
}

TEST(FifoBufferTest, HeldBytesWrapAroundTheEndOfTheRing) {
  RecordingFifo fifo(8);
  size_t written;
  ASSERT_EQ(SR_SUCCESS, WriteText(fifo, "abcdef", &written));
  EXPECT_EQ("abcd", ReadText(fifo, 4));
  ASSERT_EQ(SR_SUCCESS, WriteText(fifo, "ghijk", &written));  // positions 6,7 then 0..2
  EXPECT_EQ(5u, written);
  // The 2 bytes left plus the 5 new give 7 held, spanning the ring's end.
  EXPECT_EQ(7u, fifo.GetBuffered());
  EXPECT_EQ("efghijk", ReadText(fifo, 8));
  EXPECT_EQ("<block>", ReadText(fifo, 8)) << "nothing held";
}

TEST(FifoBufferTest, WritesStoreWhatFitsAndBlockWhenFull) {
  struct Case {
    size_t already_held;
    std::string text;
    StreamResult result;
    size_t written;
  } cases[] = {
      {0, "0123456789", SR_SUCCESS, 10},
      {6, "0123456789abcdef", SR_SUCCESS, 10},  // 10 bytes free: the first 10 are kept
      {15, "xy", SR_SUCCESS, 1},
      {16, "x", SR_BLOCK, 0},
  };
  // Each case starts with a fresh 16-byte ring: with 6 held there are 10 bytes free, with 15 only
  // 1, and a full ring blocks and writes nothing.
  for (const Case& c : cases) {
    RecordingFifo fifo(16);
    size_t written;
    WriteText(fifo, std::string(c.already_held, '.'), &written);
    EXPECT_EQ(c.result, WriteText(fifo, c.text, &written)) << c.already_held;
    EXPECT_EQ(c.written, written) << c.already_held;
    EXPECT_EQ(std::string(c.already_held, '.') + c.text.substr(0, c.written), ReadText(fifo, 16));
  }
}

// The writer's thread hears of the first bytes in an empty ring, of a write
// that finds the ring full, and of room made in a full ring.
TEST(FifoBufferTest, TellsTheWriterWhenTheRingFillsAndEmpties) {
  RecordingFifo fifo(4);
  size_t written;
  WriteText(fifo, "ab", &written);
  WriteText(fifo, "cd", &written);
  // Filling the ring with "cd" adds no notice; only the first bytes into the empty ring did.
  EXPECT_EQ(std::vector<uint32_t>({2}), fifo.posted);
  WriteText(fifo, "e", &written);
  EXPECT_EQ(std::vector<uint32_t>({2, 2}), fifo.posted);
  ReadText(fifo, 1);
  // The read from a full ring posts 4; the next read, with 3 held, posts nothing.
  EXPECT_EQ(std::vector<uint32_t>({2, 2, 4}), fifo.posted);
  ReadText(fifo, 3);
  EXPECT_EQ(std::vector<uint32_t>({2, 2, 4}), fifo.posted) << "was not full";
}

TEST(FifoBufferTest, ReadingWithAFileOpenMovesTheBytesIntoTheFile) {
  char path[] = "/tmp/zvk-fifo-test-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    RecordingFifo fifo(8);
    ASSERT_TRUE(fifo.Open(path, "wb"));
    // Unbuffered, so a read moves the bytes into the file and leaves none held.
    ASSERT_TRUE(fifo.SetUnbuffered());
    size_t written;
    WriteText(fifo, "hello", &written);
    char scratch[8];
    size_t consumed = 0;
    EXPECT_EQ(SR_SUCCESS, fifo.Read(scratch, 8, &consumed, nullptr));
    EXPECT_EQ(5u, consumed);
    EXPECT_EQ(0u, fifo.GetBuffered());
  }
  // Read back only after the fifo's scope has ended.
  FILE* file = fopen(path, "rb");
  char text[16] = {};
  ASSERT_TRUE(file);
  EXPECT_EQ(5u, fread(text, 1, sizeof(text), file));
  fclose(file);
  EXPECT_STREQ("hello", text);
  unlink(path);
}

}  // namespace
}  // namespace talk_base
