// The browser function table, called through its pointers as a plug-in does.

#include <gtest/gtest.h>

#include <string.h>

#include "support/stub_fixture.h"

namespace fakebrowser {
namespace {

// A plug-in object class for tests: counts its deallocations and
// enumerates with an array of the size it is told.
struct CountedObject : NPObject {
  // Counts calls to deallocateCounted. SetUp resets it because the static outlives each test.
  static int deallocated;
  // Bytes per identifier that enumerateCounted uses both to allocate the array and to copy into
  // it. It is normally sizeof(NPIdentifier); the enumerate test shrinks it to 4 to hand the
  // browser an array that is too small.
  static size_t enumerateBytesPerId;
};
int CountedObject::deallocated = 0;
size_t CountedObject::enumerateBytesPerId = sizeof(NPIdentifier);

// Returns a bare CountedObject. The tests expect createobject to fill in _class and set the
// reference count to 1 afterwards.
NPObject* allocateCounted(NPP, NPClass*) { return new CountedObject; }
// Counts the call before deleting. The cast back to CountedObject makes delete match the type that
// allocateCounted created with new.
void deallocateCounted(NPObject* object) {
  ++CountedObject::deallocated;
  delete static_cast<CountedObject*>(object);
}
// Always reports two names, the string "a" and the integer 7. The array comes from the browser's
// memalloc because the browser frees it after reading. On a 64-bit build it is 2 * 8 = 16 bytes
// normally, and 2 * 4 = 8 bytes when the test sets 4.
bool enumerateCounted(NPObject*, NPIdentifier** names, uint32_t* count) {
  // Class hooks get no browser argument, so the table is reached through the browser alive now.
  const NPNetscapeFuncs& t = FakeBrowser::current()->browserTable();
  *count = 2;
  *names = static_cast<NPIdentifier*>(
      t.memalloc(static_cast<uint32_t>(2 * CountedObject::enumerateBytesPerId)));
  // Only 2 * enumerateBytesPerId bytes of this array are copied, so a shrunken size fills exactly
  // the smaller block.
  NPIdentifier ids[2] = {t.getstringidentifier("a"), t.getintidentifier(7)};
  memcpy(*names, ids, 2 * CountedObject::enumerateBytesPerId);
  return true;
}

// Only allocate, deallocate and enumerate are given; every other hook is NULL.
NPClass g_countedClass = {NP_CLASS_STRUCT_VERSION,
                          allocateCounted,
                          deallocateCounted,
                          NULL,
                          NULL,
                          NULL,
                          NULL,
                          NULL,
                          NULL,
                          NULL,
                          NULL,
                          enumerateCounted,
                          NULL};

// Each test gets one embedded stub instance. The static counters are reset here so one test's
// objects do not show up in the next.
class BrowserTableTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    CountedObject::deallocated = 0;
    CountedObject::enumerateBytesPerId = sizeof(NPIdentifier);
    inst = embedStub();
    // An ASSERT in SetUp keeps the test body from running against an instance that was never
    // created.
    ASSERT_TRUE(inst.created());
  }

  // Tests pass inst.npp() to the entries that refuse calls without a live instance.
  Instance inst;
};

// The full table must claim this build's size and version. The loop then reads every pointer-sized
// slot from geturl, the first entry after size and version, up to the end of the struct.
TEST_F(BrowserTableTest, TableIsCompleteForThisVersion) {
  const NPNetscapeFuncs& full = browser.fullBrowserTable();
  EXPECT_EQ(sizeof(NPNetscapeFuncs), full.size);
  EXPECT_EQ(NP_VERSION, full.version);
  // Every entry is filled, so a copy rule can be checked entry by entry.
  const char* first = reinterpret_cast<const char*>(&full.geturl);
  const char* end = reinterpret_cast<const char*>(&full) + sizeof(full);
  for (const char* p = first; p < end; p += sizeof(void*)) {
    void* entry;
    // Copying the slot's bytes into a void* reads function-pointer fields without casting them.
    memcpy(&entry, p, sizeof(entry));
    EXPECT_TRUE(entry != NULL) << "entry at offset " << (p - reinterpret_cast<const char*>(&full));
  }
}

// Identifiers are interned by value: the same string gives the same id, case matters, and the int
// 7 differs from the string "7".
TEST_F(BrowserTableTest, IdentifiersAreInternedAndTyped) {
  const NPNetscapeFuncs& t = table();
  NPIdentifier echo = t.getstringidentifier("echo");
  EXPECT_EQ(echo, t.getstringidentifier("echo"));
  EXPECT_NE(echo, t.getstringidentifier("Echo"));
  EXPECT_TRUE(t.identifierisstring(echo));
  NPUTF8* name = t.utf8fromidentifier(echo);
  ASSERT_TRUE(name != NULL);
  EXPECT_STREQ("echo", name);
  t.memfree(name);  // the copy comes from the browser's allocator

  NPIdentifier seven = t.getintidentifier(7);
  EXPECT_EQ(seven, t.getintidentifier(7));
  EXPECT_NE(seven, t.getstringidentifier("7"));
  EXPECT_FALSE(t.identifierisstring(seven));
  EXPECT_EQ(7, t.intfromidentifier(seven));
  // An integer identifier has no string form, so no copy is made.
  EXPECT_EQ(NULL, t.utf8fromidentifier(seven));

  const NPUTF8* names[] = {"a", "b"};
  NPIdentifier ids[2] = {NULL, NULL};
  // The batch call fills ids in order with the same interned values as single calls.
  t.getstringidentifiers(names, 2, ids);
  EXPECT_EQ(t.getstringidentifier("a"), ids[0]);
  EXPECT_EQ(t.getstringidentifier("b"), ids[1]);
}

// createobject starts at 1 and retain returns the same pointer at 2. The first release leaves the
// object alive, and the second reaches zero and deallocates it. An empty misuse report means no
// problem was noted along the way.
TEST_F(BrowserTableTest, ObjectsAreCountedAndDeallocatedAtZero) {
  const NPNetscapeFuncs& t = table();
  NPObject* object = t.createobject(inst.npp(), &g_countedClass);
  ASSERT_TRUE(object != NULL);
  EXPECT_EQ(&g_countedClass, object->_class);
  EXPECT_EQ(1u, object->referenceCount);
  EXPECT_EQ(object, t.retainobject(object));
  EXPECT_EQ(2u, object->referenceCount);
  t.releaseobject(object);
  EXPECT_EQ(0, CountedObject::deallocated);
  t.releaseobject(object);
  EXPECT_EQ(1, CountedObject::deallocated);
  EXPECT_EQ("", browser.misuseReport());
}

// One report gathers four problems: a double release, an object leaked with one reference, an
// unfreed 16-byte block, and a free of an address the allocator never returned. The cleanup and
// clearProblems at the end keep these notes from failing the fixture's end-of-test check.
TEST_F(BrowserTableTest, LeaksAndDoubleReleasesAreReported) {
  const NPNetscapeFuncs& t = table();
  NPObject* leaked = t.createobject(inst.npp(), &g_countedClass);
  NPObject* released = t.createobject(inst.npp(), &g_countedClass);
  t.releaseobject(released);
  t.releaseobject(released);  // not alive any more: noted, not touched
  void* block = t.memalloc(16);
  int local = 0;
  // A stack address was never returned by memalloc, which produces the "did not hand out" note.
  t.memfree(&local);

  std::string report = browser.balanceReport();
  EXPECT_NE(std::string::npos, report.find("double release")) << report;
  EXPECT_NE(std::string::npos, report.find("still alive with 1 reference")) << report;
  EXPECT_NE(std::string::npos, report.find("1 block(s), 16 byte(s)")) << report;
  EXPECT_NE(std::string::npos, report.find("did not hand out")) << report;

  t.releaseobject(leaked);
  t.memfree(block);
  browser.clearProblems();
}

// The string's bytes must come from memalloc because releasevariantvalue frees them: 3 bytes with
// the terminator, but length 2. Each release leaves the variant void.
TEST_F(BrowserTableTest, ReleaseVariantValueFreesStringsAndObjects) {
  const NPNetscapeFuncs& t = table();
  NPVariant text;
  char* chars = static_cast<char*>(t.memalloc(3));
  memcpy(chars, "hi", 3);
  NPVariantSetString(&text, chars, 2);
  t.releasevariantvalue(&text);
  EXPECT_TRUE(NPVariantIsVoid(text));

  NPVariant object;
  NPVariantSetObject(&object, t.createobject(inst.npp(), &g_countedClass));
  t.releasevariantvalue(&object);
  EXPECT_EQ(1, CountedObject::deallocated);
  EXPECT_TRUE(NPVariantIsVoid(object));
}

// The held Value keeps the scriptable object past destroy. The browser then marks it invalidated
// and fails script calls on it, and createobject for the dead npp returns NULL with a note.
TEST_F(BrowserTableTest, DestroyedInstanceInvalidatesItsObjectsAndRefusesCalls) {
  const NPNetscapeFuncs& t = table();
  NPObject* so = inst.scriptableObject();
  Value held(so);  // the page keeps the plug-in object beyond the instance
  ASSERT_EQ(NPERR_NO_ERROR, inst.destroy());
  EXPECT_TRUE(browser.objects().isInvalidated(so));
  Outcome r = browser.invoke(so, "echo", {Value(1)});
  EXPECT_FALSE(r.ok);

  NPObject* refused = t.createobject(inst.npp(), &g_countedClass);
  EXPECT_EQ(NULL, refused);
  EXPECT_NE(std::string::npos,
            browser.misuseReport().find("NPN_CreateObject called for an instance that is gone"));
  browser.clearProblems();
}

// The browser checks the size of the array it frees. With 4 bytes per id, 2 ids need 16 bytes on a
// 64-bit build but get 8, hence "2 identifier(s) in an array of 8".
TEST_F(BrowserTableTest, EnumerateChecksTheArrayItFrees) {
  NPObject* object = table().createobject(inst.npp(), &g_countedClass);
  std::vector<std::string> names;
  ASSERT_TRUE(browser.enumerate(object, &names));
  EXPECT_EQ((std::vector<std::string>{"a", "7"}), names);
  EXPECT_EQ("", browser.misuseReport());

  // An array sized for 4-byte identifiers is too small on a 64-bit browser.
  CountedObject::enumerateBytesPerId = 4;
  // With 4-byte identifiers the shrunken array is the right size, so there is nothing to report.
  if (sizeof(NPIdentifier) > 4) {
    browser.enumerate(object, &names);
    EXPECT_NE(std::string::npos, browser.misuseReport().find("2 identifier(s) in an array of 8"));
    browser.clearProblems();
  }
  // Released so the object does not reach the end-of-test check.
  table().releaseobject(object);
}

// The stub's scriptable object echoes its argument, fails "fail" with the exception "stub
// failure", exposes answer = 42, and enumerates as echo, fail, answer.
TEST_F(BrowserTableTest, ScriptCallsCaptureExceptionsAndResults) {
  NPObject* so = inst.scriptableObject();
  Outcome echo = browser.invoke(so, "echo", {Value("text")});
  EXPECT_TRUE(echo.ok);
  EXPECT_EQ(Value("text"), echo.value);
  EXPECT_EQ("", echo.exception);

  Outcome fail = browser.invoke(so, "fail");
  EXPECT_FALSE(fail.ok);
  EXPECT_EQ("stub failure", fail.exception);
  EXPECT_EQ(std::vector<std::string>{"stub failure"}, browser.exceptions());

  Outcome answer = browser.getProperty(so, "answer");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(Value(42), answer.value);
  EXPECT_TRUE(browser.hasMethod(so, "echo"));
  EXPECT_FALSE(browser.hasMethod(so, "nothing"));
  EXPECT_TRUE(browser.hasProperty(so, "answer"));
  std::vector<std::string> names;
  ASSERT_TRUE(browser.enumerate(so, &names));
  EXPECT_EQ((std::vector<std::string>{"echo", "fail", "answer"}), names);
}

// The page's array comes back as the same NPObject, not a copy. The test expects two references,
// one each for array and echo.value.
TEST_F(BrowserTableTest, EchoedPageObjectsKeepTheirIdentity) {
  Value array = page.newArray({Value(1), Value("two")});
  Outcome echo = browser.invoke(inst.scriptableObject(), "echo", {array});
  ASSERT_TRUE(echo.ok);
  EXPECT_EQ(array.asObject(), echo.value.asObject());
  EXPECT_EQ(2u, array.asObject()->referenceCount);
}

}  // namespace
}  // namespace fakebrowser

namespace fakebrowser {
namespace {

// What the fixture's end-of-test check sees when a plug-in leaks.
TEST_F(BrowserTableTest, TheEndOfTestCheckNamesLeakedObjectsAndMemory) {
  // The leaked object and the 5-byte block remain after closeAll, and the balance report names
  // both.
  NPObject* leaked = table().createobject(inst.npp(), &g_countedClass);
  void* block = table().memalloc(5);
  browser.closeAll();
  std::string report = browser.balanceReport();
  EXPECT_NE(std::string::npos, report.find("still alive with 1 reference(s)")) << report;
  EXPECT_NE(std::string::npos, report.find("1 block(s), 5 byte(s)")) << report;
  // The instance is gone; clean up the way its library would have had to.
  browser.objects().release(leaked);
  browser.memory().free(block);
  // An empty report after the manual cleanup shows nothing else was left over.
  EXPECT_EQ("", browser.balanceReport());
}

}  // namespace
}  // namespace fakebrowser
