#ifndef PLUGINAUTO_MACMODELS_MACPLATFORM_H_
#define PLUGINAUTO_MACMODELS_MACPLATFORM_H_

// The few Cocoa, Carbon and CoreGraphics services the macOS window and event
// models use, behind one interface so that the models themselves are plain
// portable code. The macOS side makes the real calls (Mac/MacPlatform_mac.mm);
// elsewhere a quiet stand-in serves; tests record every call.

#include <stdint.h>

#include <string>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "NpapiCore/npapi/mac_event_records.h"

namespace FB {

class MacPlatform {
 public:
  struct Color {
    double red, green, blue, alpha;
  };
  struct Rect {
    double x, y, width, height;
  };
  // An affine transform (a, b, c, d, tx, ty) as CoreGraphics writes it.
  struct Matrix {
    double a, b, c, d, tx, ty;
  };

  virtual ~MacPlatform() {}

  // A monotonic clock in microseconds (Microseconds).
  virtual int64_t microseconds() = 0;
  // One line to the system log (NSLog).
  virtual void systemLog(const std::string& line) = 0;
  // A point from screen-pixel space to the space of the Carbon window
  // (HIPointConvert), in place.
  virtual void screenToWindow(void* window, double* x, double* y) = 0;

  // Cocoa strings the browser passes; never called with NULL.
  // The text in the default C-string encoding; false when that encoding
  // cannot represent it.
  virtual bool defaultCString(NPNSString* text, std::string* out) = 0;
  virtual std::string utf8String(NPNSString* text) = 0;
  // The first UTF-16 unit; none for an empty string.
  virtual boost::optional<uint16_t> firstCharacter(NPNSString* text) = 0;

  // CoreGraphics on the browser's context.
  virtual void saveGState(CGContextRef context) = 0;
  virtual void restoreGState(CGContextRef context) = 0;
  // Fills in the generic RGB colour space.
  virtual void fillRectGenericRGB(CGContextRef context, const Rect& rect, const Color& color) = 0;
  virtual void setStrokeColor(CGContextRef context, const Color& color) = 0;
  virtual void setFillColor(CGContextRef context, const Color& color) = 0;
  virtual void setTextMatrix(CGContextRef context, const Matrix& matrix) = 0;
  // The font in MacRoman encoding.
  virtual void selectFontMacRoman(CGContextRef context, const std::string& name, double size) = 0;
  virtual void showTextAtPoint(CGContextRef context, double x, double y,
                               const std::string& text) = 0;
};

typedef boost::shared_ptr<MacPlatform> MacPlatformPtr;

// The process's services: the real ones on macOS.
MacPlatformPtr defaultMacPlatform();

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_MACPLATFORM_H_
