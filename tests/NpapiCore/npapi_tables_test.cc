#include <gtest/gtest.h>

#include <string.h>

#include <limits>
#include <type_traits>

#include "NpapiCore/npapi/declarations.h"
#include "NpapiCore/npapi/mac_event_records.h"

// Including the declarations compiles their layout checks; the entry point
// prototypes must also be callable through the pointer types a host uses.
static_assert(std::is_same<decltype(&NP_Initialize), NP_InitializeFn>::value, "NP_Initialize");
static_assert(std::is_same<decltype(&NP_Shutdown), NP_ShutdownFn>::value, "NP_Shutdown");
#if defined(ZVK_NPAPI_X11)
static_assert(std::is_same<decltype(&NP_GetValue), NP_GetValueFn>::value, "NP_GetValue");
static_assert(std::is_same<decltype(&NP_GetMIMEDescription), NP_GetMIMEDescriptionFn>::value,
              "NP_GetMIMEDescription");
#endif

namespace {

const bool k64 = sizeof(void*) == 8;

}  // namespace

// A browser of this word size writes these sizes into the tables' size
// fields: the tables must be exactly that big, and the fields wide enough.
TEST(NpapiTables, TablesAreAsBigAsBrowsersOfThisWordSizeSay) {
  EXPECT_EQ(k64 ? 168u : 84u, sizeof(NPPluginFuncs));
  EXPECT_EQ(k64 ? 472u : 236u, sizeof(NPNetscapeFuncs));
  EXPECT_GE(std::numeric_limits<decltype(NPNetscapeFuncs::size)>::max(), sizeof(NPNetscapeFuncs));
  EXPECT_EQ(0, NPVersionMajor(NP_VERSION));
  EXPECT_EQ(29, NPVersionMinor(NP_VERSION));
  EXPECT_EQ(1, NPVersionMajor(0x011B));
  EXPECT_EQ(27, NPVersionMinor(0x011B));
}

TEST(NpapiTables, TableCoversOnlyEntriesInsideItsAnnouncedSize) {
  const uint16_t ptr = sizeof(void*);
  NPPluginFuncs plugin;
  NPNetscapeFuncs browser;
  memset(&plugin, 0, sizeof(plugin));
  memset(&browser, 0, sizeof(browser));

  // The classic plug-in table ends with setvalue (60 / 120 bytes).
  plugin.size = 15 * ptr;
  EXPECT_TRUE(NP_TABLE_COVERS(&plugin, newp));
  EXPECT_TRUE(NP_TABLE_COVERS(&plugin, setvalue));
  EXPECT_FALSE(NP_TABLE_COVERS(&plugin, gotfocus));
  plugin.size = sizeof(plugin);
  EXPECT_TRUE(NP_TABLE_COVERS(&plugin, didComposite));
  plugin.size = 0;
  EXPECT_FALSE(NP_TABLE_COVERS(&plugin, newp));

  const NPNetscapeFuncs* readOnly = &browser;
  browser.size = 44 * ptr;  // stops just before the any-thread call
  EXPECT_TRUE(NP_TABLE_COVERS(readOnly, enumerate));
  EXPECT_FALSE(NP_TABLE_COVERS(readOnly, pluginthreadasynccall));
  browser.size = 45 * ptr - 1;  // a partial entry does not count
  EXPECT_FALSE(NP_TABLE_COVERS(readOnly, pluginthreadasynccall));
  browser.size = sizeof(browser);
  EXPECT_TRUE(NP_TABLE_COVERS(readOnly, setcurrentasyncsurface));
}
