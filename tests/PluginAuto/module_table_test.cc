/*
 * Tests how the module copies the browser's function table into its own. The pointer entries after
 * the 16-bit size and version fields are treated as one array of same-size slots, and `Tables`
 * fills the browser's table and the destination with different markers, so after the copy each
 * entry shows whether it came from the browser or was left alone. The tests cover which entries
 * each browser version unlocks, which entries are never taken, and that a table shorter than its
 * version implies is read only as far as its size reaches. The last test checks the results of a
 * freshly built module's calls.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/OneShotManager.h"

namespace {

typedef void (*Slot)();
// Counts the pointer-size entries by taking the two `uint16_t` header fields off the size of the
// whole struct.
const size_t kSlots = (sizeof(NPNetscapeFuncs) - 2 * sizeof(uint16_t)) / sizeof(Slot);

// Entry i lies i pointers past `geturl`, the first entry, so `slotsOf(t)[0]` is `geturl` itself.
Slot* slotsOf(NPNetscapeFuncs* table) {
  return reinterpret_cast<Slot*>(reinterpret_cast<char*>(table) +
                                 offsetof(NPNetscapeFuncs, geturl));
}

// Turns a member's byte offset into its index in that array; `geturl` gives 0 and the next pointer
// member gives 1.
size_t slotIndex(size_t offset) {
  return (offset - offsetof(NPNetscapeFuncs, geturl)) / sizeof(Slot);
}

// Gives the slot index of a named member, so the case tables below can list entries by name.
#define SLOT(member) slotIndex(offsetof(NPNetscapeFuncs, member))

// A browser table whose every entry is a distinct non-null marker, and a
// destination whose every entry is another marker, so each entry shows
// whether it was copied or kept. The browser's table of `size` bytes is
// handed over in a block of exactly that size, so a read past it is a heap
// overflow.
struct Tables {
  // `size` defaults to the full struct, and the short-table test passes smaller values. Both
  // structs are zeroed first, so the header and any padding hold known values.
  explicit Tables(uint16_t version, size_t size = sizeof(NPNetscapeFuncs)) {
    std::memset(&src, 0, sizeof(src));
    std::memset(&dst, 0, sizeof(dst));
    src.size = static_cast<uint16_t>(size);
    src.version = version;
    for (size_t i = 0; i < kSlots; ++i) {
      // The browser markers start at 0x1000 + i and the destination markers at 0x9000 + i. They
      // differ at every index, so `copied` and `kept` can never both be true for one slot.
      slotsOf(&src)[i] = reinterpret_cast<Slot>(0x1000 + i);
      slotsOf(&dst)[i] = reinterpret_cast<Slot>(0x9000 + i);
    }
    const char* start = reinterpret_cast<const char*>(&src);
    // Only `size` bytes of the browser table are put on the heap. Reading past them lands outside
    // the block, where a memory checker can catch it.
    std::vector<char> block(start, start + size);
    FB::Npapi::NpapiPluginModule::copyBrowserFunctions(
        &dst, reinterpret_cast<const NPNetscapeFuncs*>(block.data()));
  }
  // True when the destination now holds the browser's marker for entry i.
  bool copied(size_t i) { return slotsOf(&dst)[i] == slotsOf(&src)[i]; }
  // True when the destination still holds its own starting marker.
  bool kept(size_t i) { return slotsOf(&dst)[i] == reinterpret_cast<Slot>(0x9000 + i); }
  NPNetscapeFuncs src, dst;
};

TEST(CopyBrowserFunctions, EntriesFollowTheBrowserVersion) {
  struct Case {
    size_t slot;
    uint16_t firstVersion;  // 0: always copied
  } cases[] = {
      {SLOT(geturl), 0},
      {SLOT(reloadplugins), 0},
      {SLOT(geturlnotify), 0},
      {SLOT(getvalue), 0},
      {SLOT(getstringidentifier), 0},
      {SLOT(createobject), 0},
      {SLOT(setexception), 0},
      {SLOT(construct), 0},
      {SLOT(pushpopupsenabledstate), 16},
      {SLOT(poppopupsenabledstate), 16},
      {SLOT(enumerate), 18},
      {SLOT(getvalueforurl), 21},
      {SLOT(setvalueforurl), 21},
      {SLOT(getauthenticationinfo), 21},
      {SLOT(scheduletimer), 23},
      {SLOT(unscheduletimer), 23},
  };
  // With version 18, for example, the entries that start at 0, 16 and 18 must be copied, and those
  // that start at 21 and 23 must keep the destination markers.
  for (uint16_t version : {14, 16, 18, 21, 23, 26}) {
    Tables t(version);
    // The version is taken from the browser's table. For a full table the size equals the whole
    // struct.
    EXPECT_EQ(version, t.dst.version);
    EXPECT_EQ(sizeof(NPNetscapeFuncs), t.dst.size);
    for (const Case& c : cases) {
      bool expected = version >= c.firstVersion;
      EXPECT_EQ(expected, t.copied(c.slot)) << "version " << version << " slot " << c.slot;
      EXPECT_EQ(!expected, t.kept(c.slot)) << "version " << version << " slot " << c.slot;
    }
  }
}

// At version 26 these entries still keep the destination markers. The asynchronous-call entry is
// always set to the manager's own `enqueueEntry`, not to the browser's marker.
TEST(CopyBrowserFunctions, NeverCopiedEntriesKeepTheDestinationAndAsyncCallIsOurs) {
  Tables t(26);
  for (size_t slot :
       {SLOT(getJavaEnv), SLOT(getJavaPeer), SLOT(popupcontextmenu), SLOT(convertpoint),
        SLOT(handleevent), SLOT(unfocusinstance), SLOT(urlredirectresponse), SLOT(initasyncsurface),
        SLOT(finalizeasyncsurface), SLOT(setcurrentasyncsurface)}) {
    EXPECT_TRUE(t.kept(slot)) << slot;
  }
  EXPECT_EQ(&FB::Npapi::OneShotManager::enqueueEntry, t.dst.pluginthreadasynccall);
}

// A browser may hand a table shorter than its version implies; what lies
// past its size is not the browser's to give.
TEST(CopyBrowserFunctions, ShortTablesAreReadOnlyAsFarAsTheyReach) {
  // The width of one entry and the offset of the first one. Together they give each case's byte
  // size.
  const size_t ptr = sizeof(Slot);
  const size_t header = offsetof(NPNetscapeFuncs, geturl);
  struct Case {
    const char* label;
    size_t size;
  } cases[] = {
      {"size and version only", header},
      {"before the notify run", header + SLOT(geturlnotify) * ptr},
      {"inside the notify run", header + SLOT(evaluate) * ptr},
      {"half an entry", header + SLOT(construct) * ptr + ptr / 2},
      {"before the timers", header + SLOT(scheduletimer) * ptr},
      {"whole table", sizeof(NPNetscapeFuncs)},
  };
  // At NP_VERSION the whole table copies every one of these entries, so in this test only the size
  // decides whether an entry is taken.
  const size_t offered[] = {SLOT(geturl),    SLOT(reloadplugins),  SLOT(geturlnotify),
                            SLOT(evaluate),  SLOT(setexception),   SLOT(construct),
                            SLOT(enumerate), SLOT(getvalueforurl), SLOT(unscheduletimer)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The table has `c.size` bytes, and the destination is expected to record that size rather
    // than the full struct size.
    Tables t(NP_VERSION, c.size);
    EXPECT_EQ(c.size, t.dst.size);
    for (size_t slot : offered) {
      // An entry counts only if its last byte lies within the size. In "half an entry",
      // `construct` ends half a pointer past the size, so it is kept, while the entries before it
      // are copied.
      const bool covered = header + (slot + 1) * ptr <= c.size;
      EXPECT_EQ(covered, t.copied(slot)) << "slot " << slot;
      EXPECT_EQ(!covered, t.kept(slot)) << "slot " << slot;
    }
    // The asynchronous-call entry is set even when the table ends before that slot.
    EXPECT_EQ(&FB::Npapi::OneShotManager::enqueueEntry, t.dst.pluginthreadasynccall);
  }
}

// A fresh module returns null from `MemAlloc` and `GetStringIdentifier`, treats a null identifier
// as a string, gives 1 and an empty string for it, and hands back the object passed to
// `RetainObject`.
TEST(ModuleCalls, EmptyEntriesGiveTheEmptyResults) {
  FB::Npapi::NpapiPluginModule module;
  NPObject object;
  EXPECT_EQ(nullptr, module.MemAlloc(16));
  module.MemFree(nullptr);
  EXPECT_EQ(nullptr, module.GetStringIdentifier("x"));
  EXPECT_TRUE(module.IdentifierIsString(nullptr));
  EXPECT_EQ(1, module.IntFromIdentifier(nullptr));
  EXPECT_EQ("", module.StringFromIdentifier(nullptr));
  EXPECT_EQ(&object, module.RetainObject(&object));
  module.ReleaseObject(&object);
}

}  // namespace
