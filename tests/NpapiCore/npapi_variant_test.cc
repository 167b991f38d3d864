/*
 * Checks the NPVariant helpers from the NPAPI declarations against a variant that starts out as
 * garbage: each setter must write both the type tag and the payload, and exactly one of the seven
 * type tests may then answer true. typeTestAnswers packs those tests into a bit mask indexed by
 * NPVariantType, so a single expected value of 1u << type checks all seven at once. The string
 * tests show that the helpers store the caller's pointer and a byte count rather than a copy, and
 * that a null C string yields a string-typed variant of length zero.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "NpapiCore/npapi/declarations.h"

namespace {

// Which of the seven type tests answer true, as a bit per NPVariantType.
unsigned typeTestAnswers(const NPVariant& v) {
  // The order here must follow NPVariantType's values, because bit i is compared with type i: an
  // int32 variant, type 3, must give exactly 8.
  const bool answers[] = {NPVariantIsVoid(v),  NPVariantIsNull(v),   NPVariantIsBool(v),
                          NPVariantIsInt32(v), NPVariantIsDouble(v), NPVariantIsString(v),
                          NPVariantIsObject(v)};
  unsigned bits = 0;
  for (unsigned i = 0; i < sizeof(answers) / sizeof(answers[0]); ++i) {
    if (answers[i]) bits |= 1u << i;
  }
  return bits;
}

NPVariant garbageVariant() {
  NPVariant v;
  // Filling every byte with a non-zero pattern means a setter that leaves the type or a payload
  // field unwritten shows up as a wrong value, instead of passing on zeroed memory.
  memset(&v, 0xA5, sizeof(v));
  return v;
}

// One setter case: set writes into the variant, type is the tag it must leave, and expectValue
// checks the payload through the matching accessor.
struct SetterCase {
  const char* name;
  std::function<void(NPVariant*)> set;
  NPVariantType type;
  std::function<void(const NPVariant&)> expectValue;
};

}  // namespace

TEST(NpapiVariantHelpers, EachSetterGivesOneTypeAndItsValue) {
  // Both are static so that the captureless lambdas below can name them; the object has a null
  // class and a reference count of 1 and is only compared by address.
  static NPObject object = {nullptr, 1};
  static const char kText[] = "caf\xC3\xA9";
  const double kBig = std::numeric_limits<double>::max();
  const std::vector<SetterCase> cases = {
      {"void", NPVariantSetVoid, NPVariantType_Void,
       [](const NPVariant& v) { EXPECT_EQ(nullptr, NPVariantToObject(v)); }},
      {"null", NPVariantSetNull, NPVariantType_Null,
       [](const NPVariant& v) { EXPECT_EQ(nullptr, NPVariantToObject(v)); }},
      {"true", [](NPVariant* v) { NPVariantSetBool(v, true); }, NPVariantType_Bool,
       [](const NPVariant& v) { EXPECT_TRUE(NPVariantToBool(v)); }},
      {"false", [](NPVariant* v) { NPVariantSetBool(v, false); }, NPVariantType_Bool,
       [](const NPVariant& v) { EXPECT_FALSE(NPVariantToBool(v)); }},
      {"int32 min", [](NPVariant* v) { NPVariantSetInt32(v, INT32_MIN); }, NPVariantType_Int32,
       [](const NPVariant& v) { EXPECT_EQ(INT32_MIN, NPVariantToInt32(v)); }},
      {"int32 max", [](NPVariant* v) { NPVariantSetInt32(v, INT32_MAX); }, NPVariantType_Int32,
       [](const NPVariant& v) { EXPECT_EQ(INT32_MAX, NPVariantToInt32(v)); }},
      {"double", [=](NPVariant* v) { NPVariantSetDouble(v, kBig); }, NPVariantType_Double,
       [=](const NPVariant& v) { EXPECT_EQ(kBig, NPVariantToDouble(v)); }},
      {"negative zero", [](NPVariant* v) { NPVariantSetDouble(v, -0.0); }, NPVariantType_Double,
       [](const NPVariant& v) { EXPECT_TRUE(std::signbit(NPVariantToDouble(v))); }},
      {"string", [](NPVariant* v) { NPVariantSetCString(v, kText); }, NPVariantType_String,
       [](const NPVariant& v) {
         EXPECT_EQ(kText, NPVariantToString(v).UTF8Characters);
         // The length counts bytes, not characters: three plain letters plus the two escaped bytes
         // make 5.
         EXPECT_EQ(5u, NPVariantToString(v).UTF8Length);
       }},
      {"object", [](NPVariant* v) { NPVariantSetObject(v, &object); }, NPVariantType_Object,
       [](const NPVariant& v) { EXPECT_EQ(&object, NPVariantToObject(v)); }},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    NPVariant v = garbageVariant();
    c.set(&v);
    EXPECT_EQ(c.type, v.type);
    // Exactly one type test may answer, the one for the type just set.
    EXPECT_EQ(1u << c.type, typeTestAnswers(v));
    c.expectValue(v);
  }
}

// Each setter overwrites the tag and payload in place: after void the object field reads null, and
// an int32 set over a string leaves no trace of the string.
TEST(NpapiVariantHelpers, SettingAgainReplacesTypeAndClearsAnOldObject) {
  NPObject object = {nullptr, 1};
  NPVariant v;
  NPVariantSetObject(&v, &object);
  NPVariantSetVoid(&v);
  EXPECT_TRUE(NPVariantIsVoid(v));
  EXPECT_EQ(nullptr, NPVariantToObject(v));

  NPVariantSetCString(&v, "text");
  NPVariantSetInt32(&v, 7);
  EXPECT_EQ(1u << NPVariantType_Int32, typeTestAnswers(v));
  EXPECT_EQ(7, NPVariantToInt32(v));
}

// The variant borrows the caller's buffer, so its pointer is the array itself, and the given
// length, not a terminator, bounds the text.
TEST(NpapiVariantHelpers, StringsAreBorrowedAndCountedInBytes) {
  // An explicit length keeps embedded NULs and needs no terminator.
  const char bytes[] = {'a', '\0', 'b', 'c'};
  NPVariant v;
  NPVariantSetString(&v, bytes, sizeof(bytes));
  EXPECT_EQ(bytes, NPVariantToString(v).UTF8Characters);
  EXPECT_EQ(std::string(bytes, sizeof(bytes)),
            std::string(NPVariantToString(v).UTF8Characters, NPVariantToString(v).UTF8Length));

  NPVariantSetCString(&v, "\xE2\x82\xAC");  // one character, three bytes
  EXPECT_EQ(3u, NPVariantToString(v).UTF8Length);

  NPVariantSetCString(&v, "");
  EXPECT_TRUE(NPVariantIsString(v));
  EXPECT_EQ(0u, NPVariantToString(v).UTF8Length);
}

// A null pointer is kept as is, typed as a string of length zero, with nothing allocated in its
// place.
TEST(NpapiVariantHelpers, NullTextGivesTheEmptyString) {
  NPVariant v = garbageVariant();
  NPVariantSetCString(&v, nullptr);
  EXPECT_TRUE(NPVariantIsString(v));
  EXPECT_EQ(nullptr, NPVariantToString(v).UTF8Characters);
  EXPECT_EQ(0u, NPVariantToString(v).UTF8Length);
}
