#include "common/packageFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <boost/filesystem.hpp>

#include "talk/base/logging.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace {

// A leading "." is never part of a package's own name.
const char kPartialTemplate[] = "/.partial-package-XXXXXX";
const size_t kReadBackBlock = size_t(1) << 20;
const int kCreateTries = 8;

bool isSymbolicLink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// An exclusively locked new file; -1 with errno set when none could be made.
int createLocked(const std::string& folder, std::string* path) {
  for (int attempt = 0; attempt < kCreateTries; ++attempt) {
    std::vector<char> name(folder.begin(), folder.end());
    name.insert(name.end(), kPartialTemplate, kPartialTemplate + sizeof kPartialTemplate);
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Another process's clean-up may take the new file for a leftover before
    // it is locked: a file gone by then is made anew.
    struct stat status;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &status) == 0 && status.st_nlink > 0) {
      path->assign(name.data());
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

boost::optional<PackageHash> hashFile(int fd, size_t size) {
  PackageHasher hasher;
  std::unique_ptr<uint8_t[]> block(new uint8_t[kReadBackBlock]);
  for (size_t at = 0; at < size;) {
    const ssize_t got = pread(fd, block.get(), std::min(kReadBackBlock, size - at), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return boost::none;
    hasher.add(at, block.get(), static_cast<size_t>(got));
    at += static_cast<size_t>(got);
  }
  return hasher.finish(size);
}

// The file's descriptor after it is unlinked, -1 when it stays (someone holds
// it) or is no plain file (-2).
int unlinkUnheldFile(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -2;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -2;
  // Taken for the removal itself: a writer that makes its file meanwhile
  // finds it gone once it has the lock, and makes another.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ::unlink(path.c_str()) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

PackageFile::PackageFile(const std::string& folder, uint64_t maxBytes, bool hashes, size_t ringSize)
    : m_maxBytes(maxBytes) {
  if (isSymbolicLink(folder)) {
    throw std::runtime_error("the downloads folder " + folder + " is a symbolic link");
  }
  m_fd = createLocked(folder, &m_path);
  if (m_fd < 0) {
    throw std::runtime_error("could not create a package file in " + folder + ": " +
                             strerror(errno));
  }
  m_writer.reset(new PackageWriter(m_fd, hashes, ringSize));
}

PackageFile::~PackageFile() {
  if (!m_moved) discard();
  close();
}

bool PackageFile::fail(const std::string& why) {
  if (m_error.empty()) {
    m_error = why;
    LOG(LS_ERROR) << "Could not write the package " << m_path << ": " << why;
  }
  if (m_writer) m_writer->stop();
  return false;
}

bool PackageFile::write(size_t offset, const uint8_t* data, size_t length) {
  if (failed() || m_finished) return false;
  if (length > m_maxBytes || offset > m_maxBytes - length) {
    return fail("the package is larger than " + std::to_string(m_maxBytes) + " bytes");
  }
  if (!m_writer->add(offset, data, length)) return fail(m_writer->error());
  return true;
}

bool PackageFile::finish(size_t size) {
  if (failed() || m_finished) return false;
  if (size > m_maxBytes) return fail("the package is larger than " + std::to_string(m_maxBytes));
  if (!m_writer->finish()) return fail(m_writer->error());
  // Cuts what lay past the end, or adds the zeros of bytes that never came.
  if (ftruncate(m_fd, static_cast<off_t>(size)) != 0) return fail(strerror(errno));
  m_hash = m_writer->hash(size);
  m_writer.reset();
  m_size = size;
  m_finished = true;
  return true;
}

boost::optional<PackageHash> PackageFile::hash() {
  if (!m_finished || m_fd < 0) return boost::none;
  if (!m_hash) m_hash = hashFile(m_fd, m_size);
  return m_hash;
}

bool PackageFile::moveTo(const std::string& path) {
  if (!m_finished || m_moved || m_fd < 0) return false;
  if (::rename(m_path.c_str(), path.c_str()) != 0) return fail(strerror(errno));
  m_path = path;
  m_moved = true;
  return true;
}

void PackageFile::discard() {
  if (m_writer) m_writer->stop();
  if (m_fd >= 0 && !m_moved && !m_path.empty()) {
    ::unlink(m_path.c_str());
    m_path.clear();
  }
  close();
}

void PackageFile::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool PackageFile::isHeld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

void PackageFile::closeRemoved(std::vector<int>* descriptors) {
  for (int fd : *descriptors) ::close(fd);
  descriptors->clear();
}

boost::shared_ptr<std::vector<int> > PackageFile::removeUnheld(const std::string& folder,
                                                               const std::string& keep) {
  boost::shared_ptr<std::vector<int> > removed(new std::vector<int>, [](std::vector<int>* fds) {
    closeRemoved(fds);
    delete fds;
  });
  LOG(LS_INFO) << "Deleting all files from directory: " << folder;
  boost::system::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string path = it->path().string();
    if (path == keep) continue;
    const int fd = unlinkUnheldFile(path);
    if (fd >= 0) removed->push_back(fd);
    if (fd != -2 || isHeld(path)) continue;
    // A stale entry that stays is logged; the new package is put beside it.
    boost::system::error_code removal;
    fs::remove_all(it->path(), removal);
    if (removal) LOG(LS_WARNING) << "Could not remove " << path << ": " << removal.message();
  }
  LOG(LS_INFO) << "Files deletion complete";
  return removed;
}

}  // namespace zvk
