#include "tools/installer/PackageInstaller.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <boost/filesystem.hpp>

#include "tools/installer/MainPluginName.h"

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
  void move(const std::string& from, const std::string& to, const std::string& failure) {
    if (rename(from.c_str(), to.c_str()) != 0) throw Failure(systemError(failure));
    done_.emplace_back(from, to);
  }
  // False when something could not be put back.
  bool undo() {
    bool whole = true;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      if (rename(it->second.c_str(), it->first.c_str()) != 0) whole = false;
    }
    done_.clear();
    return whole;
  }

 private:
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

// The entries of `target` that are other versions of a main plug-in that the
// package brings: left beside the new one, they would still be loaded by the
// browser and could still be the version the plug-in reports.
std::vector<std::string> otherVersionsIn(const std::string& target,
                                         const std::vector<std::string>& incoming) {
  std::set<std::string> kinds;
  for (const std::string& name : incoming) {
    const std::string kind = mainPluginKind(name);
    if (!kind.empty()) kinds.insert(kind);
  }
  std::vector<std::string> others;
  if (kinds.empty()) return others;
  const std::set<std::string> replaced(incoming.begin(), incoming.end());
  for (const std::string& name : sortedNamesIn(target)) {
    if (!replaced.count(name) && kinds.count(mainPluginKind(name))) others.push_back(name);
  }
  return others;
}

// Moves each top-level entry of `staging` into `target` and the other versions
// of the main plug-ins it brings out of the way, keeping replaced and removed
// entries aside in `replaced`. On a failure everything moved so far goes back;
// `rolledBack` tells whether that worked.
void moveIntoPlace(const std::string& staging, const std::string& target,
                   const std::string& replaced, bool* rolledBack) {
  const std::vector<std::string> names = sortedNamesIn(staging);
  if (names.empty()) throw Failure("the package holds no files");
  const std::vector<std::string> others = otherVersionsIn(target, names);

  MoveJournal journal;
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

}  // namespace

bool installPackage(const std::string& package, const std::string& target, std::string* error) {
  std::string staging, replaced;
  bool installed = false, rolledBack = true;
  try {
    fs::create_directories(target);
    staging = makeTemporaryFolder(target, "zvk-staging");
    replaced = makeTemporaryFolder(target, "zvk-replaced");
    unpack(package, staging);
    moveIntoPlace(staging, target, replaced, &rolledBack);
    installed = true;
  } catch (const Failure& failure) {
    *error = failure.reason;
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
  return installed;
}

}  // namespace installer
}  // namespace zvk
