// The X11 window: geometry changes and X events become the same system
// events the macOS windows send.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
// After GoogleTest, whose own names Xlib's macros (None, Bool) would clash with.
#include <X11/Xlib.h>

#include "fixture_plugin/EventText.h"
#include "NpapiCore/PluginWindowX11.h"
#include "PluginCore/KeyCodes.h"

namespace {

// The text of each event the window dispatched, in the order it came, as fixture::eventText
// renders it; tests compare whole vectors, so an extra, missing or reordered event fails.
typedef std::vector<std::string> Lines;

// Records every event the window sends as one line of text, and answers each with handleAll, so a
// test can choose whether the sink reports the event as handled.
class LineSink : public FB::PluginEventSink {
 public:
  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource*) override {
    lines.push_back(fixture::eventText(evt));
    return handleAll;
  }
  // Swaps the record out, so each check sees only the events since the last take and the sink
  // starts empty again.
  Lines take() {
    Lines taken;
    taken.swap(lines);
    return taken;
  }
  Lines lines;
  bool handleAll = true;
};

class X11WindowTest : public ::testing::Test {
 protected:
  // Attaching the sink may itself dispatch events; taking them here means every test starts with
  // an empty record.
  X11WindowTest()
      : window(boost::make_shared<FB::Npapi::PluginWindowX11>()),
        sink(boost::make_shared<LineSink>()) {
    window->attachSink(sink);
    sink->take();
  }

  // XEvent() zeroes the whole union, so only the fields set below are non-zero. Types other than
  // the two button types and MotionNotify are filled as crossing events, which fits EnterNotify
  // and LeaveNotify only.
  XEvent pointer(int type, int x, int y, unsigned int state, unsigned int button = 0) {
    XEvent e = XEvent();
    e.type = type;
    if (type == ButtonPress || type == ButtonRelease) {
      e.xbutton.x = x;
      e.xbutton.y = y;
      e.xbutton.state = state;
      e.xbutton.button = button;
    } else if (type == MotionNotify) {
      e.xmotion.x = x;
      e.xmotion.y = y;
      e.xmotion.state = state;
    } else {
      e.xcrossing.x = x;
      e.xcrossing.y = y;
      e.xcrossing.state = state;
    }
    return e;
  }

  boost::shared_ptr<FB::Npapi::PluginWindowX11> window;
  boost::shared_ptr<LineSink> sink;
};

TEST_F(X11WindowTest, PointerEvents) {
  struct Case {
    XEvent event;
    // An empty string means handleEvent must return false and nothing may reach the sink.
    const char* dispatched;  // "" for none
  } cases[] = {
      {pointer(ButtonPress, 10, 20, ShiftMask, Button1), "mousedown 10,20 state=1 button=0"},
      {pointer(ButtonRelease, 10, 20, ShiftMask | Button1Mask, Button1),
       "mouseup 10,20 state=1 button=0"},
      {pointer(ButtonPress, 1, 2, ControlMask, Button2), "mousedown 1,2 state=2 button=1"},
      {pointer(ButtonPress, 1, 2, Mod1Mask, Button3), "mousedown 1,2 state=4 button=2"},
      {pointer(ButtonRelease, 1, 2, 0, Button3), "mouseup 1,2 state=0 button=2"},
      // The wheel: one step per press; its release is nothing.
      {pointer(ButtonPress, 3, 4, 0, 4), "scroll 3,4 state=0 dx=0 dy=1"},
      {pointer(ButtonPress, 3, 4, 0, 5), "scroll 3,4 state=0 dx=0 dy=-1"},
      {pointer(ButtonPress, 3, 4, 0, 6), "scroll 3,4 state=0 dx=1 dy=0"},
      {pointer(ButtonPress, 3, 4, 0, 7), "scroll 3,4 state=0 dx=-1 dy=0"},
      {pointer(ButtonRelease, 3, 4, 0, 4), ""},
      {pointer(ButtonPress, 3, 4, 0, 8), ""},
      {pointer(MotionNotify, -5, 6, ShiftMask | ControlMask | Mod1Mask | Mod4Mask),
       "mousemove -5,6 state=7"},
      {pointer(EnterNotify, 7, 8, ShiftMask), "mouseenter 7,8 state=0"},
      {pointer(LeaveNotify, 7, 8, 0), "mouseexit 7,8 state=0"},
  };
  // The expected lines fix the mapping. ShiftMask, ControlMask and Mod1Mask give 1, 2 and 4, while
  // Mod4Mask and Button1Mask add nothing, so Shift|Control|Mod1|Mod4 gives state=7. X buttons 1, 2
  // and 3 become 0, 1 and 2. Buttons 4 to 7 are wheel steps: 4 gives dy=1, 5 gives dy=-1, 6 gives
  // dx=1 and 7 gives dx=-1. Button 8 is dropped. Crossing events report state=0 even with Shift
  // held.
  for (const Case& c : cases) {
    bool handled = window->handleEvent(c.event);
    EXPECT_EQ(*c.dispatched != 0, handled) << c.dispatched;
    EXPECT_EQ(*c.dispatched ? Lines{c.dispatched} : Lines(), sink->take()) << c.dispatched;
  }
}

// Keycode 36 is expected as key=52 and keycode 38 as key=84, both with mods=1 from ShiftMask. Both
// focus events return handled.
TEST_F(X11WindowTest, KeysFocusAndExpose) {
  XEvent key = XEvent();
  key.type = KeyPress;
  key.xkey.keycode = 36;
  key.xkey.state = ShiftMask;
  EXPECT_TRUE(window->handleEvent(key));
  key.type = KeyRelease;
  key.xkey.keycode = 38;  // 'a': not a key the system names
  EXPECT_TRUE(window->handleEvent(key));

  XEvent focus = XEvent();
  focus.type = FocusIn;
  EXPECT_TRUE(window->handleEvent(focus));
  focus.type = FocusOut;
  EXPECT_TRUE(window->handleEvent(focus));

  XEvent expose = XEvent();
  expose.type = GraphicsExpose;
  expose.xgraphicsexpose.drawable = 0x1234;
  expose.xgraphicsexpose.x = 5;
  expose.xgraphicsexpose.y = 6;
  expose.xgraphicsexpose.width = 100;
  expose.xgraphicsexpose.height = 50;
  // The sink now declines, and the expose is expected to come back unhandled even though its
  // refresh line is still recorded.
  sink->handleAll = false;
  EXPECT_FALSE(window->handleEvent(expose));

  // PropertyNotify has no mapping, so it is unhandled and adds no line.
  XEvent other = XEvent();
  other.type = PropertyNotify;
  EXPECT_FALSE(window->handleEvent(other));

  // The refresh area reads top, left, bottom, right: y=6, x=5, y+height=6+50=56 and
  // x+width=5+100=105.
  EXPECT_EQ((Lines{"keydown key=52 os=36 mods=1", "keyup key=84 os=38 mods=1", "focus 1", "focus 0",
                   "refresh area=6,5,56,105"}),
            sink->take());
}

TEST_F(X11WindowTest, KeyTableMatchesTheMacOnesForSharedKeys) {
  struct Pair {
    uint32_t x11, system;
  } pairs[] = {{9, FB::kKeyEscape},     {23, FB::kKeyTab},    {50, FB::kKeyShift},
               {67, FB::kKeyF1},        {68, FB::kKeyF2},     {96, FB::kKeyF12},
               {111, FB::kKeyUp},       {116, FB::kKeyDown},  {119, FB::kKeyDelete},
               {22, FB::kKeyBackspace}, {0, FB::kKeyUnknown}, {255, FB::kKeyUnknown}};
  // Codes 0 and 255 have no entry and must give kKeyUnknown rather than some neighbouring key.
  for (const Pair& p : pairs) EXPECT_EQ(p.system, FB::Npapi::systemKeyFromX11(p.x11)) << p.x11;
}

// Events fire only on change. The first step reports both events, repeating it reports nothing,
// narrowing only the clip reports clipchanged, and moving only x reports resized.
TEST_F(X11WindowTest, GeometryChangesAreReported) {
  struct Step {
    int32_t x, y;
    uint32_t width, height;
    NPRect clip;
    Lines events;
  } steps[] = {
      {0, 0, 300, 150, {0, 0, 150, 300}, {"resized", "clipchanged"}},
      {0, 0, 300, 150, {0, 0, 150, 300}, {}},
      {0, 0, 300, 150, {0, 0, 100, 300}, {"clipchanged"}},
      {5, 0, 300, 150, {0, 0, 100, 300}, {"resized"}},
  };
  for (const Step& s : steps) {
    NPWindow npWindow = NPWindow();
    npWindow.x = s.x;
    npWindow.y = s.y;
    npWindow.width = s.width;
    npWindow.height = s.height;
    npWindow.clipRect = s.clip;
    window->setNPWindow(npWindow);
    EXPECT_EQ(s.events, sink->take());
  }
  // The bounds read top, left, bottom, right from the last step: y=0, x=5, y+height=150 and
  // x+width=5+300=305. The clip is the NPRect as given.
  EXPECT_EQ((FB::WindowRect{0, 5, 150, 305}), window->windowBounds());
  EXPECT_EQ((FB::WindowRect{0, 0, 100, 300}), window->windowClip());
}

}  // namespace
