#ifndef TESTS_COMMON_MINISIGN_TOOL_H_
#define TESTS_COMMON_MINISIGN_TOOL_H_

// Key pairs and signatures made by the real minisign tool, as the vendor's
// release engineers make them, so that the tests check what the tool writes
// and not what we think it writes. Secret keys have no password (-W).

#include <string>

namespace zvk {
namespace testing {

// Whether the minisign tool can be run; tests that need it skip otherwise.
bool minisignAvailable();

class MinisignKeyPair {
 public:
  // Makes the pair NAME.pub / NAME.key in `folder`.
  MinisignKeyPair(const std::string& folder, const std::string& name);
  // Uses an existing secret key (and its public key file beside it, NAME.pub
  // for NAME.key).
  explicit MinisignKeyPair(const std::string& secretKeyFile);

  // The base64 line of the public key, as ZVK_PACKAGE_KEYS takes it.
  const std::string& publicKey() const { return publicKey_; }
  // Signs `file` into `file`.minisig and returns that file's text; `legacy`
  // asks for the old unhashed format.
  std::string sign(const std::string& file, bool legacy = false) const;

 private:
  std::string secretKeyFile_;
  std::string publicKey_;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);

}  // namespace testing
}  // namespace zvk

#endif  // TESTS_COMMON_MINISIGN_TOOL_H_
