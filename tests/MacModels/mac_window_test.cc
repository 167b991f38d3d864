// The CoreGraphics window: change events from NPP_SetWindow, and the
// drawing-model overlay.

#include <gtest/gtest.h>

#include "mac_test_support.h"
#include "PluginAuto/MacModels/MacEvents.h"

namespace mac_test {
namespace {

typedef std::vector<std::string> Lines;

class MacWindowTest : public MacModelTest, public ::testing::Test {};

TEST_F(MacWindowTest, SetWindowSendsAnEventForWhatChanged) {
  NP_CGContext first = {fakeContext(1), fakeWindowRef(2)};
  NP_CGContext second = {fakeContext(3), fakeWindowRef(2)};
  struct Step {
    int32_t x, y;
    uint32_t width, height;
    NPRect clip;
    NP_CGContext* pair;
    Lines events;
  } steps[] = {
      {10, 20, 300, 150, {20, 10, 170, 310}, nullptr, {"resized", "clipchanged"}},
      {10, 20, 300, 150, {20, 10, 170, 310}, nullptr, {}},
      {10, 20, 300, 150, {20, 10, 100, 310}, nullptr, {"clipchanged"}},
      {11, 20, 300, 150, {20, 10, 100, 310}, nullptr, {"resized"}},
      {11, 20, 300, 151, {20, 10, 100, 310}, nullptr, {"resized"}},
      // A new context takes the geometry along: one change event only.
      {0, 0, 50, 50, {0, 0, 50, 50}, &first, {"changed"}},
      {0, 0, 50, 50, {0, 0, 50, 50}, &first, {}},
      {0, 0, 60, 50, {0, 0, 50, 50}, &first, {"resized"}},
      {0, 0, 60, 50, {0, 0, 50, 50}, &second, {"changed"}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(NPERR_NO_ERROR, placeWindow(s.x, s.y, s.width, s.height, s.clip, s.pair));
    EXPECT_EQ(s.events, takeEvents()) << s.x << "," << s.y << " " << s.width << "x" << s.height;
    EXPECT_EQ((FB::WindowRect{s.y, s.x, s.y + int32_t(s.height), s.x + int32_t(s.width)}),
              window->windowBounds());
    EXPECT_EQ((FB::WindowRect{s.clip.top, s.clip.left, s.clip.bottom, s.clip.right}),
              window->windowClip());
  }
  EXPECT_EQ(fakeContext(3), window->cgContext());
  EXPECT_EQ(fakeWindowRef(2), window->cgWindow());
  EXPECT_EQ(NPDrawingModelCoreGraphics, window->drawingModel());
}

TEST_F(MacWindowTest, AnswersNoVariableAndRefusesNoWindow) {
  void* layer = fakeWindowRef(77);
  EXPECT_NE(NPERR_NO_ERROR, window->GetValue(NPPVpluginCoreAnimationLayer, &layer));
  EXPECT_EQ(fakeWindowRef(77), layer);
  EXPECT_NE(NPERR_NO_ERROR, window->setNPWindow(nullptr));
}

class OverlayTest : public MacWindowTest {
 protected:
  OverlayTest() { window->setShowDrawingModel(true); }

  int16_t cocoaDraw(uintptr_t context) {
    NPCocoaEvent draw = NPCocoaEvent();
    draw.type = NPCocoaEventDrawRect;
    draw.data.draw.context = fakeContext(context);
    return cocoa->HandleEvent(&draw);
  }
  // The line of text the last overlay showed.
  std::string shownText() const {
    for (auto it = platform->drawing.rbegin(); it != platform->drawing.rend(); ++it)
      if (it->compare(0, 5, "text ") == 0) return *it;
    return "";
  }
  // Where the first drawing call that starts with `call` is; the end if none.
  size_t positionOf(const std::string& call) const {
    const Lines& drawn = platform->drawing;
    for (size_t i = 0; i < drawn.size(); ++i)
      if (drawn[i].compare(0, call.size(), call) == 0) return i;
    return drawn.size();
  }
};

TEST_F(OverlayTest, DrawsTheStripWithFrameRateAndNumber) {
  platform->clock = 1000000;
  cocoaDraw(7);
  // The page's context is left as it was found; inside, a black strip over
  // the top, then green text on it, upright in the flipped context.
  const Lines& drawn = platform->drawing;
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ("save ctx7", drawn.front());
  EXPECT_EQ("restore ctx7", drawn.back());
  const size_t strip = positionOf("fill ctx7 rect 0,0,400,24 genericRGB 0,0,0,1");
  const size_t green = positionOf("fillColor ctx7 0,1,0,1");
  const size_t upright = positionOf("textMatrix ctx7 1,0,0,-1,0,0");
  const size_t text = positionOf("text ctx7 0,19 'CoreGraphics 0.0 fps #0'");
  ASSERT_LT(text, drawn.size()) << "no text";
  EXPECT_LT(strip, green);
  EXPECT_LT(green, text);
  EXPECT_LT(upright, text);
  platform->clock += 20000;
  cocoaDraw(7);
  EXPECT_EQ("text ctx7 0,19 'CoreGraphics 50.0 fps #1'", shownText());
  platform->clock += 30000;
  cocoaDraw(7);
  EXPECT_EQ("text ctx7 0,19 'CoreGraphics 40.0 fps #2'", shownText());
  EXPECT_EQ(3, window->overlay().frameCount());
}

TEST_F(OverlayTest, RateCountsTheLastHundredFrames) {
  // 10 ms apart, then one slow frame: only the last 100 stamps count.
  for (int i = 0; i < 150; ++i) {
    cocoaDraw(7);
    platform->clock += 10000;
  }
  EXPECT_EQ("text ctx7 0,19 'CoreGraphics 100.0 fps #149'", shownText());
  platform->clock += 990000;
  cocoaDraw(7);
  // 99 intervals over 0.98 s + 1 s.
  EXPECT_EQ("text ctx7 0,19 'CoreGraphics 50.0 fps #150'", shownText());
}

TEST_F(OverlayTest, DrawnOncePerFrameWhicheverEventCarriesIt) {
  NP_CGContext pair = {fakeContext(5), fakeWindowRef(9)};
  placeWindow(0, 0, 10, 10, NPRect{0, 0, 10, 10}, &pair);
  struct Case {
    const char* handledKinds;
    bool cocoaEvent;
    const char* drawnOn;  // "" for no overlay
  } cases[] = {
      {"", true, "ctx7"},       // raw draw left alone: on the translated draw
      {"cocoa", true, "ctx7"},  // raw draw taken: on its context
      {"", false, "ctx5"},      // Carbon update: on the stored context
      {"carbon", false, "ctx5"},
  };
  for (const Case& c : cases) {
    sink->handles.clear();
    if (*c.handledKinds) sink->handles.insert(c.handledKinds);
    platform->drawing.clear();
    if (c.cocoaEvent) {
      cocoaDraw(7);
    } else {
      EventRecord update = EventRecord();
      update.what = updateEvt;
      carbon->HandleEvent(&update);
    }
    // One overlay, every call of it on the expected context.
    size_t texts = 0;
    for (const std::string& call : platform->drawing) {
      texts += call.compare(0, 5, "text ") == 0;
      EXPECT_NE(std::string::npos, call.find(std::string(" ") + c.drawnOn)) << call;
    }
    EXPECT_EQ(1u, texts) << c.handledKinds;
  }
}

TEST_F(OverlayTest, NoOverlayForOtherEventsNoContextOrWhenOff) {
  sink->handles.insert("cocoa");
  NPCocoaEvent move = NPCocoaEvent();
  move.type = NPCocoaEventMouseMoved;
  cocoa->HandleEvent(&move);
  // A Carbon update before any context: nothing to draw on.
  EventRecord update = EventRecord();
  update.what = updateEvt;
  sink->handles.clear();
  carbon->HandleEvent(&update);
  window->setShowDrawingModel(false);
  cocoaDraw(7);
  EXPECT_TRUE(platform->drawing.empty());
  EXPECT_EQ(0, window->overlay().frameCount());
}

}  // namespace
}  // namespace mac_test
