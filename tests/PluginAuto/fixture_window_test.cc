// A plug-in built on the framework, in the fake browser as a Linux browser
// drives it: its window turns the browser's X events and geometry changes
// into the system's events.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PluginAuto/fixture_page_test.h"
// After GoogleTest, whose own names Xlib's macros (None, Bool) would clash with.
#include <X11/Xlib.h>

namespace {

using fakebrowser::Instance;
using fakebrowser::Outcome;
using fakebrowser::Page;
using fakebrowser::Value;
typedef std::vector<std::string> Lines;

class FixtureWindowTest : public fakebrowser::FixturePageTest {
 protected:
  Lines windowEvents() {
    Outcome r = browser.invoke(inst.scriptableObject(), "windowEvents");
    EXPECT_TRUE(r.ok) << r.exception;
    Lines lines;
    if (!r.value.isObject()) return lines;
    int32_t length =
        static_cast<int32_t>(browser.getProperty(r.value.asObject(), "length").value.asNumber());
    for (int32_t i = 0; i < length; ++i)
      lines.push_back(browser.getProperty(r.value.asObject(), i).value.asString());
    return lines;
  }
};

TEST_F(FixtureWindowTest, GeometryChangesAfterTheAttachReachThePlugin) {
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow(300, 150));
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow(300, 150));
  EXPECT_EQ(NPERR_NO_ERROR, inst.setWindow(400, 150));
  EXPECT_EQ((Lines{"attached", "resized", "clipchanged"}), windowEvents());
}

TEST_F(FixtureWindowTest, XEventsArriveAsTheSystemsEvents) {
  inst.setWindow(300, 150);
  XEvent expose = XEvent();
  expose.type = GraphicsExpose;
  expose.xgraphicsexpose.width = 300;
  expose.xgraphicsexpose.height = 150;
  XEvent press = XEvent();
  press.type = ButtonPress;
  press.xbutton.button = Button1;
  press.xbutton.x = 12;
  press.xbutton.y = 34;
  XEvent release = press;
  release.type = ButtonRelease;
  XEvent property = XEvent();
  property.type = PropertyNotify;
  // The fixture takes input, not drawing.
  EXPECT_EQ(0, inst.handleEvent(&expose));
  EXPECT_EQ(1, inst.handleEvent(&press));
  EXPECT_EQ(1, inst.handleEvent(&release));
  EXPECT_EQ(0, inst.handleEvent(&property));
  EXPECT_EQ(0, inst.handleEvent(nullptr));
  EXPECT_EQ((Lines{"attached", "refresh area=0,0,150,300", "mousedown 12,34 state=0 button=0",
                   "mouseup 12,34 state=0 button=0"}),
            windowEvents());
}

TEST_F(FixtureWindowTest, EventsWithoutAWindowAreNotHandled) {
  XEvent press = XEvent();
  press.type = ButtonPress;
  press.xbutton.button = Button1;
  inst.clearWindow();
  EXPECT_EQ(0, inst.handleEvent(&press));
  EXPECT_EQ(Lines{}, windowEvents());
}

}  // namespace
