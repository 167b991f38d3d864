/*
 * Parses minisign public keys from base64 text and gathers those a build trusts, so that a
 * signature's key id can be looked up among them.
 */
#include "common/packageKeys.h"

#include <algorithm>

#include "common/sodiumSupport.h"
#include "talk/base/logging.h"

namespace zvk {
namespace {

const size_t kKeyBytes = 2 + 8 + 32;

}  // namespace

boost::optional<PackageKey> PackageKey::fromBase64(const std::string& base64) {
  uint8_t raw[kKeyBytes];
  // Both the exact length and the "Ed" tag must hold; bytes 2 to 9 are the id and 10 to 41 the
  // key.
  if (!decodeBase64Exactly(base64, raw, sizeof raw) || raw[0] != 'E' || raw[1] != 'd') {
    return boost::none;
  }
  PackageKey key;
  std::copy(raw + 2, raw + 10, key.id.begin());
  std::copy(raw + 10, raw + kKeyBytes, key.publicKey.begin());
  return key;
}

PackageKeyRing::PackageKeyRing(const std::vector<std::string>& base64Keys)
    : m_signed(!base64Keys.empty()) {
  for (const std::string& text : base64Keys) {
    if (boost::optional<PackageKey> key = PackageKey::fromBase64(text)) {
      m_keys.push_back(*key);
    } else {
      LOG(LS_ERROR) << "Package key left out, it is not a minisign public key: " << text;
    }
  }
}

std::vector<PackageKey> PackageKeyRing::keysWithId(const SigningKeyId& id) const {
  std::vector<PackageKey> found;
  for (const PackageKey& key : m_keys) {
    // Every key with the id is returned, so the verifier can try each one.
    if (key.id == id) found.push_back(key);
  }
  return found;
}

}  // namespace zvk
