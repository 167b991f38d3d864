#ifndef COMMON_PACKAGEFILE_H_
#define COMMON_PACKAGEFILE_H_

// A downloaded package written to disk as it arrives, delivery by delivery,
// and hashed on the way, both on a thread of their own (PackageWriter), so
// that the plug-in never holds more than a few MiB of it, the browser's main
// thread only hands the bytes over, and the end of a download has little
// left to do. The bytes are written where the browser says they belong; the
// package is the first `size` bytes once the download ends, bytes that
// never arrived reading as zero (the in-memory download's meaning).
//
// The file starts under a partial name of its own in the downloads folder
// (one a package name never takes) and is locked for as long as the object
// lives: a partial or handed-over file that nobody holds is a leftover, for
// instance of a browser that crashed, and removeUnheld() removes it, in this
// process or another. The file goes when the object goes, unless it was
// finished and moved to its name; a moved package stays, unlocked.
// One thread at a time.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "common/packageVerifier.h"
#include "common/packageWriter.h"

namespace zvk {

class PackageFile {
 public:
  // A new, empty partial file in `folder`, which must exist and not be a
  // symbolic link; writes past `maxBytes` fail; the bytes pass through a
  // ring of `ringSize` (PackageWriter). Throws std::runtime_error with the
  // reason when the file cannot be made.
  PackageFile(const std::string& folder, uint64_t maxBytes, bool hashes,
              size_t ringSize = PackageWriter::kDefaultRingSize);
  ~PackageFile();
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // False once the package went past the bound or a write failed (the disk
  // full, a file-size limit, the folder gone); error() says why. The writes
  // themselves happen a moment later: a failed one is told by the next
  // call, or by finish().
  bool write(size_t offset, const uint8_t* data, size_t length);
  // How many bytes write() takes now without waiting for the writes before
  // (PackageWriter::room).
  size_t room() { return m_writer ? m_writer->room() : std::numeric_limits<size_t>::max(); }
  // Waits for the writes, then ends the package at `size` bytes and closes
  // it for writing.
  bool finish(size_t size);
  // After finish(): the hash of the finished file, taken as it arrived, or
  // read back from it when the bytes came out of order. None on a read error.
  boost::optional<PackageHash> hash();
  // After finish(): gives the file its name (a rename in its folder); the
  // lock is held until the object goes.
  bool moveTo(const std::string& path);
  // Stops hashing and removes the file now (a download cut or refused).
  void discard();

  const std::string& path() const { return m_path; }
  // The finished package's length.
  size_t size() const { return m_size; }
  const std::string& error() const { return m_error; }
  bool failed() const { return !m_error.empty(); }

  // Removes every entry of `folder` that no PackageFile holds, except `keep`
  // (a path in it); logs as the updater always did. An entry that cannot be
  // removed is logged and left. A removed file's blocks are freed only when
  // the returned descriptors close (with the last holder): for a package of
  // hundreds of MiB that takes a while, which the caller can spend elsewhere.
  static boost::shared_ptr<std::vector<int> > removeUnheld(const std::string& folder,
                                                           const std::string& keep);
  // Closes the descriptors removeUnheld() gave.
  static void closeRemoved(std::vector<int>* descriptors);
  // Whether `path` is held by a live PackageFile, here or in another process.
  static bool isHeld(const std::string& path);

 private:
  bool fail(const std::string& why);
  void close();

  std::string m_path;
  int m_fd = -1;
  const uint64_t m_maxBytes;
  std::unique_ptr<PackageWriter> m_writer;
  boost::optional<PackageHash> m_hash;
  size_t m_size = 0;
  bool m_finished = false;
  bool m_moved = false;
  std::string m_error;
};
typedef boost::shared_ptr<PackageFile> PackageFilePtr;

}  // namespace zvk

#endif  // COMMON_PACKAGEFILE_H_
