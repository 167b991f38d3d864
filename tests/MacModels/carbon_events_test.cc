// The Carbon event handler: global points through the window conversion,
// the key table on the message, the stored context for updates.

#include <gtest/gtest.h>

#include "mac_test_support.h"
#include "PluginAuto/MacModels/MacKeyTable.h"

namespace mac_test {
namespace {

typedef std::vector<std::string> Lines;

// Every record carries shiftKey in its modifiers; only the kind, message and global point vary.
EventRecord record(EventKind what, uint32_t message, int16_t h, int16_t v) {
  EventRecord e = EventRecord();
  e.what = what;
  e.message = message;
  e.where.h = h;
  e.where.v = v;
  e.modifiers = shiftKey;
  return e;
}

class CarbonEventsTest : public MacModelTest, public ::testing::Test {
 protected:
  CarbonEventsTest() {
    // The sink takes these dispatched kinds but not the raw carbon record, so each event also goes
    // on to conversion and dispatch.
    for (const char* kind : {"mousedown", "mouseup", "mousemove", "keydown", "keyup", "cgdraw"})
      sink->handles.insert(kind);
    pair.context = fakeContext(5);
    pair.window = fakeWindowRef(9);
    // The plug-in at (10, 20) in a window whose content starts at (100, 50)
    // on the screen; visible from (10, 20) to (310, 170).
    platform->windowLeft = 100;
    platform->windowTop = 50;
    placeWindow(10, 20, 300, 150, NPRect{20, 10, 170, 310}, &pair);
    // Discards the lines the setup recorded, so each test sees only its own events.
    takeEvents();
  }
  int16_t handle(EventRecord e) { return carbon->HandleEvent(&e); }

  NP_CGContext pair;
};

// The local point is the global point minus the window origin minus the plug-in origin. For
// example, mouseDown at (300, 200) gives 300-100-10 = 190 and 200-50-20 = 130. A move at (410,
// 100) gives x 300, past the exclusive right edge, so nothing is dispatched.
TEST_F(CarbonEventsTest, EventsByKind) {
  struct Case {
    EventRecord event;
    const char* dispatched;
    int16_t result;
  } cases[] = {
      {record(mouseDown, 0, 300, 200), "mousedown 190,130 state=0 button=0", 1},
      {record(mouseUp, 0, 111, 71), "mouseup 1,1 state=0 button=0", 1},
      {record(keyDown, 0x240D, 0, 0), "keydown key=52 os=9229 mods=0", 1},
      {record(keyUp, 0x7E00, 0, 0), "keyup key=83 os=32256 mods=0", 1},
      {record(keyDown, 0xFFFF0161, 0, 0), "keydown key=84 os=353 mods=0", 1},
      {record(updateEvt, 0, 0, 0), "cgdraw bounds=20,10,170,310 context=0x5 clip=20,10,170,310", 1},
      // Inside the clip (left and top inclusive): a move, yet never handled.
      {record(NPEventType_AdjustCursorEvent, 0, 110, 70), "mousemove 0,0 state=0", 0},
      {record(NPEventType_AdjustCursorEvent, 0, 409, 219), "mousemove 299,149 state=0", 0},
      // Right and bottom exclusive.
      {record(NPEventType_AdjustCursorEvent, 0, 410, 100), "", 0},
      {record(NPEventType_AdjustCursorEvent, 0, 200, 220), "", 0},
      {record(nullEvent, 0, 0, 0), "", 0},
      {record(activateEvt, 0, 0, 0), "", 0},
  };
  // The expectations take the key from bits 8 to 15 of the message and os from its low 16 bits. So
  // 0x240D gives key 52 from 0x24 and os 9229. 0xFFFF0161 gives os 353, and key 84 because 0x01 is
  // not listed.
  for (const Case& c : cases) {
    // Each event first offers the raw record, logged with its numeric kind, before any dispatch.
    Lines expected(1, "carbon what=" + std::to_string(c.event.what));
    if (*c.dispatched) expected.push_back(c.dispatched);
    // The dispatched line is streamed to tell failing cases apart.
    EXPECT_EQ(c.result, handle(c.event)) << c.dispatched;
    EXPECT_EQ(expected, takeEvents()) << c.dispatched;
  }
}

TEST_F(CarbonEventsTest, PointIsConvertedInTheBrowsersWindow) {
  handle(record(mouseDown, 0, 300, 200));
  // The global point goes unchanged into the conversion for window 9, the fixture's fakeWindowRef.
  EXPECT_EQ(Lines{"window9 300,200"}, platform->conversions);
}

TEST_F(CarbonEventsTest, FarPointsAreHeldToTheShortRange) {
  // Example: x = 0 + 40000 - 10 = 39990 clamps to 32767, and y = 0 - 40000 - 20 = -40020 clamps to
  // -32768.
  platform->windowLeft = -40000;
  platform->windowTop = 40000;
  handle(record(mouseDown, 0, 0, 0));
  EXPECT_EQ((Lines{"carbon what=1", "mousedown 32767,-32768 state=0 button=0"}), takeEvents());
}

TEST_F(CarbonEventsTest, RawRecordTakenOrWindowGone) {
  sink->handles.insert("carbon");
  // When the sink takes the raw record, the handler returns 1 and neither converts nor dispatches.
  EXPECT_EQ(1, handle(record(mouseDown, 0, 300, 200)));
  EXPECT_EQ(Lines{"carbon what=1"}, takeEvents());
  EXPECT_TRUE(platform->conversions.empty());

  EXPECT_EQ(0, carbon->HandleEvent(nullptr));
  // A null record returns 0, and once the fixture's window is reset events return 0 without even
  // the raw record.
  window.reset();
  EXPECT_EQ(0, handle(record(mouseDown, 0, 300, 200)));
  EXPECT_TRUE(takeEvents().empty());
}

TEST(MacKeyTableTest, EveryListedKeyAndTheRest) {
  struct Pair {
    uint32_t mac, system;
  } table[] = {{0x24, 52}, {0x30, 60}, {0x31, 58}, {0x33, 7},  {0x35, 9},  {0x37, 73}, {0x38, 56},
               {0x39, 3},  {0x3A, 74}, {0x3B, 5},  {0x3C, 75}, {0x3D, 76}, {0x3E, 77}, {0x3F, 78},
               {0x60, 28}, {0x61, 29}, {0x62, 30}, {0x63, 26}, {0x64, 31}, {0x65, 32}, {0x67, 13},
               {0x69, 15}, {0x6B, 16}, {0x6D, 12}, {0x6F, 14}, {0x71, 17}, {0x72, 33}, {0x73, 70},
               {0x74, 50}, {0x75, 79}, {0x76, 27}, {0x77, 69}, {0x78, 22}, {0x79, 49}, {0x7A, 11},
               {0x7B, 80}, {0x7C, 81}, {0x7D, 82}, {0x7E, 83}};
  std::map<uint32_t, uint32_t> expected;
  for (const Pair& p : table) expected[p.mac] = p.system;
  // Every code below 0x100 is checked: listed codes expect their table value, and every other code
  // expects 84.
  for (uint32_t mac = 0; mac < 0x100; ++mac) {
    uint32_t want = expected.count(mac) ? expected[mac] : 84;
    EXPECT_EQ(want, FB::systemKeyFromMac(mac)) << std::hex << mac;
  }
}

}  // namespace
}  // namespace mac_test
