// Package signature files: the parser and the whole check answer every text
// without failing; whatever the parser takes has the format's parts; and a
// package is trusted only for a file the parser takes, in the prehashed
// format, naming the package's file. The seeds hold a file that the key below
// made for the package below, so that mutations reach the signature checks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/packageVerifier.h"
#include "common/signatureFile.h"

namespace {

const char kSeedKey[] = "RWRO+b/4Hwo57sBL0MNXEQMst8joDGuUI4/9nrRQKHY5YSOTsSgXpkAJ";
const char kPackage[] = "the package the fuzzer signs";
const char kPackageName[] = "zvkplugin_3.1.4.1.tgz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zvk::PackageVerifier verifier{zvk::PackageKeyRing({kSeedKey})};
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string malformation;
  const boost::optional<zvk::SignatureFile> file = zvk::SignatureFile::parse(text, &malformation);
  if (file) {
    if (file->algorithm.size() != 2) std::abort();
    if (file->trustedComment.find_first_of("\r\n") != std::string::npos) std::abort();
  } else if (malformation.empty()) {
    std::abort();
  }

  const zvk::SignatureVerdict verdict = verifier.check(reinterpret_cast<const uint8_t*>(kPackage),
                                                       sizeof kPackage - 1, text, kPackageName);
  if (verdict.trusted != verdict.refusal.empty()) std::abort();
  if (verdict.trusted &&
      (!file || file->algorithm != "ED" ||
       file->trustedComment.find(std::string("file:") + kPackageName) == std::string::npos)) {
    std::abort();
  }
  return 0;
}
