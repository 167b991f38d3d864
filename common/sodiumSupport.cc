#include "common/sodiumSupport.h"

#include <sodium.h>

namespace zvk {

bool decodeBase64Exactly(const std::string& text, uint8_t* out, size_t size) {
  size_t decoded = 0;
  // Without an end pointer the whole text must be consumed.
  return sodium_base642bin(out, size, text.data(), text.size(), nullptr, &decoded, nullptr,
                           sodium_base64_VARIANT_ORIGINAL) == 0 &&
         decoded == size;
}

bool cryptoReady() {
  // Safe to call from any thread and any number of times; 1 means "already".
  return sodium_init() >= 0;
}

}  // namespace zvk
