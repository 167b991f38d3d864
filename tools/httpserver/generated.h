#ifndef TOOLS_HTTPSERVER_GENERATED_H_
#define TOOLS_HTTPSERVER_GENERATED_H_

// Bodies made up on the fly, for transfers of any size without a file:
// the path "/generated/N.bin" is N bytes in which byte i is
// (i * 31 + (i >> 8)) & 0xff. Pages compute the same bytes to check them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvk {
namespace httpserver {

// The size a generated path names; false for other paths and for sizes
// above 4 GiB.
bool generatedSize(const std::string& urlPath, uint64_t* size);

// Bytes [offset, offset + length) of every generated body.
void fillGenerated(uint64_t offset, char* out, size_t length);

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_GENERATED_H_
