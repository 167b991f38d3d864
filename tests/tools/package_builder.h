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
};

// Writes a gzip-compressed tar holding the entries, in order.
void writePackage(const std::string& file, const std::vector<PackageEntry>& entries);

}  // namespace testing
}  // namespace zvk

#endif  // TESTS_TOOLS_PACKAGE_BUILDER_H_
