#ifndef COMMON_SIGNATUREFILE_H_
#define COMMON_SIGNATUREFILE_H_

// A package's signature file in the minisign format, taken apart. Four lines,
// each ended by "\n" or "\r\n" and nothing after the fourth:
//   untrusted comment: <anything, not signed>
//   base64 of: algorithm (2 bytes), key id (8 bytes), Ed25519 signature (64)
//   trusted comment: <text>
//   base64 of the global signature (64 bytes), over the signature and the text
// Only the form is judged here; what it vouches for is PackageVerifier's part.

#include <array>
#include <cstdint>
#include <string>

#include <boost/optional.hpp>

#include "common/packageKeys.h"

namespace zvk {

struct SignatureFile {
  typedef std::array<uint8_t, 64> Signature;

  std::string algorithm;  // two characters: "ED" (prehashed) or "Ed" (legacy)
  SigningKeyId keyId;
  Signature signature;
  std::string trustedComment;  // the text after "trusted comment: "
  Signature globalSignature;

  // Null, with the reason in `malformation`, unless `text` has that form.
  static boost::optional<SignatureFile> parse(const std::string& text, std::string* malformation);
};

}  // namespace zvk

#endif  // COMMON_SIGNATUREFILE_H_
