#include "tools/installer/PackageInstaller.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <boost/filesystem.hpp>

namespace fs = boost::filesystem;

namespace zvk {
namespace installer {
namespace {

class Failure {
 public:
  explicit Failure(std::string reason) : reason(std::move(reason)) {}
  std::string reason;
};

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The reader does not always leave a text behind when it fails.
std::string archiveError(archive* reader) {
  const char* text = archive_error_string(reader);
  return text ? text : "unreadable archive";
}

std::vector<std::string> componentsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// A relative path inside the package: no leading "/", no "..", "." parts dropped.
std::string checkedEntryName(const char* raw) {
  if (!raw || !*raw) throw Failure("an entry has no name");
  const std::string name = raw;
  if (name[0] == '/') throw Failure("absolute path in package: " + name);
  std::string cleaned;
  for (const std::string& part : componentsOf(name)) {
    if (part == "..") throw Failure("path leaves the target: " + name);
    if (part == ".") continue;
    cleaned += (cleaned.empty() ? "" : "/") + part;
  }
  return cleaned;
}

// Links may only point sideways or down inside the package.
void checkLinkTarget(const std::string& name, const char* target) {
  if (!target || !*target) throw Failure("link without a target: " + name);
  if (target[0] == '/') throw Failure("link leaves the target: " + name);
  for (const std::string& part : componentsOf(target)) {
    if (part == "..") throw Failure("link leaves the target: " + name);
  }
}

// Makes the parent folders of `relative` below `root`, never passing through a link.
void makeParents(const std::string& root, const std::string& relative) {
  std::vector<std::string> parts = componentsOf(relative);
  std::string path = root;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    path += "/" + parts[i];
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) throw Failure("entry goes through a non-folder: " + relative);
    } else if (mkdir(path.c_str(), 0755) != 0) {
      throw Failure(systemError("cannot make " + path));
    }
  }
}

void writeFile(archive* reader, const std::string& path, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      (mode & 0755) | 0600);
  if (fd < 0) throw Failure(systemError("cannot write " + path));
  const void* block;
  size_t size;
  la_int64_t offset;
  int status;
  while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
    const char* data = static_cast<const char*>(block);
    // A 32-bit build's off_t may hold 32 bits only: an offset past that must
    // fail, never wrap around to another place in the file.
    const off_t position = static_cast<off_t>(offset);
    if (position != offset) errno = EFBIG;
    if (position != offset || lseek(fd, position, SEEK_SET) < 0) {
      close(fd);
      throw Failure(systemError("cannot write " + path));
    }
    while (size > 0) {
      const ssize_t n = write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fd);
        throw Failure(systemError("cannot write " + path));
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  const bool complete = status == ARCHIVE_EOF;
  if (close(fd) != 0) throw Failure(systemError("cannot write " + path));
  if (!complete) throw Failure("damaged package: " + archiveError(reader));
}

void unpackEntry(archive* reader, archive_entry* entry, const std::string& staging) {
  const std::string name = checkedEntryName(archive_entry_pathname(entry));
  if (name.empty()) return;  // the package's own top folder "."
  if (archive_entry_hardlink(entry)) throw Failure("hard links are not installed: " + name);
  makeParents(staging, name);
  const std::string path = staging + "/" + name;
  switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: {
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
      if (mkdir(path.c_str(), 0755) != 0) throw Failure(systemError("cannot make " + path));
      return;
    }
    case AE_IFREG:
      writeFile(reader, path, archive_entry_perm(entry));
      return;
    case AE_IFLNK:
      checkLinkTarget(name, archive_entry_symlink(entry));
      if (symlink(archive_entry_symlink(entry), path.c_str()) != 0) {
        throw Failure(systemError("cannot link " + path));
      }
      return;
    default:
      throw Failure("special files are not installed: " + name);
  }
}

void unpack(const std::string& package, const std::string& staging) {
  std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_filename(reader.get(), package.c_str(), 64 * 1024) != ARCHIVE_OK) {
    throw Failure("cannot read package " + package + ": " + archiveError(reader.get()));
  }
  archive_entry* entry;
  int status;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    unpackEntry(reader.get(), entry, staging);
  }
  if (status != ARCHIVE_EOF) {
    throw Failure("damaged package: " + archiveError(reader.get()));
  }
}

std::string makeTemporaryFolder(const std::string& inside, const char* tag) {
  std::string pattern = inside + "/." + tag + "-XXXXXX";
  if (!mkdtemp(&pattern[0])) throw Failure(systemError("cannot make a folder in " + inside));
  return pattern;
}

// Moves each top-level entry of `staging` into `target`, keeping replaced
// entries aside in `replaced`; on a failure everything moved so far goes back.
void moveIntoPlace(const std::string& staging, const std::string& target,
                   const std::string& replaced) {
  std::vector<std::string> names;
  for (const fs::directory_entry& item : fs::directory_iterator(staging)) {
    names.push_back(item.path().filename().string());
  }
  if (names.empty()) throw Failure("the package holds no files");

  std::vector<std::pair<std::string, bool>> moved;  // name, whether an older entry was set aside
  try {
    for (const std::string& name : names) {
      const std::string destination = target + "/" + name;
      struct stat st;
      const bool existed = lstat(destination.c_str(), &st) == 0;
      if (existed && rename(destination.c_str(), (replaced + "/" + name).c_str()) != 0) {
        throw Failure(systemError("cannot replace " + destination));
      }
      if (rename((staging + "/" + name).c_str(), destination.c_str()) != 0) {
        const Failure failure(systemError("cannot install " + destination));
        if (existed) rename((replaced + "/" + name).c_str(), destination.c_str());
        throw failure;
      }
      moved.emplace_back(name, existed);
    }
  } catch (const Failure&) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      const std::string destination = target + "/" + it->first;
      rename(destination.c_str(), (staging + "/" + it->first).c_str());
      if (it->second) rename((replaced + "/" + it->first).c_str(), destination.c_str());
    }
    throw;
  }
}

}  // namespace

bool installPackage(const std::string& package, const std::string& target, std::string* error) {
  std::string staging, replaced;
  bool installed = false;
  try {
    fs::create_directories(target);
    staging = makeTemporaryFolder(target, "zvk-staging");
    replaced = makeTemporaryFolder(target, "zvk-replaced");
    unpack(package, staging);
    moveIntoPlace(staging, target, replaced);
    installed = true;
  } catch (const Failure& failure) {
    *error = failure.reason;
  } catch (const std::exception& e) {
    *error = e.what();
  }
  boost::system::error_code ignored;
  if (!staging.empty()) fs::remove_all(staging, ignored);
  if (!replaced.empty()) fs::remove_all(replaced, ignored);
  return installed;
}

}  // namespace installer
}  // namespace zvk
