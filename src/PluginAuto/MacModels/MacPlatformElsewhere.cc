// Off macOS there is no Cocoa or CoreGraphics: the window models still run
// (and are tested) here, drawing nothing, with the log core for the system
// log and a steady clock.

#include "NpapiCore/npapi/platform.h"

#if !defined(ZVK_NPAPI_MAC)

#include <boost/chrono/system_clocks.hpp>
#include <boost/make_shared.hpp>

#include "PluginAuto/MacModels/MacPlatform.h"
#include "talk/base/logging.h"

namespace FB {

namespace {

class QuietMacPlatform : public MacPlatform {
 public:
  int64_t microseconds() override {
    return boost::chrono::duration_cast<boost::chrono::microseconds>(
               boost::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void systemLog(const std::string& line) override { LOG(LS_INFO) << line; }
  void screenToWindow(void*, double*, double*) override {}
  bool defaultCString(NPNSString*, std::string* out) override {
    out->clear();
    return true;
  }
  std::string utf8String(NPNSString*) override { return std::string(); }
  boost::optional<uint16_t> firstCharacter(NPNSString*) override { return boost::none; }
  void saveGState(CGContextRef) override {}
  void restoreGState(CGContextRef) override {}
  void fillRectGenericRGB(CGContextRef, const Rect&, const Color&) override {}
  void setStrokeColor(CGContextRef, const Color&) override {}
  void setFillColor(CGContextRef, const Color&) override {}
  void setTextMatrix(CGContextRef, const Matrix&) override {}
  void selectFontMacRoman(CGContextRef, const std::string&, double) override {}
  void showTextAtPoint(CGContextRef, double, double, const std::string&) override {}
};

}  // namespace

MacPlatformPtr defaultMacPlatform() {
  static MacPlatformPtr platform = boost::make_shared<QuietMacPlatform>();
  return platform;
}

}  // namespace FB

#endif  // !ZVK_NPAPI_MAC
