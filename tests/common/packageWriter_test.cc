// The package written and hashed on a thread of its own: the file holds the
// bytes where their offsets put them and the hash is the one-shot hash of
// the package whatever the ring and the deliveries; a write that fails is
// told to the deliverer, even one waiting for room; and the thread ends
// whenever the writing does, however early.

#include "common/packageWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/os_test_support.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/process_threads.h"

namespace zvk {
namespace {

std::vector<uint8_t> packageOf(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

// Hands bytes [from, until) of the package over in deliveries of `delivery`
// bytes; false when one was refused.
bool deliver(PackageWriter* writer, const std::vector<uint8_t>& package, size_t delivery,
             size_t from, size_t until) {
  for (size_t at = from; at < until; at += delivery) {
    if (!writer->add(at, package.data() + at, std::min(delivery, until - at))) return false;
  }
  return true;
}

// A file of the test's own, opened for the writer.
class PackageWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.path() + "/package";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override { close(fd); }

  std::vector<uint8_t> content() const {
    std::vector<uint8_t> bytes(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), pread(fd, bytes.data(), bytes.size(), 0));
    return bytes;
  }

  testing::TempFolder folder{"zvk-package-writer"};
  std::string path;
  int fd = -1;
};

TEST_F(PackageWriterTest, WritesTheBytesAndGivesTheOneShotHashWhateverTheRingAndTheDeliveries) {
  struct Case {
    const char* name;
    size_t ring;
    size_t package;
    size_t delivery;
  };
  const size_t ringSize = PackageWriter::kDefaultRingSize;
  const Case cases[] = {
      {"a ring of one byte", 1, 3000, 7},
      {"deliveries larger than the ring", 7, 20000, 1000},
      {"deliveries that straddle the ring's end", 4096, 100000, 8128},
      {"less than a batch", ringSize, 1000, 1000},
      {"a package of several rings", ringSize, 3 * ringSize + 5, 8128},
      {"one delivery of all of it", 4096, 50000, 50000},
      {"an empty package", 4096, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, ftruncate(fd, 0));
    const std::vector<uint8_t> package = packageOf(c.package);
    PackageWriter writer(fd, true, c.ring);
    ASSERT_TRUE(deliver(&writer, package, c.delivery, 0, package.size()));
    EXPECT_EQ(c.package != 0, writer.writesInBackground());
    ASSERT_TRUE(writer.finish());
    EXPECT_FALSE(writer.writesInBackground()) << "finished, the thread is gone";
    EXPECT_TRUE(content() == package);
    const boost::optional<PackageHash> hash = writer.hash(package.size());
    ASSERT_TRUE(hash);
    EXPECT_TRUE(PackageHasher::hashOf(package.data(), package.size()) == *hash);
    EXPECT_FALSE(writer.hash(package.size())) << "a writer ends with its first hash";
    EXPECT_FALSE(writer.add(package.size(), package.data(), 1)) << "finished, it takes no more";
  }
}

// Bytes out of order land where they belong; the hash is then left to a
// read of the finished file, as is a hash of a length other than the bytes'.
TEST_F(PackageWriterTest, BytesOutOfOrderLandInPlaceAndLeaveNoHash) {
  const std::vector<uint8_t> package = packageOf(200000);
  PackageWriter writer(fd, true, 4096);
  ASSERT_TRUE(deliver(&writer, package, 1000, 100000, 200000));
  ASSERT_TRUE(deliver(&writer, package, 1000, 0, 100000));
  ASSERT_TRUE(writer.finish());
  EXPECT_TRUE(content() == package);
  EXPECT_FALSE(writer.hash(package.size()));

  ASSERT_EQ(0, ftruncate(fd, 0));
  PackageWriter shorter(fd, true, 4096);
  ASSERT_TRUE(deliver(&shorter, package, 1000, 0, 1000));
  ASSERT_TRUE(shorter.finish());
  EXPECT_FALSE(shorter.hash(2000)) << "a hash of bytes that never came";

  PackageWriter unhashed(fd, false, 4096);
  ASSERT_TRUE(unhashed.finish());
  EXPECT_FALSE(unhashed.hash(0)) << "a writer told not to hash";
}

// A descriptor open only for reading fails every write, as a full disk or a
// file-size limit would fail one midway: the deliverer hears it at its next
// bytes or at the end, also while it waits for room in a full ring.
TEST_F(PackageWriterTest, AFailedWriteIsToldToTheDelivererAndEndsTheWriting) {
  const std::vector<uint8_t> package = packageOf(100000);
  const int readOnly = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  for (size_t ring : {size_t(256), PackageWriter::kDefaultRingSize}) {
    SCOPED_TRACE(ring);
    PackageWriter writer(readOnly, true, ring);
    deliver(&writer, package, 1000, 0, package.size());
    EXPECT_FALSE(writer.finish());
    EXPECT_FALSE(writer.error().empty());
    EXPECT_FALSE(writer.add(0, package.data(), 1)) << "a failed writer takes nothing more";
    EXPECT_FALSE(writer.hash(package.size()));
    EXPECT_FALSE(writer.writesInBackground());
  }
  {
    // With a small ring the deliverer fills it and waits for room that the
    // failed worker never frees: the failure must end the wait.
    PackageWriter writer(readOnly, false, 256);
    ASSERT_TRUE(zvk_test::waitUntil(
        "a delivery refused", [&] { return !writer.add(0, package.data(), package.size()); }));
    EXPECT_FALSE(writer.error().empty());
  }
  close(readOnly);
}

// The room the writer reports is what add() takes without a wait: the
// ring's free part while bytes wait in it, all of it again once they are
// written, and no limit when no thread holds bytes.
TEST_F(PackageWriterTest, ItsRoomIsTheRingsFreePartWhileItsThreadWrites) {
  const size_t unlimited = std::numeric_limits<size_t>::max();
  const std::vector<uint8_t> package = packageOf(40000);
  PackageWriter writer(fd, true, 64 << 10);
  EXPECT_EQ(unlimited, writer.room()) << "no bytes yet";
  // Under an eighth of the ring the thread waits for more.
  ASSERT_TRUE(deliver(&writer, package, 1000, 0, 5000));
  EXPECT_EQ((64u << 10) - 5000, writer.room());
  ASSERT_TRUE(deliver(&writer, package, 1000, 5000, package.size()));
  // Written down to less than a batch, which waits for more or the end.
  ASSERT_TRUE(zvk_test::waitUntil("the ring written out but for under a batch",
                                  [&writer] { return writer.room() > (56u << 10); }));
  ASSERT_TRUE(writer.finish());
  EXPECT_EQ(unlimited, writer.room()) << "finished";
  EXPECT_TRUE(content() == package);
}

TEST_F(PackageWriterTest, StoppedMidPackageItEndsItsThreadAndTakesNoMore) {
  const std::vector<uint8_t> package = packageOf(200000);
  PackageWriter writer(fd, true, 4096);
  ASSERT_TRUE(deliver(&writer, package, 1000, 0, 100000));
  ASSERT_TRUE(writer.writesInBackground());
  writer.stop();
  EXPECT_FALSE(writer.writesInBackground());
  EXPECT_FALSE(writer.add(100000, package.data() + 100000, 1000));
  EXPECT_FALSE(writer.writesInBackground()) << "no new thread";
  EXPECT_FALSE(writer.finish());
  EXPECT_FALSE(writer.hash(package.size()));
}

TEST_F(PackageWriterTest, DestroyedMidPackageEndsItsThread) {
  // The worker may be anywhere in its loop: writing, waiting for a batch,
  // or about to free room. The destructor must end it in every case (the
  // thread sanitizer watches this test).
  const std::vector<uint8_t> package = packageOf(64 * 1024);
  const char* name = PackageWriter::kThreadName;
  ASSERT_EQ(0u, zvk_test::threadsNamed(name));
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    {
      PackageWriter writer(fd, true, 256);
      ASSERT_TRUE(deliver(&writer, package, 300, 0, 1000 + round * 997));
      ASSERT_TRUE(writer.writesInBackground());
      EXPECT_EQ(1u, zvk_test::threadsNamed(name));
    }
    // A joined thread leaves the system's list a moment after the join.
    ASSERT_TRUE(zvk_test::waitUntil("the writer's thread to end",
                                    [name] { return zvk_test::threadsNamed(name) == 0; }));
  }
}

}  // namespace
}  // namespace zvk
