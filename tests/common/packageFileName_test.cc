/*
 * Checks that packageFileName keeps only the last path segment, turns each byte outside a safe set
 * into an underscore, and falls back to "package" when no segment is left.
 */
#include "common/packageFileName.h"

#include <string>

#include <gtest/gtest.h>

namespace zvk {
namespace {

TEST(PackageFileNameTest, KeepsOnlySafeCharactersOfTheLastSegment) {
  struct Case {
    std::string path;
    const char* name;
  };
  // Each byte counts alone: a two-byte character gives two underscores, an embedded NUL one. A
  // leading dot becomes an underscore, so ".." gives "_.".
  const Case cases[] = {
      {"/download/zvkplugin_2.91.0.7.tgz", "zvkplugin_2.91.0.7.tgz"},
      {"/a/b/Setup-1+x.pkg", "Setup-1+x.pkg"},
      {"/a/my file\".pkg", "my_file_.pkg"},
      {"/a/$(reboot);`x`.pkg", "__reboot___x_.pkg"},
      {"/a/\xc3\xa9t\xc3\xa9.pkg", "__t__.pkg"},
      {"/a/..", "_."},
      {"/a/.hidden", "_hidden"},
      {"/a/b\\..\\c", "b_.._c"},
      {"/a/", "package"},
      {"", "package"},
      {"plain", "plain"},
      {std::string("/a/x\0y", 6), "x_y"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, packageFileName(c.path)) << c.path;
}

}  // namespace
}  // namespace zvk
