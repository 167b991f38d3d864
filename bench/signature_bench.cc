// Milliseconds to check the signature of a 64 MiB package (hash, signature,
// global signature, file name), against a floor of one copy of the package,
// which gathering its download costs at least. The signature file is made
// in-process in the format minisign writes, with a key pair made here.

#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/packageVerifier.h"
#include "ratio_reporter.h"

namespace {

const size_t kSize = 64 << 20;
const char kName[] = "zvkplugin_3.1.4.1.tgz";

// Libsodium's encoded length counts the terminating nul, so building the string from data() stops
// just before it.
std::string base64(const std::vector<uint8_t>& bytes) {
  std::vector<char> text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL));
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  return text.data();
}

struct SignedPackage {
  std::vector<uint8_t> package;
  std::string signatureFile;
  std::string publicKey;

  // Builds a package, a fresh key pair and a signature file in the layout minisign writes. The
  // public key is two tag bytes, the eight-byte key id and the key. The signature line is two tag
  // bytes, the same id and a signature over the package's generic hash.
  SignedPackage() : package(kSize) {
    if (sodium_init() < 0) abort();
    for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i * 31);
    uint8_t pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> key = {'E', 'd'};
    key.insert(key.end(), id, id + 8);
    key.insert(key.end(), pk, pk + sizeof pk);
    publicKey = base64(key);

    uint8_t hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, package.data(), package.size(), nullptr, 0);
    std::vector<uint8_t> line = {'E', 'D'};
    line.insert(line.end(), id, id + 8);
    line.resize(line.size() + crypto_sign_BYTES);
    // Offset 10 skips the two tag bytes and the eight id bytes, so the signature fills the last
    // crypto_sign_BYTES of the line.
    crypto_sign_detached(&line[10], nullptr, hash, sizeof hash, sk);
    const std::string comment = std::string("timestamp:0\tfile:") + kName + "\thashed";
    // The global signature covers the signature bytes followed by the trusted comment, whose file
    // name is the same kName later passed to check.
    std::vector<uint8_t> global(line.begin() + 10, line.end());
    global.insert(global.end(), comment.begin(), comment.end());
    std::vector<uint8_t> globalSignature(crypto_sign_BYTES);
    crypto_sign_detached(globalSignature.data(), nullptr, global.data(), global.size(), sk);
    signatureFile = "untrusted comment: bench\n" + base64(line) + "\ntrusted comment: " + comment +
                    "\n" + base64(globalSignature) + "\n";
  }
};

const SignedPackage& signedPackage() {
  // Built on first use and shared by both benchmarks, so filling, hashing and signing 64 MiB stay
  // outside every timed loop.
  static const SignedPackage made;
  return made;
}

void BM_CheckSignature(benchmark::State& state) {
  const SignedPackage& p = signedPackage();
  const zvk::PackageVerifier verifier{zvk::PackageKeyRing({p.publicKey})};
  for (auto _ : state) {
    const zvk::SignatureVerdict verdict =
        verifier.check(p.package.data(), p.package.size(), p.signatureFile, kName);
    // A refused check stops the run with the verifier's reason instead of timing a refusal.
    if (!verdict.trusted) state.SkipWithError(verdict.refusal.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CheckSignature)->Unit(benchmark::kMillisecond);

// The floor: the package copied once.
void BM_CopyPackage(benchmark::State& state) {
  const SignedPackage& p = signedPackage();
  // Allocated before the loop so only the copy is timed; ClobberMemory keeps the copy from being
  // optimised away.
  std::vector<uint8_t> copy(kSize);
  for (auto _ : state) {
    std::memcpy(copy.data(), p.package.data(), kSize);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CopyPackage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Neither benchmark sets items, so the ratio compares real time per iteration, which is one 64
  // MiB package each.
  return zvkbench::RunWithRatios(argc, argv, {{"BM_CheckSignature", "BM_CopyPackage"}});
}
