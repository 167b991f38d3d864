// Script values crossing into and out of NPVariants.

#include <gtest/gtest.h>

#include "support/fakebrowser/fake_browser_test.h"

namespace fakebrowser {
namespace {

// Checks the fake browser's Value against NPVariants: every kind round-trips through a borrowed
// variant and an owned copy, object values hold one reference per live Value, and numbers keep
// their int or double kind.
class ValueTest : public FakeBrowserTest {};

TEST_F(ValueTest, EveryKindSurvivesBorrowAndCopy) {
  Page page = browser.openPage("https://www.fennolark.com/");
  const Value cases[] = {Value(),    Value::null(), Value(true),           Value(-7),
                         Value(2.5), Value(""),     Value("text\xc3\xa9"), Value(page.window())};
  for (const Value& v : cases) {
    SCOPED_TRACE(v.describe());
    EXPECT_EQ(v, Value::fromVariant(v.borrow()));
    NPVariant owned;
    v.copyOwned(&owned);
    EXPECT_EQ(v, Value::fromVariant(owned));
    if (v.isString()) {
      // The owned copy lives in the browser's allocator, NUL included.
      EXPECT_EQ(static_cast<int64_t>(v.asString().size() + 1),
                browser.memory().blockSize(owned.value.stringValue.UTF8Characters));
    }
    // Each owned copy is released, so the empty misuse report shows the copies were balanced.
    browser.browserTable().releasevariantvalue(&owned);
  }
  EXPECT_EQ("", browser.misuseReport());
}

TEST_F(ValueTest, ObjectValuesHoldAReference) {
  Page page = browser.openPage("https://www.fennolark.com/");
  uint32_t before = page.window()->referenceCount;
  {
    Value a(page.window());
    Value b = a;
    // Copying adds a reference and replacing b with a number drops it: before+2, then before+1,
    // then before once both leave scope.
    EXPECT_EQ(before + 2, page.window()->referenceCount);
    b = Value(1);
    EXPECT_EQ(before + 1, page.window()->referenceCount);
  }
  EXPECT_EQ(before, page.window()->referenceCount);
}

TEST_F(ValueTest, NumbersCompareByKind) {
  // An int and a double differ even with equal value, and asInt truncates 1.9 to 1.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_EQ(1, Value(1.9).asInt());
  EXPECT_EQ(1.0, Value(1).asNumber());
  EXPECT_TRUE(Value(static_cast<NPObject*>(NULL)).isNull());
}

}  // namespace
}  // namespace fakebrowser
