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

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/optional.hpp>

#include "common/packageKeys.h"

struct crypto_generichash_blake2b_state;

namespace zvk {

// The BLAKE2b-512 hash of a package, which an "ED" signature covers.
typedef std::array<uint8_t, 64> PackageHash;

// Takes the hash of a download's bytes as they arrive, so that checking a
// large package need not wait for a pass over all of it once it is complete.
// Bytes count only in order: a delivery that does not start where the one
// before ended spoils the hash, and the whole package is hashed instead.
// One thread at a time.
class PackageHasher {
 public:
  PackageHasher();
  ~PackageHasher();
  PackageHasher(const PackageHasher&) = delete;
  PackageHasher& operator=(const PackageHasher&) = delete;

  void add(size_t offset, const uint8_t* data, size_t length);
  // The hash of the bytes added when they were exactly `size` bytes, all in
  // order; none otherwise. Ends the hasher: later calls give none.
  boost::optional<PackageHash> finish(size_t size);

  static PackageHash hashOf(const uint8_t* data, size_t size);

 private:
  std::unique_ptr<crypto_generichash_blake2b_state> m_state;
  size_t m_hashed = 0;
  bool m_usable = false;
};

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
  // The same for a package whose hash was taken as it arrived.
  SignatureVerdict check(const PackageHash& packageHash, const std::string& signatureFile,
                         const std::string& fileName) const;

 private:
  // The hash is asked for only once the signature file is worth a check.
  SignatureVerdict judge(const std::function<PackageHash()>& packageHash,
                         const std::string& signatureFile, const std::string& fileName) const;

  PackageKeyRing m_keys;
};

}  // namespace zvk

#endif  // COMMON_PACKAGEVERIFIER_H_
