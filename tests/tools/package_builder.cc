/*
 * Builds gzip-compressed tar packages in restricted pax format from a list of entries, for the
 * installer tests. writePackage writes a header for each entry and then writes data only for
 * regular files. A file with a nonzero contentAt becomes a sparse entry: writeHole feeds its hole
 * to the archive writer before the real content.
 */
#include "tests/tools/package_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace zvk {
namespace testing {

namespace {

// The writer skips the bytes of a hole, but counts them through its data
// calls: any buffer of the right length will do.
void writeHole(archive* writer, long long length) {
  // One mebibyte of zeros is made once and serves every hole; a 2500 MiB hole takes 2500 calls.
  static const std::vector<char> zeros(1 << 20);
  while (length > 0) {
    const size_t n = static_cast<size_t>(std::min<long long>(length, zeros.size()));
    archive_write_data(writer, zeros.data(), n);
    length -= static_cast<long long>(n);
  }
}

}  // namespace

void writePackage(const std::string& file, const std::vector<PackageEntry>& entries) {
  // archive_write_free runs whenever the pointer goes out of scope, including when the open below
  // throws.
  std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  archive_write_add_filter_gzip(writer.get());
  archive_write_set_format_pax_restricted(writer.get());
  if (archive_write_open_filename(writer.get(), file.c_str()) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(writer.get()));
  }
  for (const PackageEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, 0644);
    switch (e.kind) {
      case PackageEntry::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The size counts the hole as well: content "tail" placed at 100 gives a size of 104.
        archive_entry_set_size(entry, e.contentAt + static_cast<la_int64_t>(e.content.size()));
        if (e.contentAt > 0) {
          // Only the content's range is declared as data, so the bytes before it form a hole.
          archive_entry_sparse_add_entry(entry, e.contentAt,
                                         static_cast<la_int64_t>(e.content.size()));
        }
        break;
      case PackageEntry::kFolder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case PackageEntry::kLink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case PackageEntry::kHardLink:
        // A hard link is a regular-file header that names its target; no data is written for it,
        // because only kFile entries get data.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case PackageEntry::kFifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
    }
    archive_write_header(writer.get(), entry);
    if (e.kind == PackageEntry::kFile) {
      writeHole(writer.get(), e.contentAt);
      archive_write_data(writer.get(), e.content.data(), e.content.size());
    }
    archive_entry_free(entry);
  }
  // Closing the writer finishes the compressed stream, so the package file is complete only after
  // this call.
  archive_write_close(writer.get());
}

}  // namespace testing
}  // namespace zvk
