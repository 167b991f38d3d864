#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "NpapiCore/NpapiPluginModule.h"

namespace {

// The plug-in's table comes from the browser too, sized as the browser built
// it: entries past that size are left unwritten. The table is handed over in
// a block of exactly its size, so a write past it is a heap overflow.
TEST(PluginFunctions, ShortTablesAreWrittenOnlyAsFarAsTheyReach) {
  const size_t ptr = sizeof(void*);
  const size_t header = offsetof(NPPluginFuncs, newp);
  const size_t written = offsetof(NPPluginFuncs, setvalue) + ptr;  // the thirteen entries
  for (size_t size : {header, header + ptr, header + 2 * ptr + ptr / 2,
                      offsetof(NPPluginFuncs, urlnotify), written, sizeof(NPPluginFuncs)}) {
    SCOPED_TRACE(size);
    std::vector<char> block(size, 0);
    NPPluginFuncs* table = reinterpret_cast<NPPluginFuncs*>(block.data());
    table->size = static_cast<uint16_t>(size);
    table->version = NP_VERSION;
    FB::Npapi::NpapiPluginModule::getPluginFuncs(table);
    EXPECT_EQ(size, table->size);
    EXPECT_EQ(NP_VERSION, table->version);
    const size_t reached = std::min(size, written);
    const size_t wholeEntriesEnd = reached - (reached - header) % ptr;
    for (size_t at = header; at < wholeEntriesEnd; at += ptr) {
      if (at == offsetof(NPPluginFuncs, javaClass)) continue;  // the browser's
      void* entry = nullptr;
      std::memcpy(&entry, block.data() + at, ptr);
      EXPECT_NE(nullptr, entry) << "entry at " << at;
    }
    for (size_t at = wholeEntriesEnd; at < size; ++at) EXPECT_EQ(0, block[at]) << "byte " << at;
  }
}

}  // namespace
