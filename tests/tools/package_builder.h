#ifndef TESTS_TOOLS_PACKAGE_BUILDER_H_
#define TESTS_TOOLS_PACKAGE_BUILDER_H_

#include <string>
#include <vector>

namespace zvk {
namespace testing {

// One entry of a test package.
struct PackageEntry {
  enum Kind { kFile, kFolder, kLink, kHardLink, kFifo };
  Kind kind;
  std::string name;
  std::string content;  // file content, or the link's target
  // A file whose content starts this far in, after a hole (a sparse entry).
  long long contentAt = 0;
};

// Writes a gzip-compressed tar holding the entries, in order.
void writePackage(const std::string& file, const std::vector<PackageEntry>& entries);

}  // namespace testing
}  // namespace zvk

#endif  // TESTS_TOOLS_PACKAGE_BUILDER_H_
