#ifndef TESTS_MACMODELS_MAC_TEST_SUPPORT_H_
#define TESTS_MACMODELS_MAC_TEST_SUPPORT_H_

// Doubles for the macOS model tests: platform services that record every
// call, a sink that records every event as text, and a CoreGraphics window
// with both handlers wired to it.

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "PluginAuto/MacModels/MacPlatform.h"
#include "PluginAuto/MacModels/PluginEventMac.h"
#include "PluginAuto/MacModels/PluginWindowMacCG.h"
#include "PluginCore/PluginEventSink.h"

namespace mac_test {

class RecordingMacPlatform : public FB::MacPlatform {
 public:
  // A Cocoa string for tests; `representable` says whether the default
  // C-string encoding holds it.
  NPNSString* string(const std::string& text, bool representable = true);

  int64_t microseconds() override { return clock; }
  void systemLog(const std::string& line) override { logLines.push_back(line); }
  void screenToWindow(void* window, double* x, double* y) override;
  bool defaultCString(NPNSString* text, std::string* out) override;
  std::string utf8String(NPNSString* text) override;
  boost::optional<uint16_t> firstCharacter(NPNSString* text) override;
  void saveGState(CGContextRef context) override;
  void restoreGState(CGContextRef context) override;
  void fillRectGenericRGB(CGContextRef context, const Rect& rect, const Color& color) override;
  void setStrokeColor(CGContextRef context, const Color& color) override;
  void setFillColor(CGContextRef context, const Color& color) override;
  void setTextMatrix(CGContextRef context, const Matrix& matrix) override;
  void selectFontMacRoman(CGContextRef context, const std::string& name, double size) override;
  void showTextAtPoint(CGContextRef context, double x, double y, const std::string& text) override;

  int64_t clock = 0;
  // The window's origin on the screen, which the conversion subtracts.
  double windowLeft = 0;
  double windowTop = 0;
  std::vector<std::string> drawing;
  std::vector<std::string> logLines;
  std::vector<std::string> conversions;

 private:
  struct Text {
    std::string utf8;
    bool representable;
  };
  std::vector<Text> m_texts;
};

// Records each event as a line (fixture/EventText.h); handles the kinds
// (first word of the line) listed in `handles`.
class RecordingSink : public FB::PluginEventSink {
 public:
  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource* src) override;
  std::vector<std::string> events;
  std::set<std::string> handles;
};

CGContextRef fakeContext(uintptr_t n);
void* fakeWindowRef(uintptr_t n);

// A CoreGraphics window with a sink attached (its "attached" line already
// dropped) and the Cocoa and Carbon handlers pointed at it.
class MacModelTest {
 protected:
  MacModelTest();
  // NPP_SetWindow with this geometry (and NP_CGContext when `pair` is set).
  NPError placeWindow(int32_t x, int32_t y, uint32_t width, uint32_t height, const NPRect& clip,
                      NP_CGContext* pair = nullptr);
  // The sink's lines since the last call.
  std::vector<std::string> takeEvents();

  boost::shared_ptr<RecordingMacPlatform> platform;
  FB::PluginWindowMacCGPtr window;
  boost::shared_ptr<RecordingSink> sink;
  FB::PluginEventMacCocoaPtr cocoa;
  FB::PluginEventMacCarbonPtr carbon;
};

}  // namespace mac_test

#endif  // TESTS_MACMODELS_MAC_TEST_SUPPORT_H_
