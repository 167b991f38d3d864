/*
 * Runs the minisign tool through std::system to make key pairs and signatures for tests, and reads
 * and writes whole files. A pair is known by its secret key file; the public key file is found by
 * swapping the .key ending for .pub, and the public key given out is that file's second line.
 */
#include "tests/common/minisign_tool.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zvk {
namespace testing {
namespace {

// Runs a command line of paths without blanks, with no input; throws unless
// it exits 0.
void run(const std::string& command) {
  // All three standard streams are redirected so the tool can neither prompt nor write into the
  // test output; any nonzero status becomes the exception.
  const std::string line = command + " </dev/null >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string publicKeyFileOf(const std::string& secretKeyFile) {
  // For dir/a.key the result is dir/a.pub; a name without .key gives npos, substr keeps the whole
  // name and .pub is just appended.
  const size_t dot = secretKeyFile.rfind(".key");
  return secretKeyFile.substr(0, dot) + ".pub";
}

// The second line of a minisign.pub.
std::string base64LineOf(const std::string& publicKeyFile) {
  std::istringstream lines(readWholeFile(publicKeyFile));
  std::string comment, key;
  // The first line, a comment, is read only to be skipped.
  std::getline(lines, comment);
  std::getline(lines, key);
  return key;
}

}  // namespace

bool minisignAvailable() { return std::system("minisign -v >/dev/null 2>&1") == 0; }

MinisignKeyPair::MinisignKeyPair(const std::string& folder, const std::string& name)
    : secretKeyFile_(folder + "/" + name + ".key") {
  // The key files are made before the next line reads the public one back.
  run("minisign -G -W -p " + publicKeyFileOf(secretKeyFile_) + " -s " + secretKeyFile_);
  publicKey_ = base64LineOf(publicKeyFileOf(secretKeyFile_));
}

MinisignKeyPair::MinisignKeyPair(const std::string& secretKeyFile)
    : secretKeyFile_(secretKeyFile), publicKey_(base64LineOf(publicKeyFileOf(secretKeyFile))) {}

std::string MinisignKeyPair::sign(const std::string& file, bool legacy) const {
  run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s " + secretKeyFile_ + " -m " + file);
  return readWholeFile(file + ".minisig");
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeWholeFile(const std::string& path, const std::string& text) {
  std::ofstream(path.c_str(), std::ios::binary) << text;
}

}  // namespace testing
}  // namespace zvk
