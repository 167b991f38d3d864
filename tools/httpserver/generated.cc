/*
 * Recognises generated-body paths and produces their bytes from a fixed pattern, so bodies of any
 * size need no file and no full buffer. generatedSize turns a path into a byte count, and
 * fillGenerated serves any slice of it in any order, because each byte depends only on its offset.
 */
#include "tools/httpserver/generated.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zvk {
namespace httpserver {

namespace {
const char kPrefix[] = "/generated/";
const char kSuffix[] = ".bin";
const uint64_t kLargest = uint64_t(1) << 32;
}  // namespace

bool generatedSize(const std::string& urlPath, uint64_t* size) {
  const size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
  if (urlPath.size() <= prefix + suffix || urlPath.compare(0, prefix, kPrefix) != 0 ||
      urlPath.compare(urlPath.size() - suffix, suffix, kSuffix) != 0) {
    return false;
  }
  const std::string digits = urlPath.substr(prefix, urlPath.size() - prefix - suffix);
  // More than ten digits is refused before converting. Ten digits stay below 10^10, so value
  // cannot overflow 64 bits before the kLargest check.
  if (digits.size() > 10) return false;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > kLargest) return false;
  *size = value;
  return true;
}

void fillGenerated(uint64_t offset, char* out, size_t length) {
  // The pattern repeats every 65536 bytes: one period, copied in slices.
  static const std::vector<char> period = [] {
    std::vector<char> bytes(65536);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>((i * 31 + (i >> 8)) & 0xff);
    return bytes;
  }();
  while (length) {
    // Adding 65536 to i adds 65536*31 and 256 to the sum, both multiples of 256, which gives the
    // period. For example, offset 70000 starts at byte 4464 of the period.
    const size_t at = static_cast<size_t>(offset % period.size());
    const size_t n = std::min(length, period.size() - at);
    std::memcpy(out, period.data() + at, n);
    out += n;
    offset += n;
    length -= n;
  }
}

}  // namespace httpserver
}  // namespace zvk
