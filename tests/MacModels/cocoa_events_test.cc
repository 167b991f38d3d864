// The Cocoa event handler: each browser record offered whole, then
// translated into the system's events.

#include <string.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "mac_test_support.h"

namespace mac_test {
namespace {

typedef std::vector<std::string> Lines;

// Masks in the modifierFlags word of a Cocoa record; the tests combine them with | and use 0x10000
// as a bit outside all four.
const uint32_t kShift = 0x20000;
const uint32_t kControl = 0x40000;
const uint32_t kOption = 0x80000;
const uint32_t kCommand = 0x100000;

NPCocoaEvent mouseEvent(NPCocoaEventType type, uint32_t flags, double x, double y,
                        int32_t button = 0, int32_t clicks = 1) {
  NPCocoaEvent e = NPCocoaEvent();
  e.type = type;
  e.data.mouse.modifierFlags = flags;
  e.data.mouse.pluginX = x;
  e.data.mouse.pluginY = y;
  e.data.mouse.buttonNumber = button;
  e.data.mouse.clickCount = clicks;
  e.data.mouse.deltaX = 1.5;
  e.data.mouse.deltaY = -2.5;
  return e;
}

class CocoaEventsTest : public MacModelTest, public ::testing::Test {
 protected:
  CocoaEventsTest() {
    // Everything translated is taken; the raw record is not.
    for (const char* kind : {"mousedown", "mouseup", "doubleclick", "mousemove", "mouseenter",
                             "mouseexit", "scroll", "keydown", "keyup", "text", "focus", "cgdraw"})
      sink->handles.insert(kind);
  }
  // Takes the record by value so a temporary can be passed and the handler gets a pointer to the
  // copy.
  int16_t handle(NPCocoaEvent e) { return cocoa->HandleEvent(&e); }
};

TEST_F(CocoaEventsTest, MouseEventsCarryPositionStateAndButton) {
  // Far beyond int32 in both signs, so one record reaches both clamps: 1e12 becomes 2147483647 and
  // -1e12 becomes -2147483648.
  const double kHuge = 1e12;
  // Each row pairs a record with the translated line expected after the raw one, and the handler's
  // answer. Positions are truncated toward zero: 10.7,20.2 gives 10,20 and -3.9,4.9 gives -3,4.
  // Buttons 0 and 2 report as 0 and 1, while 3 and -1 give no translation and answer 0. Click
  // count 2 gives doubleclick and 3 gives mousedown. Entered, exited and dragged show state=0 even
  // with Shift held.
  struct Case {
    NPCocoaEvent event;
    const char* dispatched;  // after the raw record; "" for none
    int16_t result;
  } cases[] = {
      // Mouse down keeps its modifiers, like the up and double click.
      {mouseEvent(NPCocoaEventMouseDown, kShift, 10.7, 20.2), "mousedown 10,20 state=1 button=0",
       1},
      {mouseEvent(NPCocoaEventMouseUp, kShift, 10.7, 20.2), "mouseup 10,20 state=1 button=0", 1},
      {mouseEvent(NPCocoaEventMouseDown, 0, 5, 6, 1, 2), "doubleclick 5,6 state=0 button=2", 1},
      {mouseEvent(NPCocoaEventMouseDown, 0, 5, 6, 0, 3), "mousedown 5,6 state=0 button=0", 1},
      {mouseEvent(NPCocoaEventMouseDown, 0, 5, 6, 2, 1), "mousedown 5,6 state=0 button=1", 1},
      {mouseEvent(NPCocoaEventMouseDown, 0, 5, 6, 3, 1), "", 0},
      {mouseEvent(NPCocoaEventMouseUp, 0, 5, 6, -1, 1), "", 0},
      {mouseEvent(NPCocoaEventMouseMoved, kControl | kOption | kCommand, -3.9, 4.9),
       "mousemove -3,4 state=6", 1},
      {mouseEvent(NPCocoaEventMouseEntered, kShift, 1, 2), "mouseenter 1,2 state=0", 1},
      {mouseEvent(NPCocoaEventMouseExited, kShift, 1, 2), "mouseexit 1,2 state=0", 1},
      {mouseEvent(NPCocoaEventMouseDragged, kShift, 1, 2, 7), "mousemove 1,2 state=0", 1},
      {mouseEvent(NPCocoaEventScrollWheel, kOption, 3, 4), "scroll 3,4 state=4 dx=1.5 dy=-2.5", 1},
      // Out of range and NaN coordinates are held to the integer's range.
      {mouseEvent(NPCocoaEventMouseMoved, 0, kHuge, -kHuge),
       "mousemove 2147483647,-2147483648 state=0", 1},
      {mouseEvent(NPCocoaEventMouseMoved, 0, std::nan(""), 1), "mousemove 0,1 state=0", 1},
  };
  // Every row first expects the raw record as "cocoa type=" plus the enum's numeric value, then
  // its translation if any. The streamed text names the failing row.
  for (const Case& c : cases) {
    Lines expected(1, "cocoa type=" + std::to_string(c.event.type));
    if (*c.dispatched) expected.push_back(c.dispatched);
    EXPECT_EQ(c.result, handle(c.event)) << c.dispatched;
    EXPECT_EQ(expected, takeEvents()) << c.dispatched;
  }
}

// With no kinds taken, the translation is still made and recorded, yet the answer is 0. The answer
// follows whether the sink took an event, not whether one was produced.
TEST_F(CocoaEventsTest, UnhandledTranslationAnswersZero) {
  sink->handles.clear();
  EXPECT_EQ(0, handle(mouseEvent(NPCocoaEventMouseDown, 0, 1, 1)));
  EXPECT_EQ((Lines{"cocoa type=2", "mousedown 1,1 state=0 button=0"}), takeEvents());
}

// Once the sink takes the raw "cocoa" line, the handler answers 1 and no translated line follows.
TEST_F(CocoaEventsTest, RawRecordTakenBySinkIsNotTranslated) {
  sink->handles.insert("cocoa");
  EXPECT_EQ(1, handle(mouseEvent(NPCocoaEventMouseDown, 0, 1, 1)));
  EXPECT_EQ(Lines{"cocoa type=2"}, takeEvents());
}

// Types without a translation reach the sink only as raw lines, and the answer is 0 because the
// raw kind is not taken here.
TEST_F(CocoaEventsTest, UnlistedTypesAreOnlyOfferedRaw) {
  NPCocoaEvent windowFocus = NPCocoaEvent();
  windowFocus.type = NPCocoaEventWindowFocusChanged;
  EXPECT_EQ(0, handle(windowFocus));
  // A type newer than the enumeration, written as a browser would.
  NPCocoaEvent unknown = NPCocoaEvent();
  const uint32_t newer = 99;
  // Copying the bytes puts 99 into the field without converting it to the enum type, so the record
  // carries a value the enumeration does not list.
  memcpy(&unknown.type, &newer, sizeof(newer));
  EXPECT_EQ(0, handle(unknown));
  EXPECT_EQ((Lines{"cocoa type=12", "cocoa type=99"}), takeEvents());
}

// A null record is answered 0. After the fixture releases its window, a valid record is also
// answered 0, and the sink gets not even the raw line.
TEST_F(CocoaEventsTest, NothingHappensWithoutWindowOrRecord) {
  EXPECT_EQ(0, cocoa->HandleEvent(nullptr));
  window.reset();
  EXPECT_EQ(0, handle(mouseEvent(NPCocoaEventMouseDown, 0, 1, 1)));
  EXPECT_TRUE(takeEvents().empty());
}

// key= comes from the key table. os= is the first byte of charactersIgnoringModifiers: "\r" gives
// 13, "A" 65, "a" 97, and an empty or null string gives 0. mods= is the raw Shift mask, 0x20000 =
// 131072. Key down and key up use the same expectations.
TEST_F(CocoaEventsTest, KeysGoThroughTheKeyTable) {
  struct Case {
    uint16_t keyCode;
    NPNSString* ignoringModifiers;
    const char* dispatched;
  } cases[] = {
      {0x24, platform->string("\r"), "key=52 os=13 mods=131072"},
      {0x7E, platform->string("A"), "key=83 os=65 mods=131072"},
      {0x7A, platform->string("a"), "key=11 os=97 mods=131072"},
      {0x00, platform->string("a"), "key=84 os=97 mods=131072"},
      // No characters (a dead key): no OS key code, and no failure.
      {0x31, platform->string(""), "key=58 os=0 mods=131072"},
      {0x35, nullptr, "key=9 os=0 mods=131072"},
  };
  for (const Case& c : cases) {
    for (NPCocoaEventType type : {NPCocoaEventKeyDown, NPCocoaEventKeyUp}) {
      NPCocoaEvent e = NPCocoaEvent();
      e.type = type;
      e.data.key.modifierFlags = kShift;
      e.data.key.keyCode = c.keyCode;
      e.data.key.charactersIgnoringModifiers = c.ignoringModifiers;
      EXPECT_EQ(1, handle(e));
      std::string name = type == NPCocoaEventKeyDown ? "keydown " : "keyup ";
      EXPECT_EQ((Lines{"cocoa type=" + std::to_string(type), name + c.dispatched}), takeEvents());
    }
  }
}

TEST_F(CocoaEventsTest, TextAndFocus) {
  NPCocoaEvent text = NPCocoaEvent();
  text.type = NPCocoaEventTextInput;
  text.data.text.text = platform->string("abc");
  EXPECT_EQ(1, handle(text));
  // Text the C-string encoding cannot hold is kept, as UTF-8.
  text.data.text.text = platform->string("\xe2\x82\xac", false);
  EXPECT_EQ(1, handle(text));
  // A null string gives an empty text line and is still answered 1.
  text.data.text.text = nullptr;
  EXPECT_EQ(1, handle(text));
  NPCocoaEvent focus = NPCocoaEvent();
  focus.type = NPCocoaEventFocusChanged;
  focus.data.focus.hasFocus = 1;
  EXPECT_EQ(1, handle(focus));
  focus.data.focus.hasFocus = 0;
  EXPECT_EQ(1, handle(focus));
  EXPECT_EQ(
      (Lines{"cocoa type=14", "text 'abc'", "cocoa type=14", "text '\xe2\x82\xac'", "cocoa type=14",
             "text ''", "cocoa type=11", "focus 1", "cocoa type=11", "focus 0"}),
      takeEvents());
}

// Bounds print as top,left,bottom,right: y=20, x=10, 300 wide and 150 high give 20,10,170,310.
// Clip edges are summed in double and then truncated: top 2.5 to 2, left 1.9 to 1, bottom
// 2.5+20.6=23.1 to 23, right 1.9+10.2=12.1 to 12.
TEST_F(CocoaEventsTest, DrawReportsBoundsContextAndTruncatedRect) {
  placeWindow(10, 20, 300, 150, NPRect{0, 0, 150, 300});
  // Drops the resized and clipchanged lines from placing the window, so only the draw's lines are
  // compared.
  takeEvents();
  NPCocoaEvent draw = NPCocoaEvent();
  draw.type = NPCocoaEventDrawRect;
  draw.data.draw.context = fakeContext(7);
  draw.data.draw.x = 1.9;
  draw.data.draw.y = 2.5;
  draw.data.draw.width = 10.2;
  draw.data.draw.height = 20.6;
  EXPECT_EQ(1, handle(draw));
  EXPECT_EQ((Lines{"cocoa type=1", "cgdraw bounds=20,10,170,310 context=0x7 clip=2,1,23,12"}),
            takeEvents());
}

// The handler remembers the last flags and compares each record against them. A newly set bit
// gives keydown and a cleared bit gives keyup, with os= the bit's mask (131072 Shift, 262144
// Control, 524288 Option, 1048576 Command) and a log line. They come in the order Shift, Control,
// Option, Command. With nothing changed the answer is 0.
TEST_F(CocoaEventsTest, FlagsChangedReportsEachModifierThatChanged) {
  struct Step {
    uint32_t flags;
    Lines events;  // after the raw record
    Lines log;
    int16_t result;
  } steps[] = {
      {kShift, {"keydown key=56 os=131072 mods=0"}, {"Shift pressed!"}, 1},
      {kShift, {}, {}, 0},
      // Two at once: both are reported, in the fixed order.
      {kShift | kControl | kOption,
       {"keydown key=5 os=262144 mods=0", "keydown key=74 os=524288 mods=0"},
       {"Control pressed!", "Option pressed!"},
       1},
      {kControl | kOption | kCommand,
       {"keyup key=56 os=131072 mods=0", "keydown key=73 os=1048576 mods=0"},
       {"Shift depressed!", "Command pressed!"},
       1},
      // Caps lock is none of the four.
      {kControl | kOption | kCommand | 0x10000, {}, {}, 0},
      {0,
       {"keyup key=5 os=262144 mods=0", "keyup key=74 os=524288 mods=0",
        "keyup key=73 os=1048576 mods=0"},
       {"Control depressed!", "Option depressed!", "Command depressed!"},
       1},
  };
  for (const Step& s : steps) {
    NPCocoaEvent e = NPCocoaEvent();
    e.type = NPCocoaEventFlagsChanged;
    e.data.key.modifierFlags = s.flags;
    // Cleared each step so the comparison sees only that step's log lines.
    platform->logLines.clear();
    EXPECT_EQ(s.result, handle(e)) << s.flags;
    Lines expected(1, "cocoa type=10");
    expected.insert(expected.end(), s.events.begin(), s.events.end());
    EXPECT_EQ(expected, takeEvents()) << s.flags;
    EXPECT_EQ(s.log, platform->logLines) << s.flags;
  }
}

}  // namespace
}  // namespace mac_test
