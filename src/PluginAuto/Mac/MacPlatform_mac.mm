// The real Cocoa, Carbon and CoreGraphics services of the macOS window
// models.

#import <Foundation/Foundation.h>

#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>

#include <boost/make_shared.hpp>

#include "PluginAuto/MacModels/MacPlatform.h"

namespace FB {

namespace {

NSString* asNSString(NPNSString* text) { return (NSString*)text; }

class CocoaMacPlatform : public MacPlatform {
 public:
  int64_t microseconds() override {
    UnsignedWide now;
    Microseconds(&now);
    return (static_cast<int64_t>(now.hi) << 32) | now.lo;
  }

  void systemLog(const std::string& line) override { NSLog(@"%s", line.c_str()); }

  void screenToWindow(void* window, double* x, double* y) override {
    HIPoint point = CGPointMake(*x, *y);
    HIPointConvert(&point, kHICoordSpaceScreenPixel, NULL, kHICoordSpaceWindow,
                   static_cast<WindowRef>(window));
    *x = point.x;
    *y = point.y;
  }

  bool defaultCString(NPNSString* text, std::string* out) override {
    const char* converted =
        [asNSString(text) cStringUsingEncoding:[NSString defaultCStringEncoding]];
    if (!converted) return false;
    *out = converted;
    return true;
  }

  std::string utf8String(NPNSString* text) override {
    const char* converted = [asNSString(text) UTF8String];
    return converted ? converted : "";
  }

  boost::optional<uint16_t> firstCharacter(NPNSString* text) override {
    NSString* string = asNSString(text);
    if ([string length] == 0) return boost::none;
    return static_cast<uint16_t>([string characterAtIndex:0]);
  }

  void saveGState(CGContextRef context) override { CGContextSaveGState(context); }
  void restoreGState(CGContextRef context) override { CGContextRestoreGState(context); }

  void fillRectGenericRGB(CGContextRef context, const Rect& rect, const Color& color) override {
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    CGContextSetFillColorSpace(context, space);
    CGColorSpaceRelease(space);
    CGFloat components[] = {static_cast<CGFloat>(color.red), static_cast<CGFloat>(color.green),
                            static_cast<CGFloat>(color.blue), static_cast<CGFloat>(color.alpha)};
    CGContextSetFillColor(context, components);
    CGContextFillRect(context, CGRectMake(rect.x, rect.y, rect.width, rect.height));
  }

  void setStrokeColor(CGContextRef context, const Color& c) override {
    CGContextSetRGBStrokeColor(context, c.red, c.green, c.blue, c.alpha);
  }

  void setFillColor(CGContextRef context, const Color& c) override {
    CGContextSetRGBFillColor(context, c.red, c.green, c.blue, c.alpha);
  }

  void setTextMatrix(CGContextRef context, const Matrix& m) override {
    CGContextSetTextMatrix(context, CGAffineTransformMake(m.a, m.b, m.c, m.d, m.tx, m.ty));
  }

  void selectFontMacRoman(CGContextRef context, const std::string& name, double size) override {
    CGContextSelectFont(context, name.c_str(), size, kCGEncodingMacRoman);
  }

  void showTextAtPoint(CGContextRef context, double x, double y,
                       const std::string& text) override {
    CGContextShowTextAtPoint(context, x, y, text.data(), text.size());
  }
};

}  // namespace

MacPlatformPtr defaultMacPlatform() {
  static MacPlatformPtr platform = boost::make_shared<CocoaMacPlatform>();
  return platform;
}

}  // namespace FB
