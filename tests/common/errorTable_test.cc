/*
 * Checks errorText against a table of expected texts: codes from 0 up to kErrorCodeLimit each map
 * to a distinct, non-empty text, and every code outside that range, negative or too large, gives
 * the same text that code 39 gives.
 */
#include "common/errorTable.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace zvk {
namespace {

TEST(ErrorTableTest, CodesGiveTheirTextsAndOutsideCodesTheLastOne) {
  struct Case {
    int code;
    const char* text;
  };
  // Texts are compared byte for byte, so trailing blanks such as those in codes 15 and 39 are part
  // of what is checked.
  const Case cases[] = {
      {0, "Success"},
      {12, "Invalid URL"},
      {15, "AutoUpate, Download operation failed "},
      {16, "AutoUpate, Installation operation failed"},
      {32, "Linux auto update is not supported"},
      {38, "Signalling channel already created. API should have been called before"},
      {39, "Invalid error code. Greater than max error code. "},
      {40, "Invalid error code. Greater than max error code. "},
      {INT_MAX, "Invalid error code. Greater than max error code. "},
      {-1, "Invalid error code. Greater than max error code. "},
      {INT_MIN, "Invalid error code. Greater than max error code. "},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.text, errorText(c.code)) << c.code;
}

TEST(ErrorTableTest, EveryCodeHasItsOwnText) {
  for (int a = 0; a <= kErrorCodeLimit; ++a) {
    ASSERT_NE(nullptr, errorText(a));
    EXPECT_FALSE(std::string(errorText(a)).empty());
    // Every pair is compared once, with b starting above a, so two codes sharing one text fail
    // whether or not they point at the same string.
    for (int b = a + 1; b <= kErrorCodeLimit; ++b) EXPECT_STRNE(errorText(a), errorText(b));
  }
}

}  // namespace
}  // namespace zvk
