/*
 * Implements the test helpers: TempFolder makes a uniquely named folder under the temporary folder
 * and removes it with all its contents; SandboxOsServices installs itself as the OS services while
 * it lives.
 */
#include "tests/common/os_test_support.h"

#include <fstream>

namespace fs = boost::filesystem;

namespace zvk {
namespace testing {

TempFolder::TempFolder(const std::string& tag) {
  fs::path made = fs::temp_directory_path() / fs::unique_path(tag + "-%%%%-%%%%-%%%%");
  fs::create_directories(made);
  path_ = made.string();
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  boost::system::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempFolder::touch(const std::string& relative) const {
  fs::path file = fs::path(path_) / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file.string()).flush();
}

SandboxOsServices::SandboxOsServices(std::string home, std::string data)
    : home_(std::move(home)), data_(std::move(data)) {
  setOsServices(this);
}

SandboxOsServices::~SandboxOsServices() { setOsServices(nullptr); }

}  // namespace testing
}  // namespace zvk
