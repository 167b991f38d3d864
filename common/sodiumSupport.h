#ifndef COMMON_SODIUMSUPPORT_H_
#define COMMON_SODIUMSUPPORT_H_

// The two services of the cryptography library (libsodium) used besides
// hashing and signature checks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvk {

// Decodes padded standard base64 that stands for exactly `size` bytes: no
// other length, no stray characters or whitespace, no bits past the data.
bool decodeBase64Exactly(const std::string& text, uint8_t* out, size_t size);

// Starts the cryptography library once per process; false when it cannot run.
bool cryptoReady();

}  // namespace zvk

#endif  // COMMON_SODIUMSUPPORT_H_
