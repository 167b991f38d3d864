/*
 * Tests a logger that copies written lines into a fixed-size ring and has its own thread drain the
 * ring into an open file. Each test opens a fresh logger on a temporary file through the fixture.
 * Tests that need a full ring hold the logger thread with a Gate, so nothing drains until Release,
 * and then check the buffered bytes, the dropped-line count and the file's final text. The drain
 * is finished by DrainAndStop or by destroying the logger, and then the file is read back whole.
 */
#include "talk/base/zvklogger.h"

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/talk_base/runtime_test_support.h"
#include "tests/talk_base/temp_folder.h"

namespace talk_base {
namespace {

using testing::Gate;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WaitForQueue;

class ZVKLoggerTest : public ::testing::Test {
 protected:
  // Opens with mode "wb" so each test starts from an empty file, and asks for unbuffered writes.
  // Both steps are checked with EXPECT, so a failure is reported but the logger is still returned
  // to the test.
  std::unique_ptr<ZVKLogger> OpenLogger(size_t length) {
    std::unique_ptr<ZVKLogger> logger(new ZVKLogger(length));
    EXPECT_TRUE(logger->Open(path_, "wb"));
    EXPECT_TRUE(logger->SetUnbuffered());
    return logger;
  }
  // Passes the bytes with their length, so no terminating zero is needed; every test passes null
  // for the last two arguments.
  static void WriteLine(ZVKLogger& logger, const std::string& line) {
    logger.WriteAll(line.data(), line.size(), nullptr, nullptr);
  }

  TempFolder folder_;
  // Declared after folder_, and members initialise in declaration order, so the folder exists
  // before the path is built from it.
  const std::string path_ = folder_ / "writer.log";
};

TEST_F(ZVKLoggerTest, TheThreadIsNamedAfterTheWriter) {
  std::unique_ptr<ZVKLogger> logger = OpenLogger(64);
  // find returning 0 means the thread's name starts with this prefix; the rest of the name is not
  // checked.
  EXPECT_EQ(0u, logger->thread()->name().find("LoggerThread 0x"));
  EXPECT_TRUE(logger->thread()->started());
}

TEST_F(ZVKLoggerTest, LinesOfTwoThreadsReachTheFileWholeAndInEachThreadsOrder) {
  const int kLines = 2000;
  {
    // 65536 bytes leave room for all 4000 lines at once, since each is at most 6 bytes (for
    // example "b1999\n"), so no line may be dropped.
    std::unique_ptr<ZVKLogger> logger = OpenLogger(65536);
    auto writer = [&](char name) {
      for (int i = 0; i < kLines; ++i)
        WriteLine(*logger, std::string(1, name) + std::to_string(i) + "\n");
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    EXPECT_EQ(0u, logger->DroppedLines());
  }  // destroying the writer drains the ring into the file
  std::istringstream lines(ReadWholeFile(path_));
  std::string line;
  int next_a = 0, next_b = 0;
  // The two threads' lines may interleave in the file, so each letter keeps its own expected
  // counter. A line that mixes bytes of both threads fails the format check first.
  while (std::getline(lines, line)) {
    ASSERT_TRUE(line.size() > 1 && (line[0] == 'a' || line[0] == 'b') &&
                line.find_first_not_of("0123456789", 1) == std::string::npos)
        << line;
    int& next = line[0] == 'a' ? next_a : next_b;
    EXPECT_EQ(std::to_string(next++), line.substr(1));
  }
  // Both counters reaching kLines, with each line matching its counter, shows that no line was
  // lost, repeated or reordered.
  EXPECT_EQ(kLines, next_a);
  EXPECT_EQ(kLines, next_b);
}

// A line that does not fit is dropped whole; once the logger thread has made
// room, one line tells how many went, ahead of the lines that follow.
TEST_F(ZVKLoggerTest, ALineThatDoesNotFitIsDroppedWholeAndCounted) {
  Gate gate;
  std::unique_ptr<ZVKLogger> logger = OpenLogger(80);
  gate.Hold(logger->thread());
  ASSERT_TRUE(gate.WaitUntilHeld());  // the logger thread drains nothing until released

  // 19 x's plus the newline make 20 bytes, so four such lines fill the 80-byte ring exactly.
  const std::string line(19, 'x');
  for (int i = 0; i < 4; ++i) WriteLine(*logger, line + "\n");  // 80 bytes: full
  WriteLine(*logger, "dropped one\n");
  WriteLine(*logger, "dropped two\n");
  // Only the four whole lines are counted as buffered; neither dropped line left any of its bytes
  // behind.
  EXPECT_EQ(80u, logger->GetBuffered());
  EXPECT_EQ(2u, logger->DroppedLines());

  gate.Release();
  // The notice appears before "after" in the file, so it takes its place in the ring ahead of the
  // next line written.
  ASSERT_TRUE(WaitForQueue(logger->thread()));  // the drain ran, and made room for the notice
  WriteLine(*logger, "after\n");
  logger->DrainAndStop();

  const std::string expected = line + "\n" + line + "\n" + line + "\n" + line + "\n" +
                               "Log buffer was full: 2 log lines dropped\n" + "after\n";
  EXPECT_EQ(expected, ReadWholeFile(path_));
}

TEST_F(ZVKLoggerTest, APartlyFullRingStillTakesNoPartOfALongerLine) {
  Gate gate;
  std::unique_ptr<ZVKLogger> logger = OpenLogger(64);
  gate.Hold(logger->thread());
  ASSERT_TRUE(gate.WaitUntilHeld());
  // This line takes 54 of the 64 bytes. "twelve bytes\n" is 13 bytes and cannot fit in the 10 that
  // are left.
  WriteLine(*logger, std::string(53, 'a') + "\n");  // 10 bytes stay free
  WriteLine(*logger, "twelve bytes\n");
  WriteLine(*logger, "nine ...\n");  // would fit, but must not overtake the notice
  // The total is still 54, so the 9-byte line took no space; the single notice in the file reports
  // both dropped lines.
  EXPECT_EQ(54u, logger->GetBuffered());
  gate.Release();
  logger->DrainAndStop();
  EXPECT_EQ(std::string(53, 'a') + "\n" + "Log buffer was full: 2 log lines dropped\n",
            ReadWholeFile(path_));
}

TEST_F(ZVKLoggerTest, FlushAsksTheThreadToDrain) {
  Gate gate;
  std::unique_ptr<ZVKLogger> logger = OpenLogger(64);
  gate.Hold(logger->thread());
  ASSERT_TRUE(gate.WaitUntilHeld());
  WriteLine(*logger, "held\n");
  // With that request gone, any drain after Release must come from Flush, which the file check
  // then proves.
  logger->thread()->Clear(logger.get());  // the write's own drain request goes
  EXPECT_TRUE(logger->Flush());
  gate.Release();
  ASSERT_TRUE(WaitForQueue(logger->thread()));
  EXPECT_EQ("held\n", ReadWholeFile(path_));
  EXPECT_EQ(0u, logger->GetBuffered());
}

// However many lines arrive or are dropped while the thread is busy, one
// drain request waits for it.
TEST_F(ZVKLoggerTest, OneDrainRequestWaitsAtATime) {
  Gate gate;
  std::unique_ptr<ZVKLogger> logger = OpenLogger(64);
  gate.Hold(logger->thread());
  ASSERT_TRUE(gate.WaitUntilHeld());
  for (int i = 0; i < 20; ++i) WriteLine(*logger, "a line of some length\n");
  EXPECT_GT(logger->DroppedLines(), 0u);

  // Clear moves the logger's queued messages into queued. Exactly one is expected, even though 20
  // writes and several drops could each have asked for a drain.
  MessageList queued;
  logger->thread()->Clear(logger.get(), ID_ANY, &queued);
  EXPECT_EQ(1u, queued.size());
  // Posting the message back means the released thread still receives the one drain request it was
  // owed.
  for (Message& msg : queued) logger->thread()->Post(msg.handler, msg.id, msg.data);
  gate.Release();
}

TEST_F(ZVKLoggerTest, AfterDrainAndStopNoThreadRunsAndLinesStayInTheRing) {
  std::unique_ptr<ZVKLogger> logger = OpenLogger(64);
  WriteLine(*logger, "before\n");
  logger->DrainAndStop();
  EXPECT_FALSE(logger->thread()->started());
  // With no thread running, the 6 bytes of "later\n" stay buffered and never reach the file, not
  // even when the logger is destroyed.
  WriteLine(*logger, "later\n");
  EXPECT_EQ(6u, logger->GetBuffered());
  logger.reset();
  EXPECT_EQ("before\n", ReadWholeFile(path_));
}

}  // namespace
}  // namespace talk_base
