// The macOS instance: the models it agrees on with the browser, and what
// NPP_SetWindow, NPP_HandleEvent and NPP_GetValue do with them.

#include <gtest/gtest.h>

#include "mac_instance_support.h"

namespace mac_test {
namespace {

typedef std::vector<std::string> Lines;
typedef std::vector<std::pair<std::string, std::string> > Params;

// How the fake browser answers a support query: true, false, or refusing the variable.
enum Answer { kYes, kNo, kRefused };

// One negotiation row: the parameter, the browser's answers and refusals, the models expected (-1
// where none was chosen), and the SetValue calls expected.
struct Negotiation {
  const char* drawingModelParam;  // nullptr: no such parameter
  Answer coreGraphics;
  bool refuseDrawingModel;
  Answer cocoa;
  bool refuseEventModel;
  int drawingModel;
  int eventModel;
  Lines told;  // "variable=value"; 1000 drawing model, 1001 event model
};

void answer(fakebrowser::FakeBrowser& browser, NPNVariable variable, Answer a) {
  if (a == kRefused)
    browser.refuseVariable(variable);
  else
    browser.setBoolAnswer(variable, a == kYes);
}

class NegotiationTest : public MacInstanceTest,
                        public ::testing::WithParamInterface<Negotiation> {};

// Checks both models, the exact SetValue calls since SetUp, and that a window exists exactly when
// the drawing model came out as 1.
TEST_P(NegotiationTest, ModelsAndWhatTheBrowserWasTold) {
  const Negotiation& n = GetParam();
  answer(browser, NPNVsupportsCoreGraphicsBool, n.coreGraphics);
  answer(browser, NPNVsupportsCocoaBool, n.cocoa);
  if (n.refuseDrawingModel) browser.refuseSetValue(NPPVpluginDrawingModel);
  if (n.refuseEventModel) browser.refuseSetValue(NPPVpluginEventModel);
  Params params;
  if (n.drawingModelParam) params.push_back({"drawingmodel", n.drawingModelParam});
  auto instance = embed(params);
  EXPECT_EQ(n.drawingModel, instance->drawingModel());
  EXPECT_EQ(n.eventModel, instance->eventModel());
  EXPECT_EQ(n.told, told());
  EXPECT_EQ(n.drawingModel == 1, instance->window() != nullptr);
}

// The drawing model is told first. A refused drawing-model set leaves only "1000=1" and both
// models at -1, so the event model is never attempted. The parameter must match exactly, case
// included, and an empty value fails. If Cocoa is denied or refused, the event model is 0 and
// never told. A refused event-model set is still listed as told but gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, NegotiationTest,
    ::testing::Values(
        Negotiation{nullptr, kYes, false, kYes, false, 1, 1, {"1000=1", "1001=1"}},
        Negotiation{
            "NPDrawingModelCoreGraphics", kYes, false, kYes, false, 1, 1, {"1000=1", "1001=1"}},
        Negotiation{"NPDrawingModelCoreAnimation", kYes, false, kYes, false, -1, -1, {}},
        Negotiation{"npdrawingmodelcoregraphics", kYes, false, kYes, false, -1, -1, {}},
        Negotiation{"", kYes, false, kYes, false, -1, -1, {}},
        Negotiation{nullptr, kNo, false, kYes, false, -1, -1, {}},
        Negotiation{nullptr, kRefused, false, kYes, false, -1, -1, {}},
        Negotiation{nullptr, kYes, true, kYes, false, -1, -1, {"1000=1"}},
        Negotiation{nullptr, kYes, false, kNo, false, 1, 0, {"1000=1"}},
        Negotiation{nullptr, kYes, false, kRefused, false, 1, 0, {"1000=1"}},
        Negotiation{nullptr, kYes, false, kYes, true, 1, 0, {"1000=1", "1001=1"}}));

NPWindow placed(uint32_t width, void* pair = nullptr) {
  NPWindow window = NPWindow();
  window.window = pair;
  window.width = width;
  window.height = 100;
  window.clipRect.right = static_cast<uint16_t>(width);
  window.clipRect.bottom = 100;
  return window;
}

// A single-click press at 4,5, which the Cocoa translation reports as "mousedown 4,5".
NPCocoaEvent mouseDown() {
  NPCocoaEvent e = NPCocoaEvent();
  e.type = NPCocoaEventMouseDown;
  e.data.mouse.pluginX = 4;
  e.data.mouse.pluginY = 5;
  e.data.mouse.clickCount = 1;
  return e;
}

// Two ways to end up with no drawing model: an unknown parameter value, and the browser denying
// CoreGraphics. SetWindow still succeeds, but events are answered 0, no layer is given, and the
// core stays without a window and records nothing.
TEST_F(MacInstanceTest, WithoutADrawingModelTheCoreIsNeverAttached) {
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, true);
  browser.setBoolAnswer(NPNVsupportsCocoaBool, true);
  auto otherModel = embed({{"drawingmodel", "NPDrawingModelOpenGL"}});
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, false);
  auto refused = embed({});
  for (auto& instance : {otherModel, refused}) {
    NPWindow window = placed(200);
    NPCocoaEvent event = mouseDown();
    void* layer = nullptr;
    EXPECT_EQ(NPERR_NO_ERROR, instance->SetWindow(&window));
    EXPECT_EQ(0, instance->HandleEvent(&event));
    EXPECT_NE(NPERR_NO_ERROR, instance->GetValue(NPPVpluginCoreAnimationLayer, &layer));
    EXPECT_EQ(nullptr, instance->core()->currentWindow());
    EXPECT_TRUE(coreOf(instance).events.empty());
  }
}

// Repeating the same geometry attaches once and adds nothing; the wider window adds resized and
// clipchanged. The mouse down is answered 1 because RecordingCore takes mouse events, and a null
// record is answered 0.
TEST_F(MacInstanceTest, CocoaInstanceAttachesOnceAndPassesEvents) {
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, true);
  browser.setBoolAnswer(NPNVsupportsCocoaBool, true);
  auto instance = embed({});
  NPWindow first = placed(200), wider = placed(300);
  EXPECT_EQ(NPERR_NO_ERROR, instance->SetWindow(&first));
  EXPECT_EQ(NPERR_NO_ERROR, instance->SetWindow(&first));
  EXPECT_EQ(NPERR_NO_ERROR, instance->SetWindow(&wider));
  NPCocoaEvent event = mouseDown();
  EXPECT_EQ(1, instance->HandleEvent(&event));
  EXPECT_EQ(0, instance->HandleEvent(nullptr));
  EXPECT_EQ(instance->window().get(), instance->core()->currentWindow());
  EXPECT_EQ((Lines{"attached", "resized", "clipchanged", "cocoa type=2",
                   "mousedown 4,5 state=0 button=0"}),
            coreOf(instance).events);
}

// With Cocoa denied, the update event draws on the context from the NP_CGContext pair, and the
// 200x100 window gives bounds 0,0,100,200. It is answered 0 because RecordingCore takes no draw
// event.
TEST_F(MacInstanceTest, CarbonInstanceTakesTheContextFromSetWindow) {
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, true);
  browser.setBoolAnswer(NPNVsupportsCocoaBool, false);
  auto instance = embed({});
  NP_CGContext pair = {reinterpret_cast<CGContextRef>(0x30), reinterpret_cast<void*>(0x40)};
  NPWindow window = placed(200, &pair);
  EXPECT_EQ(NPERR_NO_ERROR, instance->SetWindow(&window));
  EventRecord update = EventRecord();
  update.what = updateEvt;
  EXPECT_EQ(0, instance->HandleEvent(&update));
  EXPECT_EQ((Lines{"attached", "carbon what=6",
                   "cgdraw bounds=0,0,100,200 context=0x30 clip=0,0,100,200"}),
            coreOf(instance).events);
}

// After SetWindow(nullptr) detaches, a later window is ignored: there is no second attached line,
// and both the core's window and the instance's window stay null.
TEST_F(MacInstanceTest, NullWindowDetachesForGood) {
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, true);
  auto instance = embed({});
  NPWindow window = placed(200);
  instance->SetWindow(&window);
  EXPECT_EQ(NPERR_NO_ERROR, instance->SetWindow(nullptr));
  EXPECT_EQ(NPERR_NO_ERROR, instance->SetWindow(&window));
  EXPECT_EQ(nullptr, instance->core()->currentWindow());
  EXPECT_EQ(nullptr, instance->window());
  EXPECT_EQ((Lines{"attached", "detached"}), coreOf(instance).events);
}

// A Core Animation layer request attaches the core, but the call fails and leaves the out value as
// it was. Other variables are still answered; the name comes from pluginIdentityName.
TEST_F(MacInstanceTest, LayerRequestAttachesButGivesNoLayer) {
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, true);
  auto instance = embed({});
  void* layer = reinterpret_cast<void*>(0x99);
  EXPECT_NE(NPERR_NO_ERROR, instance->GetValue(NPPVpluginCoreAnimationLayer, &layer));
  EXPECT_EQ(reinterpret_cast<void*>(0x99), layer);
  EXPECT_EQ(Lines{"attached"}, coreOf(instance).events);
  const char* name = nullptr;
  EXPECT_EQ(NPERR_NO_ERROR, instance->GetValue(NPPVpluginNameString, &name));
  EXPECT_STREQ("mac models test", name);
}

TEST_F(MacInstanceTest, ShowDrawingModelParameter) {
  browser.setBoolAnswer(NPNVsupportsCoreGraphicsBool, true);
  struct Case {
    Params params;
    // No parameter, or "0", leaves the overlay off; any other value, including empty or "no",
    // turns it on.
    bool shown;
  } cases[] = {{{}, false},
               {{{"showdrawingmodel", "0"}}, false},
               {{{"showdrawingmodel", "1"}}, true},
               {{{"showdrawingmodel", ""}}, true},
               {{{"showdrawingmodel", "no"}}, true}};
  // Kept to the end: a core that goes shuts the shared host down.
  std::vector<boost::shared_ptr<FB::Npapi::NpapiPluginMac> > instances;
  for (const Case& c : cases) {
    instances.push_back(embed(c.params));
    ASSERT_TRUE(instances.back()->window());
    EXPECT_EQ(c.shown, instances.back()->window()->showDrawingModel());
  }
}

}  // namespace
}  // namespace mac_test
