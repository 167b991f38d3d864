#ifndef COMMON_PACKAGEKEYS_H_
#define COMMON_PACKAGEKEYS_H_

// The vendor's public keys that installer packages must be signed with. They
// are fixed when the plug-in is built: a build without keys installs packages
// unverified (unsigned mode), a build with keys installs only packages that
// one of them signed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/optional.hpp>

namespace zvk {

typedef std::array<uint8_t, 8> SigningKeyId;

// One public key as minisign writes it: the base64 text of "Ed", an 8-byte
// key id and the 32-byte Ed25519 public key.
struct PackageKey {
  SigningKeyId id;
  std::array<uint8_t, 32> publicKey;

  // Null unless `base64` decodes (strictly) to those 42 bytes.
  static boost::optional<PackageKey> fromBase64(const std::string& base64);
};

// The keys a build trusts. A key text that does not decode is left out, but
// still counts as asking for verification: a damaged list refuses every
// package instead of falling back to installing unverified ones.
class PackageKeyRing {
 public:
  PackageKeyRing() = default;
  explicit PackageKeyRing(const std::vector<std::string>& base64Keys);

  // Whether packages must be verified.
  bool isSigned() const { return m_signed; }
  // The keys whose id is `id` (normally at most one).
  std::vector<PackageKey> keysWithId(const SigningKeyId& id) const;

 private:
  bool m_signed = false;
  std::vector<PackageKey> m_keys;
};

// The keys this build was configured with (ZVK_PACKAGE_KEYS).
PackageKeyRing builtInPackageKeys();

}  // namespace zvk

#endif  // COMMON_PACKAGEKEYS_H_
