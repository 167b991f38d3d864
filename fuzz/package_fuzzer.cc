// Package files as they come off the network: whatever the archive holds,
// installing it never writes beside the target folder, and nothing left in
// the target (links included) leads out of it.
//
// Gzip-compressed inputs are used as they are; anything else is taken as a
// plain tar (which the installer reads as well) with its header checksums
// put right, see fixTarChecksums.
//
// Everything lives in one fixed sandbox folder, so seed packages can name
// paths in it absolutely: sandbox/target is the install target, and
// sandbox/outside with its file stands for the rest of the disk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <boost/filesystem.hpp>

#include "tools/installer/PackageInstaller.h"

namespace fs = boost::filesystem;

namespace {

const fs::path kSandbox = "/tmp/zvk-package-fuzzer";
const fs::path kTarget = kSandbox / "target";
const fs::path kPackage = kSandbox / "package.tgz";

typedef std::map<std::string, std::string> Listing;  // path to kind and size

// The sandbox outside the target, links not followed.
Listing listOutsideTarget() {
  Listing listing;
  for (fs::recursive_directory_iterator it(kSandbox), end; it != end; ++it) {
    if (it->path() == kTarget) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = it->symlink_status();
    std::string kind = std::to_string(status.type());
    if (status.type() == fs::regular_file) kind += ":" + std::to_string(fs::file_size(it->path()));
    listing[it->path().string()] = kind;
  }
  return listing;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

const Listing& setUpSandbox() {
  static Listing before;
  if (before.empty()) {
    fs::remove_all(kSandbox);
    fs::create_directories(kSandbox / "outside");
    writeFile(kSandbox / "outside" / "file", reinterpret_cast<const uint8_t*>("keep"), 4);
    writeFile(kPackage, nullptr, 0);
    before = listOutsideTarget();
  }
  return before;
}

// An uncompressed input is taken as a tar whose header checksums the fuzzer
// cannot be expected to keep right: they are set here, so that mutations of
// names, types and link targets reach the installer instead of being refused
// as damaged headers.
void fixTarChecksums(std::string* tar) {
  const size_t kBlock = 512, kSum = 148, kSumLength = 8, kSize = 124, kSizeLength = 12;
  size_t at = 0;
  while (at + kBlock <= tar->size()) {
    char* header = &(*tar)[at];
    if (std::all_of(header, header + kBlock, [](char c) { return c == 0; })) break;
    std::fill(header + kSum, header + kSum + kSumLength, ' ');
    unsigned sum = 0;
    for (size_t i = 0; i < kBlock; ++i) sum += static_cast<unsigned char>(header[i]);
    std::snprintf(header + kSum, kSumLength, "%06o", sum & 0777777);
    uint64_t size = 0;
    for (size_t i = kSize; i < kSize + kSizeLength && header[i] >= '0' && header[i] <= '7'; ++i) {
      size = size * 8 + static_cast<uint64_t>(header[i] - '0');
    }
    if (size > tar->size()) break;
    at += kBlock + (size + kBlock - 1) / kBlock * kBlock;
  }
}

bool isGzip(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

bool isInside(const fs::path& path, const fs::path& folder) {
  const std::string text = path.string(), prefix = folder.string() + "/";
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Every link in the target resolves to a place inside it (or loops).
void checkLinksStayInside() {
  const fs::path target = fs::canonical(kTarget);
  for (fs::recursive_directory_iterator it(kTarget), end; it != end; ++it) {
    if (!fs::is_symlink(it->symlink_status())) continue;
    boost::system::error_code error;
    const fs::path resolved = fs::weakly_canonical(it->path(), error);
    if (error) continue;  // a loop or a dangling chain leads nowhere
    if (resolved != target && !isInside(resolved, target)) {
      std::fprintf(stderr, "link %s leads to %s\n", it->path().c_str(), resolved.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Listing& before = setUpSandbox();
  fs::remove_all(kTarget);
  if (isGzip(data, size)) {
    writeFile(kPackage, data, size);
  } else {
    std::string tar(reinterpret_cast<const char*>(data), size);
    fixTarChecksums(&tar);
    writeFile(kPackage, reinterpret_cast<const uint8_t*>(tar.data()), tar.size());
  }

  std::string error;
  const bool installed =
      zvk::installer::installPackage(kPackage.string(), kTarget.string(), &error) ==
      zvk::installer::InstallStatus::kInstalled;
  if (!installed && error.empty()) std::abort();  // a refusal always says why
  // A refused package leaves the (new, empty) target as it was.
  if (!installed && !fs::is_empty(kTarget)) {
    std::fprintf(stderr, "a refused package left files behind (%s)\n", error.c_str());
    std::abort();
  }

  writeFile(kPackage, nullptr, 0);
  if (listOutsideTarget() != before) {
    std::fprintf(stderr, "the package wrote outside the target folder\n");
    std::abort();
  }
  checkLinksStayInside();
  return 0;
}
