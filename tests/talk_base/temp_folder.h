#ifndef TESTS_TALK_BASE_TEMP_FOLDER_H_
#define TESTS_TALK_BASE_TEMP_FOLDER_H_

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <boost/filesystem.hpp>

namespace talk_base {
namespace testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (boost::filesystem::temp_directory_path() / "zvk-test-XXXXXX").string();
    if (mkdtemp(&pattern[0])) path_ = pattern;
  }
  ~TempFolder() {
    boost::system::error_code ignored;
    if (!path_.empty()) boost::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace testing
}  // namespace talk_base

#endif  // TESTS_TALK_BASE_TEMP_FOLDER_H_
