// The package hash taken on a thread of its own: the same hash as one pass
// over the whole package whatever the ring and the deliveries, and a thread
// that ends whenever the hashing does, however early.

#include "common/backgroundPackageHasher.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Hands the package over in deliveries of `delivery` bytes.
void deliver(BackgroundPackageHasher* hasher, const std::vector<uint8_t>& package, size_t delivery,
             size_t until) {
  for (size_t at = 0; at < until; at += delivery) {
    hasher->add(at, package.data() + at, std::min(delivery, until - at));
  }
}

TEST(BackgroundPackageHasherTest, GivesTheOneShotHashWhateverTheRingAndTheDeliveries) {
  struct Case {
    const char* name;
    size_t ring;
    size_t package;
    size_t delivery;
  };
  const size_t ringSize = BackgroundPackageHasher::kDefaultRingSize;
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
    const std::vector<uint8_t> package = packageOf(c.package);
    BackgroundPackageHasher hasher(c.ring);
    deliver(&hasher, package, c.delivery, package.size());
    EXPECT_EQ(c.package != 0, hasher.hashesInBackground()) << c.name;
    const boost::optional<PackageHash> hash = hasher.finish(package.size());
    ASSERT_TRUE(hash) << c.name;
    EXPECT_TRUE(PackageHasher::hashOf(package.data(), package.size()) == *hash) << c.name;
    EXPECT_FALSE(hasher.hashesInBackground()) << c.name << ": finished, the thread is gone";
    EXPECT_FALSE(hasher.finish(package.size())) << c.name << ": a hasher ends with its first hash";
  }
}

// Bytes a download stores in one array are read there, by a worker that
// keeps the array; bytes after them that are not stored are hashed by the
// deliverer, once the worker has caught up.
TEST(BackgroundPackageHasherTest, ReadsStoredBytesInPlaceAndHashesTheRestItself) {
  const size_t size = 3 * BackgroundPackageHasher::kDefaultRingSize + 5;
  const std::vector<uint8_t> package = packageOf(size);
  struct Case {
    const char* name;
    size_t storedUntil;    // bytes from here on come without their array
    bool pointsElsewhere;  // the array comes, but the data is a copy
  };
  const Case cases[] = {
      {"all stored", size, false},
      {"stored, then beyond the announced length", size / 2 + 3, false},
      {"an array that does not hold the data", size, true},
  };
  for (const Case& c : cases) {
    boost::shared_array<uint8_t> array(new uint8_t[size]);
    std::copy(package.begin(), package.end(), array.get());
    BackgroundPackageHasher hasher;
    for (size_t at = 0; at < size; at += 8128) {
      const size_t length = std::min<size_t>(8128, size - at);
      const bool stored = at + length <= c.storedUntil;
      const uint8_t* data = stored && !c.pointsElsewhere ? array.get() + at : package.data() + at;
      hasher.add(at, data, length, stored ? array : boost::shared_array<uint8_t>());
      if (at == 0) {
        EXPECT_TRUE(hasher.hashesInBackground()) << c.name;
      }
    }
    // The worker keeps what it reads.
    array.reset();
    const boost::optional<PackageHash> hash = hasher.finish(size);
    ASSERT_TRUE(hash) << c.name;
    EXPECT_TRUE(PackageHasher::hashOf(package.data(), size) == *hash) << c.name;
  }
}

// A download that fails, or a delivery out of order, ends the thread at
// once; what comes later is ignored and no hash is given.
TEST(BackgroundPackageHasherTest, HashingEndedMidPackageEndsTheThreadAndGivesNoHash) {
  const std::vector<uint8_t> package = packageOf(200000);
  struct Case {
    const char* name;
    void (*end)(BackgroundPackageHasher*, const std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"stopped", [](BackgroundPackageHasher* h, const std::vector<uint8_t>&) { h->stop(); }},
      {"a delivery again",
       [](BackgroundPackageHasher* h, const std::vector<uint8_t>& p) { h->add(0, p.data(), 10); }},
      {"a gap", [](BackgroundPackageHasher* h,
                   const std::vector<uint8_t>& p) { h->add(100001, p.data() + 100001, 10); }},
      {"finished with half the package",
       [](BackgroundPackageHasher* h, const std::vector<uint8_t>& p) {
         EXPECT_FALSE(h->finish(p.size()));
       }},
  };
  for (const Case& c : cases) {
    BackgroundPackageHasher hasher(4096);
    deliver(&hasher, package, 1000, 100000);
    ASSERT_TRUE(hasher.hashesInBackground()) << c.name;
    c.end(&hasher, package);
    EXPECT_FALSE(hasher.hashesInBackground()) << c.name;
    hasher.add(100000, package.data() + 100000, 100000);
    EXPECT_FALSE(hasher.hashesInBackground()) << c.name << ": no new thread";
    EXPECT_FALSE(hasher.finish(package.size())) << c.name;
  }
}

TEST(BackgroundPackageHasherTest, DestroyedMidPackageEndsItsThread) {
  // The worker may be anywhere in its loop: hashing, waiting for a batch,
  // or about to free room. The destructor must end it in every case (the
  // thread sanitizer watches this test).
  const std::vector<uint8_t> package = packageOf(64 * 1024);
  const char* name = BackgroundPackageHasher::kThreadName;
  ASSERT_EQ(0u, zvk_test::threadsNamed(name));
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    {
      BackgroundPackageHasher hasher(256);
      deliver(&hasher, package, 300, 1000 + round * 997);
      ASSERT_TRUE(hasher.hashesInBackground());
      EXPECT_EQ(1u, zvk_test::threadsNamed(name));
    }
    // A joined thread leaves the system's list a moment after the join.
    ASSERT_TRUE(zvk_test::waitUntil("the hasher's thread to end",
                                    [name] { return zvk_test::threadsNamed(name) == 0; }));
  }
}

}  // namespace
}  // namespace zvk
