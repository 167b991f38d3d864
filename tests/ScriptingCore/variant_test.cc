/*
 * Tests FB::variant and the UTF-8 helpers. Conversion tables feed CheckConversions, which needs
 * each row either to convert to its expected value or to throw bad_variant_cast naming the held
 * and target types, with can_be_type agreeing either way. Storage tests cover how character
 * pointers, copies, empty and null markers, values kept inside or on the heap, and shared pointers
 * survive construction, copying, moving and assignment. Ordering tests pin down operator<: by
 * value within one type, by type name across types, with every kind of empty variant equivalent.
 */
#include "ScriptingCore/variant.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <utf8.h>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "ScriptingCore/utf8_tools.h"

namespace {

using FB::variant;
using FB::variant_detail::empty;
using FB::variant_detail::null;

// One row of a conversion table: what the variant holds, and the value
// convert_cast gives, or none when it must fail.
template <class T>
struct ConversionCase {
  const char* label;
  variant held;
  // Unset means the row must fail; kFails is boost::none, which turns into an empty optional of
  // any T.
  boost::optional<T> expected;
};

// Failures must name the held type and `failure_target` (the target itself,
// except where a conversion goes through another one).
template <class T>
void CheckConversions(const std::vector<ConversionCase<T>>& cases,
                      const std::type_info& failure_target = typeid(T)) {
  for (const ConversionCase<T>& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.expected) {
      // c has a type that depends on T, so the member template call needs the template keyword.
      EXPECT_EQ(*c.expected, c.held.template convert_cast<T>());
      EXPECT_TRUE(c.held.template can_be_type<T>());
      continue;
    }
    // If convert_cast returns for a row meant to fail, the value it made up is printed before the
    // test is marked failed.
    try {
      T value = c.held.template convert_cast<T>();
      ADD_FAILURE() << "converted to " << value;
    } catch (const FB::bad_variant_cast& e) {
      // from names the held type and to names failure_target; for bool, null and undefined fail
      // inside the long conversion, so to names long.
      EXPECT_STREQ(c.held.get_type().name(), e.from);
      EXPECT_STREQ(failure_target.name(), e.to);
      EXPECT_STREQ("bad cast", e.what());
    }
    // A failing row must also be refused by can_be_type, so the check and the conversion cannot
    // disagree.
    EXPECT_FALSE(c.held.template can_be_type<T>());
  }
}

const boost::none_t kFails = boost::none;

TEST(VariantConversionTable, ToInt) {
  // Worked rows: unsigned 4294967295 fails instead of wrapping to -1; floating values truncate
  // toward zero, so -2.75 gives -2, 2147483647.9 gives INT_MAX and -2147483648.9 gives INT_MIN,
  // while 2^31, NaN and infinity fail. Text reads a leading decimal number after blanks and an
  // optional sign and stops at the first other character: "42abc" gives 42, "\t\n 8 9" gives 8,
  // "0x10" gives 0, while "- 5", a lone "-", empty text and numbers too big for int fail.
  CheckConversions<int>({
      {"int", 7, 7},
      {"char", static_cast<char>(65), 65},
      {"unsigned char", static_cast<unsigned char>(255), 255},
      {"short", static_cast<short>(-300), -300},
      {"unsigned short", static_cast<unsigned short>(65535), 65535},
      {"unsigned int max", 4294967295u, kFails},
      {"unsigned int in range", 2147483647u, INT_MAX},
      {"long long min", static_cast<long long>(INT_MIN), INT_MIN},
      {"long long above", 2147483648LL, kFails},
      {"long long below", -2147483649LL, kFails},
      {"unsigned long long", 12ULL, 12},
      {"float truncated", -2.75f, -2},
      {"float 2^31", 2147483648.0f, kFails},
      {"float -2^31", -2147483648.0f, kFails},
      {"double below max", 2147483647.9, INT_MAX},
      {"double 2^31", 2147483648.0, kFails},
      {"double just above min", -2147483648.9, INT_MIN},
      {"double below min", -2147483649.0, kFails},
      {"double NaN", std::nan(""), kFails},
      {"double infinity", HUGE_VAL, kFails},
      {"bool true", true, 1},
      {"bool false", false, 0},
      {"text", std::string("42"), 42},
      {"text leading blank", std::string(" 42"), 42},
      {"text trailing letters", std::string("42abc"), 42},
      {"text negative", std::string("-17"), -17},
      {"empty text", std::string(), kFails},
      {"letters", std::string("abc"), kFails},
      {"text above max", std::string("2147483648"), kFails},
      {"text plus sign", std::string("+7"), 7},
      {"text blanks around", std::string("\t\n 8 9"), 8},
      {"text sign then blank", std::string("- 5"), kFails},
      {"text only sign", std::string("-"), kFails},
      {"text hex prefix", std::string("0x10"), 0},
      {"text beyond 64 bits", std::string("99999999999999999999"), kFails},
      {"wide text", std::wstring(L"314"), 314},
      {"wide letters", std::wstring(L"x"), kFails},
      {"undefined", empty(), kFails},
      {"nothing held", variant(), kFails},
      {"null", null(), kFails},
      {"list", FB::VariantList(1, variant(3)), kFails},
  });
}

TEST(VariantConversionTable, ToLongUsesTheSameRules) {
  // A few rows only, checking that long follows the int rows: truncation, a text prefix, bool as
  // 1, and null failing.
  CheckConversions<long>({
      {"int", -5, -5L},
      {"double truncated", 9.99, 9L},
      {"text", std::string("12abc"), 12L},
      {"bool", true, 1L},
      {"null", null(), kFails},
  });
}

TEST(VariantConversionTable, ToUnsignedDoesNotWrapNegativeValues) {
  // Negative values fail rather than wrap, yet -0.5 truncates to 0 and so passes; text with a
  // leading blank reaches UINT_MAX.
  CheckConversions<unsigned int>({
      {"int", -1, kFails},
      {"text", std::string("-1"), kFails},
      {"text", std::string(" 4294967295"), 4294967295u},
      {"double", -0.5, 0u},
  });
  // Text is parsed as digits even for a character type, so "65" becomes 65; 256 is out of range
  // and fails.
  CheckConversions<unsigned char>({
      {"text holds digits, not a letter", std::string("65"), static_cast<unsigned char>(65)},
      {"int too big", 256, kFails},
  });
}

TEST(VariantConversionTable, ToDouble) {
  // The largest unsigned long long becomes the nearest double; text takes an exponent and stops at
  // trailing letters, as in "  2.5x" giving 2.5.
  CheckConversions<double>({
      {"double", 0.25, 0.25},
      {"float", 1.5f, 1.5},
      {"int", -3, -3.0},
      {"unsigned long long", 18446744073709551615ULL, 18446744073709551615.0},
      {"char", static_cast<char>(7), 7.0},
      {"bool", true, 1.0},
      {"text exponent", std::string("1e3"), 1000.0},
      {"text leading blank", std::string("  2.5x"), 2.5},
      {"wide text", std::wstring(L"-0.125"), -0.125},
      {"letters", std::string("pi"), kFails},
      {"undefined", empty(), kFails},
      {"map", FB::VariantMap(), kFails},
  });
}

TEST(VariantConversionTable, ToBool) {
  // Words are matched without regard to case. Text that is not a true word gives false instead of
  // failing, even empty text or " yes", where the leading blank is not skipped. Numbers count as
  // true when nonzero after the long conversion, so 0.5 truncates to 0 and is false, while 2.0 and
  // -1 are true.
  CheckConversions<bool>({
      {"bool", true, true},
      {"YES", std::string("YES"), true},
      {"True", std::string("True"), true},
      {"T", std::string("T"), true},
      {"y", std::string("y"), true},
      {"1", std::string("1"), true},
      {"no", std::string("no"), false},
      {"0", std::string("0"), false},
      {"empty text", std::string(), false},
      {"blank then yes", std::string(" yes"), false},
      {"wide TRUE", std::wstring(L"TRUE"), true},
      {"wide nope", std::wstring(L"nope"), false},
      {"double half", 0.5, false},
      {"double two", 2.0, true},
      {"int", -1, true},
      {"int zero", 0, false},
  });
  // Values without a word go through the long conversion, so its failures
  // name long as the target.
  CheckConversions<bool>({{"undefined", empty(), kFails}, {"null", null(), kFails}}, typeid(long));
}

TEST(VariantConversionTable, ToNarrowString) {
  // Floating values print with six significant digits: 1234567.0 becomes "1.23457e+06" and pi
  // becomes "3.14159". Bool prints as a word, a char as the character itself rather than its code,
  // and wide text as UTF-8.
  CheckConversions<std::string>({
      {"text", std::string("abc"), std::string("abc")},
      {"c string", "lit", std::string("lit")},
      {"double tenth", 0.1, std::string("0.1")},
      {"double six digits", 1234567.0, std::string("1.23457e+06")},
      {"double million", 1000000.0, std::string("1e+06")},
      {"double pi", 3.14159265, std::string("3.14159")},
      {"float", 0.5f, std::string("0.5")},
      {"int", -42, std::string("-42")},
      {"unsigned long long", 18446744073709551615ULL, std::string("18446744073709551615")},
      {"short", static_cast<short>(7), std::string("7")},
      {"bool true", true, std::string("true")},
      {"bool false", false, std::string("false")},
      {"char", 'x', std::string("x")},
      {"wide text", std::wstring(L"\u00e9\u4e2d"), std::string("\xc3\xa9\xe4\xb8\xad")},
      {"null", null(), kFails},
      {"undefined", empty(), kFails},
      {"list", FB::VariantList(), kFails},
  });
}

TEST(VariantConversionTable, ToWideString) {
  // Narrow text is read as UTF-8 and numbers are printed, the mirror of the narrow table.
  CheckConversions<std::wstring>({
      {"wide text", std::wstring(L"w"), std::wstring(L"w")},
      {"utf-8 text", std::string("\xc3\xa9"), std::wstring(L"\u00e9")},
      {"int", 12, std::wstring(L"12")},
      {"null", null(), kFails},
  });
}

// cast needs the exact held type, while convert_cast converts; the failed cast still reports both
// types.
TEST(VariantCast, IsExactWithoutConversion) {
  variant v(5);
  EXPECT_EQ(5, v.cast<int>());
  EXPECT_EQ(5.0, v.convert_cast<double>());
  try {
    v.cast<double>();
    FAIL() << "cast converted";
  } catch (const FB::bad_variant_cast& e) {
    EXPECT_STREQ(typeid(int).name(), e.from);
    EXPECT_STREQ(typeid(double).name(), e.to);
  }
  try {
    // A variant holding nothing reports void as the held type.
    variant().cast<int>();
    FAIL() << "cast of nothing succeeded";
  } catch (const FB::bad_variant_cast& e) {
    EXPECT_STREQ(typeid(void).name(), e.from);
  }
}

TEST(VariantStorage, CharacterPointersBecomeStringsAndValuesAreCopies) {
  // Narrow and wide character pointers, string literals among them, are stored as std::string and
  // std::wstring.
  const char* narrow = "abc";
  const wchar_t* wide = L"abc";
  EXPECT_TRUE(variant(narrow).is_of_type<std::string>());
  EXPECT_TRUE(variant("literal").is_of_type<std::string>());
  EXPECT_TRUE(variant(wide).is_of_type<std::wstring>());
  EXPECT_TRUE(variant(true).is_of_type<bool>());

  // Assigning a new value to original does not reach copy, so a copy holds its own value.
  variant original(std::string("one"));
  variant copy(original);
  original = std::string("two");
  EXPECT_EQ("one", copy.cast<std::string>());
}

// A new variant and a reset one are both empty, and a reset one holds the empty marker type; null
// is a separate marker and never counts as empty.
TEST(VariantStorage, EmptyAndNullMarkers) {
  variant nothing;
  EXPECT_TRUE(nothing.is_empty());
  EXPECT_TRUE(nothing.get_type() == typeid(void));
  variant v(3);
  EXPECT_FALSE(v.is_empty());
  v.reset();
  EXPECT_TRUE(v.is_empty());
  EXPECT_TRUE(v.is_of_type<empty>());
  EXPECT_FALSE(v.is_null());
  EXPECT_TRUE(variant(null()).is_null());
  EXPECT_FALSE(variant(null()).is_empty());
}

// Larger than a variant keeps inside itself.
struct Wide {
  // The byte array takes the size past what a variant keeps inside itself, and the string member
  // means the value cannot be copied as raw bytes.
  char bytes[96];
  std::string text;
};

// Copies, moves and assignments keep every value, whether the variant keeps
// it inside itself or on the heap, and whatever it held before.
template <class T>
void CheckKeepsValue(const char* label, const T& value, bool (*same)(const T&, const T&)) {
  SCOPED_TRACE(label);
  variant original(value);
  variant copy(original);
  // The chain runs copy construction, move construction, copy assignment over a heap string, and
  // move assignment over a Wide, so values move between inside and heap storage in both
  // directions.
  variant moved(std::move(copy));
  variant assigned(std::string(40, 'x'));  // a heap string inside, to be replaced
  assigned = moved;
  variant moveAssigned{Wide()};
  moveAssigned = std::move(assigned);
  // copy and assigned are skipped because they were moved from; only the three holders that should
  // still carry the value are checked.
  for (const variant* v : {&original, &moved, &moveAssigned}) {
    ASSERT_TRUE(v->is_of_type<T>());
    EXPECT_TRUE(same(value, v->cast<T>()));
  }
  // A value assigned from the variant's own content.
  variant self(value);
  // The assigned value comes from the variant's own content, so assignment has to take it before
  // releasing what it held.
  self = self.cast<T>();
  EXPECT_TRUE(same(value, self.cast<T>()));
  const variant& alias = self;
  self = alias;
  EXPECT_TRUE(same(value, self.cast<T>()));
}

template <class T>
bool Equal(const T& a, const T& b) {
  return a == b;
}

TEST(VariantStorage, ValuesInsideAndOnTheHeapSurviveCopiesMovesAndAssignments) {
  CheckKeepsValue<int>("int", 7, Equal<int>);
  CheckKeepsValue<double>("double", 2.5, Equal<double>);
  CheckKeepsValue<std::string>("short string", "abc", Equal<std::string>);
  CheckKeepsValue<std::string>("long string", std::string(1000, 'q'), Equal<std::string>);
  CheckKeepsValue<std::wstring>("wide string", L"wide", Equal<std::wstring>);
  // Lists are compared by size and by their second element.
  CheckKeepsValue<FB::VariantList>("list", FB::VariantList{variant(1), variant("two")},
                                   [](const FB::VariantList& a, const FB::VariantList& b) {
                                     return a.size() == b.size() &&
                                            a[1].cast<std::string>() == b[1].cast<std::string>();
                                   });
  FB::VariantMap map;
  map["k"] = std::string(100, 'v');
  CheckKeepsValue<FB::VariantMap>("map", map, [](const FB::VariantMap& a, const FB::VariantMap& b) {
    return a.at("k").cast<std::string>() == b.at("k").cast<std::string>();
  });
  Wide wide = {{1, 2, 3}, "wide text"};
  // A Wide is equal when its bytes and its text both match.
  CheckKeepsValue<Wide>("wider than the variant", wide, [](const Wide& a, const Wide& b) {
    return memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0 && a.text == b.text;
  });
}

TEST(VariantStorage, SharedValuesAreReleasedExactlyOnce) {
  boost::shared_ptr<int> shared(new int(3));
  {
    variant a(shared);
    variant b(a);
    variant c(std::move(b));
    c = a;
    c = 5;
    a = std::move(c);
    // Counts: shared plus a and b make 3; moving b into c keeps 3; c = a keeps 3; c = 5 drops to
    // 2; a = move(c) drops a's copy to 1.
    EXPECT_EQ(1, shared.use_count());
    a = shared;
    b = a;
    // a = shared and b = a add one copy each: 1 + 2 = 3, and leaving the block brings it back to
    // 1.
    EXPECT_EQ(3, shared.use_count());
  }
  EXPECT_EQ(1, shared.use_count());
}

// A held type answers to its own type and to no other, numbered or not.
TEST(VariantStorage, TypeTestsAnswerOnlyTheHeldType) {
  // 1L and 1.5f are included so long and float are not also reported as int or double.
  const std::vector<variant> values = {
      variant(empty()), variant(null()), variant(true),
      variant(1),       variant(1.5),    variant("s"),
      variant(1L),      variant(1.5f),   variant(FB::VariantList())};
  for (const variant& v : values) {
    SCOPED_TRACE(v.get_type().name());
    // Each variant must answer true to exactly one of the eleven type tests.
    const int held = v.is_of_type<empty>() + v.is_of_type<null>() + v.is_of_type<bool>() +
                     v.is_of_type<int>() + v.is_of_type<double>() + v.is_of_type<std::string>() +
                     v.is_of_type<long>() + v.is_of_type<float>() +
                     v.is_of_type<FB::VariantList>() + v.is_of_type<FB::VariantMap>() +
                     v.is_of_type<FB::JSObjectPtr>();
    EXPECT_EQ(1, held);
  }
  variant a(1), b(2), text("1");
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  // Across types exactly one direction holds; which one depends on the type names, so only the
  // disagreement is asserted.
  EXPECT_NE(a < text, text < a);
}

TEST(VariantOrdering, SameTypeByValueOtherwiseByTypeName) {
  EXPECT_TRUE(variant(2) < variant(10));
  EXPECT_FALSE(variant(10) < variant(2));
  EXPECT_TRUE(variant(false) < variant(true));
  EXPECT_TRUE(variant(std::string("ab")) < variant(std::string("abc")));
  // Strings compare by character code, so uppercase "B" comes before lowercase "a".
  EXPECT_TRUE(variant(std::string("B")) < variant(std::string("a")));
  // A marker is never less than itself, which keeps the ordering strict.
  EXPECT_FALSE(variant(empty()) < variant(empty()));
  EXPECT_FALSE(variant(null()) < variant(null()));

  // Different types: only the type names decide, whichever the values.
  bool int_first = std::strcmp(typeid(int).name(), typeid(std::string).name()) < 0;
  // Each number against each text, empty text and "0" included, gives the same answer as the
  // type-name comparison.
  for (int number : {-100, 0, 100}) {
    for (const char* text : {"", "0", "zzz"}) {
      EXPECT_EQ(int_first, variant(number) < variant(std::string(text)));
      EXPECT_EQ(!int_first, variant(std::string(text)) < variant(number));
    }
  }
}

// Nothing held (a new or a moved-from variant), the empty marker and a
// reset variant are all empty: equivalent to each other, and each takes the
// same place against any other value, so sorted containers stay sound.
TEST(VariantOrdering, EveryEmptyVariantIsEquivalent) {
  variant reset(3);
  reset.reset();
  variant movedFrom(std::string("moved"));
  variant taker(std::move(movedFrom));
  // movedFrom is used after the move on purpose: the test needs it to be empty.
  const variant empties[] = {variant(), variant(empty()), reset, movedFrom};
  const variant others[] = {variant(0), variant(std::string("x")), variant(null()),
                            variant(FB::VariantList())};
  for (const variant& a : empties) {
    for (const variant& b : empties) EXPECT_FALSE(a < b);
    for (const variant& other : others) {
      // Each empty variant must rank like the empty marker against every other value, in both
      // directions.
      EXPECT_EQ(variant(empty()) < other, a < other);
      EXPECT_EQ(other < variant(empty()), other < a);
    }
  }
  // Inside lists too, an element holding nothing and an empty marker element compare as
  // equivalent.
  EXPECT_FALSE(variant(FB::VariantList{variant()}) < variant(FB::VariantList{variant(empty())}));
  EXPECT_FALSE(variant(FB::VariantList{variant(empty())}) < variant(FB::VariantList{variant()}));
}

TEST(VariantOrdering, ContainersCompareElementWise) {
  FB::VariantList shorter{variant(1), variant(std::string("x"))};
  FB::VariantList longer = shorter;
  longer.push_back(variant(0));
  // A list that is a prefix of another is less.
  EXPECT_TRUE(variant(shorter) < variant(longer));
  EXPECT_FALSE(variant(longer) < variant(shorter));

  FB::VariantMap a{{"k", variant(1)}};
  FB::VariantMap b{{"k", variant(2)}};
  FB::VariantMap c{{"j", variant(9)}};
  EXPECT_TRUE(variant(a) < variant(b));
  // Keys decide before values: "j" is less than "k", though 9 is more than 1.
  EXPECT_TRUE(variant(c) < variant(a));
}

TEST(VariantOrdering, SharedPointersBySharedOwnership) {
  boost::shared_ptr<int> one(new int(5));
  // alias shares ownership with one, so neither orders before the other.
  boost::shared_ptr<int> alias(one, one.get());
  EXPECT_FALSE(variant(one) < variant(alias));
  EXPECT_FALSE(variant(alias) < variant(one));
}

TEST(Utf8Tools, RoundTripAndInvalidInput) {
  // The four characters take one, two, three and four bytes in UTF-8.
  std::wstring wide = L"a\u00e9\u4e2d\U0001F600";
  std::string narrow = FB::wstring_to_utf8(wide);
  EXPECT_EQ("a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", narrow);
  EXPECT_EQ(wide, FB::utf8_to_wstring(narrow));

  // 0xD800 is a lone surrogate and 0x110000 lies past the last Unicode code point; neither can be
  // encoded.
  EXPECT_THROW(FB::wstring_to_utf8(std::wstring(1, static_cast<wchar_t>(0xD800))),
               utf8::invalid_code_point);
  EXPECT_THROW(FB::wstring_to_utf8(std::wstring(1, static_cast<wchar_t>(0x110000))),
               utf8::invalid_code_point);
  // 0xFF never occurs in UTF-8, and a lone 0xC3 lead byte lacks its continuation byte, so each
  // raises its own utf8-cpp exception.
  EXPECT_THROW(FB::utf8_to_wstring("\xff"), utf8::invalid_utf8);
  EXPECT_THROW(FB::utf8_to_wstring("\xc3"), utf8::not_enough_room);
  // The conversions do not hide these errors.
  EXPECT_THROW(variant(std::wstring(1, static_cast<wchar_t>(0xD800))).convert_cast<std::string>(),
               utf8::invalid_code_point);
}

}  // namespace
