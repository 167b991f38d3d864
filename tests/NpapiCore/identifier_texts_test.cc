// The module keeps the text of a name only when one of our objects answers
// to it: the browser asks about those before every call, while a page that
// asks for ever new names (p[name] in a loop) must not grow the plug-in.

#include <gtest/gtest.h>

#include "NpapiCore/bridge_fixture.h"

namespace bridge_test {
namespace {

TEST_F(BridgeTest, OnlyTheTextsOfNamesAnObjectAnswersToAreKept) {
  PlainApiPtr api = boost::make_shared<PlainApi>();
  api->methods = {"m"};
  api->props["p"] = 1;
  Value object = exported(api);
  const struct {
    const char* name;
    bool kept;
  } cases[] = {{"m", true},
               {"p", true},
               {"addEventListener", true},
               {"missing", false},
               {"neverAnswered", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    browser.hasMethod(object.asObject(), c.name);
    browser.hasProperty(object.asObject(), c.name);
    browser.getProperty(object.asObject(), c.name);
    browser.invoke(object.asObject(), c.name);
    EXPECT_EQ(c.kept, module.KeptIdentifierText(module.GetStringIdentifier(c.name)) != nullptr);
  }
}

}  // namespace
}  // namespace bridge_test
