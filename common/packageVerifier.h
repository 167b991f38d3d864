#ifndef COMMON_PACKAGEVERIFIER_H_
#define COMMON_PACKAGEVERIFIER_H_

// Whether a downloaded package may be installed, judged by its minisign
// signature file against the build's keys. A package is trusted only when:
// the file has the format's form; its algorithm is "ED" (the signature is over
// the BLAKE2b-512 hash of the package; the legacy unhashed "Ed" is refused, so
// one format is accepted); its key id is that of a built-in key, and the
// signature verifies with that key; the global signature verifies over the
// signature and the trusted comment's text; and that text has exactly one
// tab-separated field "file:NAME" whose NAME is the name the package was asked
// for under, so a signed package cannot be served as another one.
// No state beyond the keys; any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/packageKeys.h"

namespace zvk {

struct SignatureVerdict {
  bool trusted;
  std::string refusal;  // why not, when not trusted
};

class PackageVerifier {
 public:
  explicit PackageVerifier(const PackageKeyRing& keys) : m_keys(keys) {}

  // `fileName`: the last segment of the package URL's decoded path.
  SignatureVerdict check(const uint8_t* package, size_t size, const std::string& signatureFile,
                         const std::string& fileName) const;

 private:
  PackageKeyRing m_keys;
};

}  // namespace zvk

#endif  // COMMON_PACKAGEVERIFIER_H_
