#include "tools/installer/PackageInstaller.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "tools/installer/MainPluginName.h"

namespace fs = boost::filesystem;

namespace zvk {
namespace installer {
namespace {

class Failure {
 public:
  explicit Failure(std::string reason, InstallStatus status = InstallStatus::kFailed)
      : reason(std::move(reason)), status(status) {}
  std::string reason;
  InstallStatus status;
};

// The updater's own files, as the user's install or the system package lays
// them out beside each other; a package bringing one could replace the
// updater that checks the next package.
const char* const kUpdaterFiles[] = {"zvk-installer", "libzvkinstallplugin.so"};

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

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Anywhere in the package, in any case: a file system that ignores case
// would make a differently written name the same file.
void refuseUpdaterFiles(const std::string& name) {
  for (const std::string& part : componentsOf(name)) {
    for (const char* own : kUpdaterFiles) {
      if (equalIgnoringAsciiCase(part, own)) {
        throw Failure("Package refused: it carries the updater's own file " + name,
                      InstallStatus::kCarriesUpdaterFile);
      }
    }
  }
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
  refuseUpdaterFiles(name);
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
    case AE_IFREG: writeFile(reader, path, archive_entry_perm(entry)); return;
    case AE_IFLNK:
      checkLinkTarget(name, archive_entry_symlink(entry));
      if (symlink(archive_entry_symlink(entry), path.c_str()) != 0) {
        throw Failure(systemError("cannot link " + path));
      }
      return;
    default: throw Failure("special files are not installed: " + name);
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

// The renames of one install, so that a failure can put back everything
// moved so far, in reverse order.
class MoveJournal {
 public:
  explicit MoveJournal(int (*rename)(const char*, const char*)) : rename_(rename) {}
  void move(const std::string& from, const std::string& to, const std::string& failure) {
    if (rename_(from.c_str(), to.c_str()) != 0) throw Failure(systemError(failure));
    done_.emplace_back(from, to);
  }
  // False when something could not be put back.
  bool undo() {
    bool whole = true;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      if (rename_(it->second.c_str(), it->first.c_str()) != 0) whole = false;
    }
    done_.clear();
    return whole;
  }

 private:
  int (*rename_)(const char*, const char*);
  std::vector<std::pair<std::string, std::string>> done_;  // from, to
};

std::vector<std::string> sortedNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The main plug-ins a package brings, by kind: one version of each at most,
// since the browser would load both and the folder is to hold one.
std::map<std::string, std::string> incomingVersions(const std::vector<std::string>& incoming) {
  std::map<std::string, std::string> versions;
  for (const std::string& name : incoming) {
    const std::string kind = mainPluginKind(name);
    if (kind.empty()) continue;
    if (!versions.emplace(kind, mainPluginVersion(name)).second) {
      throw Failure("the package holds more than one " + kind + " main plug-in");
    }
  }
  return versions;
}

// The entries of `target` that are other versions of a main plug-in that the
// package brings: left beside the new one, they would still be loaded by the
// browser and could still be the version the plug-in reports. None may be
// newer than the one the package brings.
std::vector<std::string> otherVersionsIn(const std::string& target,
                                         const std::vector<std::string>& incoming) {
  const std::map<std::string, std::string> versions = incomingVersions(incoming);
  std::vector<std::string> others;
  if (versions.empty()) return others;
  const std::set<std::string> replaced(incoming.begin(), incoming.end());
  for (const std::string& name : sortedNamesIn(target)) {
    const auto brought = versions.find(mainPluginKind(name));
    if (brought == versions.end()) continue;
    const std::string installed = mainPluginVersion(name);
    if (compareVersions(brought->second, installed) < 0) {
      throw Failure(
          "Package refused: " + brought->second + " is older than the installed " + installed,
          InstallStatus::kOlderThanInstalled);
    }
    if (!replaced.count(name)) others.push_back(name);
  }
  return others;
}

// Moves each top-level entry of `staging` into `target` and the other versions
// of the main plug-ins it brings out of the way, keeping replaced and removed
// entries aside in `replaced`. On a failure everything moved so far goes back;
// `rolledBack` tells whether that worked.
void moveIntoPlace(const std::string& staging, const std::string& target,
                   const std::string& replaced, const InstallOptions& options, bool* rolledBack) {
  const std::vector<std::string> names = sortedNamesIn(staging);
  if (names.empty()) throw Failure("the package holds no files");
  const std::vector<std::string> others = otherVersionsIn(target, names);

  MoveJournal journal(options.rename);
  try {
    for (const std::string& name : names) {
      const std::string destination = target + "/" + name;
      struct stat st;
      if (lstat(destination.c_str(), &st) == 0) {
        journal.move(destination, replaced + "/" + name, "cannot replace " + destination);
      }
      journal.move(staging + "/" + name, destination, "cannot install " + destination);
    }
    for (const std::string& name : others) {
      const std::string older = target + "/" + name;
      journal.move(older, replaced + "/" + name, "cannot remove the other version " + older);
    }
  } catch (...) {
    *rolledBack = journal.undo();
    throw;
  }
}

// Holds the install lock of a target folder: flock on the folder's own
// descriptor, so that nothing is added to the folder, and the lock goes with
// the process however it ends.
class TargetLock {
 public:
  TargetLock(const std::string& target, std::chrono::milliseconds wait)
      : fd_(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) throw Failure(systemError("cannot open " + target));
    // flock has no time limit of its own; asking again now and then keeps
    // the bound without a signal that could cut into the install.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        close(fd_);
        throw Failure(systemError("cannot lock " + target));
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        close(fd_);
        throw Failure("another install into " + target + " did not end in time",
                      InstallStatus::kTargetBusy);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~TargetLock() { close(fd_); }
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;

 private:
  int fd_;
};

// Staging folders of an installer that was killed: with the lock held no
// other install is running, so they are only in the way. Folders of put-aside
// entries are kept: they may hold the only copy of something.
void removeAbandonedStaging(const std::string& target) {
  for (const std::string& name : sortedNamesIn(target)) {
    if (name.compare(0, 13, ".zvk-staging-") == 0) {
      boost::system::error_code ignored;
      fs::remove_all(target + "/" + name, ignored);
    }
  }
}

}  // namespace

InstallStatus installPackage(const std::string& package, const std::string& target,
                             std::string* error, const InstallOptions& options) {
  std::string staging, replaced;
  InstallStatus status = InstallStatus::kFailed;
  bool rolledBack = true;
  std::unique_ptr<TargetLock> lock;
  try {
    fs::create_directories(target);
    lock.reset(new TargetLock(target, options.lockWait));
    removeAbandonedStaging(target);
    staging = makeTemporaryFolder(target, "zvk-staging");
    replaced = makeTemporaryFolder(target, "zvk-replaced");
    unpack(package, staging);
    moveIntoPlace(staging, target, replaced, options, &rolledBack);
    status = InstallStatus::kInstalled;
  } catch (const Failure& failure) {
    *error = failure.reason;
    status = failure.status;
  } catch (const std::exception& e) {
    *error = e.what();
  }
  boost::system::error_code ignored;
  if (!staging.empty()) fs::remove_all(staging, ignored);
  // What could not be put back is still in there: kept, never deleted.
  if (!rolledBack) {
    *error += "; not everything could be put back, the rest is in " + replaced;
  } else if (!replaced.empty()) {
    fs::remove_all(replaced, ignored);
  }
  return status;
}

}  // namespace installer
}  // namespace zvk
