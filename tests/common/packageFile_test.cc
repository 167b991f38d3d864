// The package written to disk as it arrives: the file holds exactly the bytes
// an in-memory download would have installed and its hash is the one-shot
// hash of that file, whatever the order of the deliveries; a write that
// fails or passes the bound leaves no file behind; a file that nobody holds
// any more is a leftover that the next clean-up removes.

#include "common/packageFile.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/common/os_test_support.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace {

std::string packageOf(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 777;
  for (char& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 16);
  }
  return bytes;
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  return body.str();
}

const uint8_t* at(const std::string& bytes, size_t offset) {
  return reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
}

// The entries of a folder, by name.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder), end; it != end; ++it) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PackageFileTest : public ::testing::Test {
 protected:
  testing::TempFolder folder{"zvk-package-file"};
};

TEST_F(PackageFileTest, HoldsTheInstalledBytesAndTheirOneShotHashWhateverTheDeliveries) {
  const std::string package = packageOf(5 << 20);
  struct Delivery {
    size_t offset, length;
  };
  struct Case {
    const char* name;
    std::vector<Delivery> deliveries;
    size_t size;  // what the download counted: the sum of the deliveries
    std::string installed;
  };
  const size_t n = package.size(), half = n / 2;
  const std::string zeros(half, '\0');
  const Case cases[] = {
      {"in order", {{0, half}, {half, n - half}}, n, package},
      {"one delivery", {{0, n}}, n, package},
      {"second half first", {{half, n - half}, {0, half}}, n, package},
      // A browser that sends a part again: the later bytes stand, and the
      // package is as long as all that was delivered.
      {"a part sent again",
       {{0, half}, {0, half}, {half, n - half}},
       n + half,
       package + std::string(half, '\0')},
      {"a gap that never came", {{half, n - half}}, n - half, zeros},
      {"empty", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool hashes : {true, false}) {
      PackageFile file(folder.path(), uint64_t(1) << 40, hashes);
      for (const Delivery& d : c.deliveries) {
        ASSERT_TRUE(file.write(d.offset, at(package, d.offset), d.length));
      }
      ASSERT_TRUE(file.finish(c.size));
      const std::string written = contentOf(file.path());
      EXPECT_TRUE(written == c.installed) << "file of " << written.size() << " bytes";
      const boost::optional<PackageHash> hash = file.hash();
      ASSERT_TRUE(hash);
      EXPECT_TRUE(*hash == PackageHasher::hashOf(at(written, 0), written.size()));
    }
  }
  EXPECT_TRUE(entries(folder.path()).empty()) << "files never moved to a name are removed";
}

TEST_F(PackageFileTest, MovedToItsNameItStaysAndIsHeldUntilItsObjectGoes) {
  const std::string package = packageOf(1000);
  const std::string named = folder.path() + "/zvkplugin_1.2.3.4.tgz";
  {
    PackageFile file(folder.path(), 4096, true);
    ASSERT_TRUE(file.write(0, at(package, 0), package.size()));
    EXPECT_FALSE(file.moveTo(named)) << "only a finished package gets its name";
    ASSERT_TRUE(file.finish(package.size()));
    ASSERT_TRUE(file.moveTo(named));
    EXPECT_EQ(named, file.path());
    EXPECT_TRUE(PackageFile::isHeld(named));
    PackageFile::removeUnheld(folder.path(), "");
    EXPECT_EQ(std::vector<std::string>{"zvkplugin_1.2.3.4.tgz"}, entries(folder.path()));
  }
  EXPECT_EQ(package, contentOf(named));
  EXPECT_FALSE(PackageFile::isHeld(named));
}

TEST_F(PackageFileTest, PassingTheBoundFailsAndLeavesNoFile) {
  const std::string package = packageOf(300);
  struct Case {
    const char* name;
    size_t offset, length;
  };
  const Case cases[] = {
      {"one delivery too long", 0, 300},
      {"a delivery past the end", 250, 50},
      {"an offset that wraps", size_t(0) - 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageFile file(folder.path(), 256, true);
    EXPECT_FALSE(file.write(c.offset, at(package, 0), c.length));
    EXPECT_FALSE(file.error().empty());
    EXPECT_FALSE(file.write(0, at(package, 0), 1)) << "a failed file takes nothing more";
    EXPECT_FALSE(file.finish(1));
    EXPECT_FALSE(file.hash());
  }
  {
    PackageFile file(folder.path(), 256, true);
    ASSERT_TRUE(file.write(0, at(package, 0), 256));
    EXPECT_FALSE(file.finish(257)) << "a package counted longer than the bound";
  }
  EXPECT_TRUE(entries(folder.path()).empty());
}

// A file-size limit stands in for a full disk: the write fails midway with
// the same meaning. The bytes are written a moment after they are handed
// over, so the failure is told by a later write or, at the latest, by the end.
TEST_F(PackageFileTest, AWriteThatFailsMidwayLeavesTheFolderAsItWas) {
  folder.touch("earlier.tgz");
  const std::string package = packageOf(64 << 10);
  struct rlimit before;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = before;
  limited.rlim_cur = 16 << 10;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
  bool firstTaken, finished;
  std::string error;
  {
    PackageFile file(folder.path(), uint64_t(1) << 40, true);
    firstTaken = file.write(0, at(package, 0), 8 << 10);
    file.write(8 << 10, at(package, 8 << 10), package.size() - (8 << 10));
    finished = file.finish(package.size());
    error = file.error();
    EXPECT_FALSE(file.write(0, at(package, 0), 1)) << "a failed file takes nothing more";
  }
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(firstTaken);
  EXPECT_FALSE(finished);
  EXPECT_NE(std::string::npos, error.find("too large")) << error;
  EXPECT_EQ(std::vector<std::string>{"earlier.tgz"}, entries(folder.path()));
}

TEST_F(PackageFileTest, CleanUpRemovesLeftoversAndKeepsWhatIsHeld) {
  // A crashed browser's partial file: it looks like ours but nobody holds it.
  folder.touch(".partial-package-Ab12Cd");
  folder.touch("zvkplugin_1.0.0.1.tgz");
  folder.touch("old/inside");
  PackageFile running(folder.path(), 4096, false);
  PackageFile kept(folder.path(), 4096, false);
  PackageFile::removeUnheld(folder.path(), kept.path());
  std::vector<std::string> expected = {fs::path(running.path()).filename().string(),
                                       fs::path(kept.path()).filename().string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, entries(folder.path()));
}

TEST_F(PackageFileTest, ADownloadsFolderThatIsASymbolicLinkIsNotFollowed) {
  testing::TempFolder elsewhere("zvk-package-elsewhere");
  const std::string link = folder.path() + "/downloads";
  fs::create_symlink(elsewhere.path(), link);
  EXPECT_THROW(PackageFile(link, 4096, false), std::runtime_error);
  EXPECT_TRUE(entries(elsewhere.path()).empty());
  EXPECT_THROW(PackageFile(folder.path() + "/gone", 4096, false), std::runtime_error);
}

}  // namespace
}  // namespace zvk
