// NPN_GetValue answers and NPN_SetValue recording.

#include <gtest/gtest.h>

#include "support/stub_fixture.h"

namespace fakebrowser {
namespace {

// Every test starts with one created stub instance whose embed carries an onload attribute, which
// the element test reads back.
class GetValueTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    inst = embedStub({{"onload", "loaded"}});
    ASSERT_TRUE(inst.created());
  }

  Instance inst;
};

TEST_F(GetValueTest, WindowAndElementComeRetained) {
  uint32_t before = page.window()->referenceCount;
  NPObject* window = NULL;
  ASSERT_EQ(NPERR_NO_ERROR, table().getvalue(inst.npp(), NPNVWindowNPObject, &window));
  EXPECT_EQ(page.window(), window);
  // getvalue hands the window back with one extra reference, so the test releases it to restore
  // the count.
  EXPECT_EQ(before + 1, window->referenceCount);
  table().releaseobject(window);

  NPObject* element = NULL;
  ASSERT_EQ(NPERR_NO_ERROR, table().getvalue(inst.npp(), NPNVPluginElementNPObject, &element));
  EXPECT_EQ(inst.element(), element);
  // The element exposes the embed's MIME type and its attributes as properties.
  EXPECT_EQ(Value("application/x-zvk-stub"), browser.getProperty(element, "type").value);
  EXPECT_EQ(Value("loaded"), browser.getProperty(element, "onload").value);
  table().releaseobject(element);
}

TEST_F(GetValueTest, DocumentOriginIsTheBrowsersStringOrRefused) {
  char* origin = NULL;
  ASSERT_EQ(NPERR_NO_ERROR, table().getvalue(inst.npp(), NPNVdocumentOrigin, &origin));
  EXPECT_STREQ("https://www.fennolark.com", origin);
  // The origin string belongs to the plug-in once returned, so it is freed through the table's
  // memfree.
  table().memfree(origin);

  // With the answer turned off, getvalue fails and leaves the out pointer at NULL.
  browser.answerDocumentOrigin(false);
  origin = NULL;
  EXPECT_NE(NPERR_NO_ERROR, table().getvalue(inst.npp(), NPNVdocumentOrigin, &origin));
  EXPECT_EQ(NULL, origin);
}

TEST_F(GetValueTest, WindowCanBeWithheld) {
  browser.answerWindow(false);
  NPObject* window = NULL;
  EXPECT_NE(NPERR_NO_ERROR, table().getvalue(inst.npp(), NPNVWindowNPObject, &window));
  EXPECT_EQ(NULL, window);
}

// Each out value starts at 9, so a 9 left after the call shows that getvalue did not write it.
// Without overrides, JavaScript is answered enabled and private mode off. setBoolAnswer changes or
// adds an answer, refuseVariable turns one into an error, and a variable with no answer, like
// Cocoa here, fails.
TEST_F(GetValueTest, BooleanAnswersHaveDefaultsAndOverrides) {
  struct Case {
    NPNVariable variable;
    NPError result;
    NPBool value;
  };
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, true);
  browser.setBoolAnswer(NPNVSupportsXEmbedBool, false);
  browser.refuseVariable(NPNVSupportsWindowless);
  const Case cases[] = {
      {NPNVjavascriptEnabledBool, NPERR_NO_ERROR, 1},
      {NPNVprivateModeBool, NPERR_NO_ERROR, 0},
      {NPNVsupportsCoreGraphicsBool, NPERR_NO_ERROR, 1},
      {NPNVSupportsXEmbedBool, NPERR_NO_ERROR, 0},
      {NPNVSupportsWindowless, NPERR_GENERIC_ERROR, 9},
      {NPNVsupportsCocoaBool, NPERR_GENERIC_ERROR, 9},
  };
  for (const Case& c : cases) {
    NPBool value = 9;
    EXPECT_EQ(c.result, table().getvalue(inst.npp(), c.variable, &value)) << c.variable;
    EXPECT_EQ(c.value, value) << c.variable;
  }
}

TEST_F(GetValueTest, SetValueIsRecordedPerInstance) {
  // setvalue stores the variable and the raw pointer exactly as passed, in call order, for this
  // instance alone; a NULL value is still recorded.
  EXPECT_EQ(NPERR_NO_ERROR,
            table().setvalue(inst.npp(), NPPVpluginDrawingModel, reinterpret_cast<void*>(1)));
  EXPECT_EQ(NPERR_NO_ERROR, table().setvalue(inst.npp(), NPPVpluginTransparentBool, NULL));
  ASSERT_EQ(2u, inst.setValues().size());
  EXPECT_EQ(NPPVpluginDrawingModel, inst.setValues()[0].variable);
  EXPECT_EQ(reinterpret_cast<void*>(1), inst.setValues()[0].value);
  EXPECT_EQ(NPPVpluginTransparentBool, inst.setValues()[1].variable);
}

}  // namespace
}  // namespace fakebrowser
