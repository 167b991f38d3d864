/*
 * Hashes package bytes with BLAKE2b-512, either as they arrive or all at once, and judges a
 * minisign signature file against the build's key ring. PackageHasher follows the next expected
 * offset and gives up at the first gap. Its hash, or one taken over a whole buffer, goes into
 * PackageVerifier::judge. judge parses the file, narrows the keys by the file's key id, checks the
 * signature over the hash, then the global signature, then the single file name in the trusted
 * comment. The first step that fails gives the refusal.
 */
#include "common/packageVerifier.h"

#include <cstdio>
#include <vector>

#include <sodium.h>

#include "common/signatureFile.h"
#include "common/sodiumSupport.h"

namespace zvk {
namespace {

const char kHashedAlgorithm[] = "ED";
const char kLegacyAlgorithm[] = "Ed";
const char kFileField[] = "file:";

static_assert(std::tuple_size<PackageHash>::value == crypto_generichash_BYTES_MAX,
              "a package hash is BLAKE2b-512");

SignatureVerdict refused(const std::string& why) { return SignatureVerdict{false, why}; }

// As minisign prints it, so that it can be found in a key file: the id read
// as a little-endian number, in hex without leading zeros.
std::string keyIdText(const SigningKeyId& id) {
  std::string text;
  char digits[3];
  // The index counts down from size-1 to 0 without wrapping, so the bytes are printed last to
  // first: an id 34 12 00 00 00 00 00 00 reads "0000000000001234", which is cut to "1234".
  for (size_t i = id.size(); i-- > 0;) {
    std::snprintf(digits, sizeof digits, "%02X", id[i]);
    text += digits;
  }
  const size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? "0" : text.substr(first);
}

// The key among `candidates` whose signature `file` carries; null when none.
const PackageKey* signingKey(const std::vector<PackageKey>& candidates, const SignatureFile& file,
                             const PackageHash& hash) {
  // The signature covers the 64-byte hash, not the package bytes. When several keys share an id,
  // the first that verifies wins.
  for (const PackageKey& key : candidates) {
    if (crypto_sign_verify_detached(file.signature.data(), hash.data(), hash.size(),
                                    key.publicKey.data()) == 0) {
      return &key;
    }
  }
  return nullptr;
}

bool globalSignatureHolds(const SignatureFile& file, const PackageKey& key) {
  // The global signature is over the 64 signature bytes followed by the trusted comment's text.
  // Checking it with the key that verified the package ties the comment to that package.
  std::vector<uint8_t> signedText(file.signature.begin(), file.signature.end());
  signedText.insert(signedText.end(), file.trustedComment.begin(), file.trustedComment.end());
  return crypto_sign_verify_detached(file.globalSignature.data(), signedText.data(),
                                     signedText.size(), key.publicKey.data()) == 0;
}

// The NAMEs of the comment's "file:NAME" fields.
std::vector<std::string> signedFileNames(const std::string& comment) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t tab = comment.find('\t', start);
    // Fields split on tabs, and the last one runs to the end of the comment: "file:a.pkg\tts:1"
    // yields "a.pkg".
    const std::string field = comment.substr(start, tab == std::string::npos ? tab : tab - start);
    // This is a prefix match, so a bare "file:" field yields an empty name.
    if (field.compare(0, sizeof kFileField - 1, kFileField) == 0) {
      names.push_back(field.substr(sizeof kFileField - 1));
    }
    if (tab == std::string::npos) return names;
    start = tab + 1;
  }
}

SignatureVerdict checkFileName(const std::string& comment, const std::string& fileName) {
  const std::vector<std::string> names = signedFileNames(comment);
  if (names.empty()) return refused("the trusted comment names no file");
  if (names.size() > 1) return refused("the trusted comment names more than one file");
  if (names[0] != fileName) {
    return refused("signed for the file \"" + names[0] + "\", not \"" + fileName + "\"");
  }
  return SignatureVerdict{true, ""};
}

}  // namespace

PackageHasher::PackageHasher() : m_state(new crypto_generichash_blake2b_state) {
  // The output length is PackageHash's 64 bytes. When the library did not start or the init
  // failed, add() does nothing and finish() gives none.
  m_usable = cryptoReady() &&
             crypto_generichash_init(m_state.get(), nullptr, 0, PackageHash().size()) == 0;
}

PackageHasher::~PackageHasher() {}

void PackageHasher::add(size_t offset, const uint8_t* data, size_t length) {
  if (!m_usable || length == 0) return;
  // A gap or a failed update spoils the hasher for good. For example, 100 bytes at 0 and then 50
  // at 100 keep it usable, but a next add at 200 spoils it.
  m_usable = offset == m_hashed && crypto_generichash_update(m_state.get(), data, length) == 0;
  m_hashed += length;
}

boost::optional<PackageHash> PackageHasher::finish(size_t size) {
  // The count must match exactly: 150 bytes hashed and then finish(200) gives none.
  const bool whole = m_usable && m_hashed == size;
  // Cleared before the final step, so a second finish() gives none instead of finalizing the state
  // again.
  m_usable = false;
  PackageHash hash;
  if (!whole || crypto_generichash_final(m_state.get(), hash.data(), hash.size()) != 0) {
    return boost::none;
  }
  return hash;
}

PackageHash PackageHasher::hashOf(const uint8_t* data, size_t size) {
  PackageHash hash;
  crypto_generichash(hash.data(), hash.size(), data, size, nullptr, 0);
  return hash;
}

SignatureVerdict PackageVerifier::check(const uint8_t* package, size_t size,
                                        const std::string& signatureFile,
                                        const std::string& fileName) const {
  // The lambda holds the pointer and size and is called only inside judge, so the buffer need
  // outlive only this call.
  return judge([package, size] { return PackageHasher::hashOf(package, size); }, signatureFile,
               fileName);
}

SignatureVerdict PackageVerifier::check(const PackageHash& packageHash,
                                        const std::string& signatureFile,
                                        const std::string& fileName) const {
  // The reference stays valid because judge runs and returns within this call.
  return judge([&packageHash] { return packageHash; }, signatureFile, fileName);
}

SignatureVerdict PackageVerifier::judge(const std::function<PackageHash()>& packageHash,
                                        const std::string& signatureFile,
                                        const std::string& fileName) const {
  // This is checked first because every later step calls into the library.
  if (!cryptoReady()) return refused("the cryptography library could not start");
  std::string malformation;
  const boost::optional<SignatureFile> file = SignatureFile::parse(signatureFile, &malformation);
  if (!file) return refused("malformed signature file: " + malformation);
  // The legacy tag gets its own refusal, so the log tells an old signature apart from a damaged
  // file.
  if (file->algorithm == kLegacyAlgorithm) {
    return refused("legacy signature format (not prehashed), only \"ED\" signatures are accepted");
  }
  if (file->algorithm != kHashedAlgorithm) {
    return refused("malformed signature file: unknown algorithm");
  }
  const std::vector<PackageKey> candidates = m_keys.keysWithId(file->keyId);
  // The id is printed as minisign prints it, so it can be matched against a key file.
  if (candidates.empty()) return refused("signed by an unknown key " + keyIdText(file->keyId));
  const PackageKey* key = signingKey(candidates, *file, packageHash());
  if (!key) return refused("bad signature, the package is not what was signed");
  if (!globalSignatureHolds(*file, *key)) return refused("bad global signature");
  // The file name is checked last: a package signed for another name is refused here even though
  // both signatures hold.
  return checkFileName(file->trustedComment, fileName);
}

}  // namespace zvk
