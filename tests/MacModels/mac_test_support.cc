/*
 * Implements the recording doubles. The platform keeps each test string in a table and returns its
 * one-based index as the NPNSString pointer, so every string query is a table lookup. It writes
 * each drawing, conversion and log call as a line of text. The sink records each event through
 * fixture::eventText and takes it when the line's first word is in handles. MacModelTest builds
 * the platform, a CoreGraphics window, the sink and both handlers, attaches the sink, and drops
 * the attach line.
 */
#include "mac_test_support.h"

#include <sstream>

#include "fixture_plugin/EventText.h"

namespace mac_test {

namespace {

std::string colorText(const FB::MacPlatform::Color& c) {
  std::ostringstream out;
  out << c.red << "," << c.green << "," << c.blue << "," << c.alpha;
  return out.str();
}

std::string contextText(CGContextRef context) {
  std::ostringstream out;
  // A context prints as its pointer value, so fakeContext(7) shows as ctx7 in drawing lines.
  out << "ctx" << reinterpret_cast<uintptr_t>(context);
  return out.str();
}

}  // namespace

CGContextRef fakeContext(uintptr_t n) { return reinterpret_cast<CGContextRef>(n); }
void* fakeWindowRef(uintptr_t n) { return reinterpret_cast<void*>(n); }

NPNSString* RecordingMacPlatform::string(const std::string& text, bool representable) {
  m_texts.push_back(Text{text, representable});
  // Never dereferenced: the position in the table, off by one so it is not NULL.
  return reinterpret_cast<NPNSString*>(m_texts.size());
}

// Records the point before converting. The conversion subtracts the window origin: 100,50 with
// windowLeft 30 and windowTop 10 becomes 70,40.
void RecordingMacPlatform::screenToWindow(void* window, double* x, double* y) {
  std::ostringstream out;
  out << "window" << reinterpret_cast<uintptr_t>(window) << " " << *x << "," << *y;
  conversions.push_back(out.str());
  *x -= windowLeft;
  *y -= windowTop;
}

bool RecordingMacPlatform::defaultCString(NPNSString* text, std::string* out) {
  // The pointer minus one is the table index; at() throws for a pointer that string() did not
  // return.
  const Text& t = m_texts.at(reinterpret_cast<uintptr_t>(text) - 1);
  if (!t.representable) return false;
  *out = t.utf8;
  return true;
}

std::string RecordingMacPlatform::utf8String(NPNSString* text) {
  return m_texts.at(reinterpret_cast<uintptr_t>(text) - 1).utf8;
}

boost::optional<uint16_t> RecordingMacPlatform::firstCharacter(NPNSString* text) {
  const std::string& utf8 = m_texts.at(reinterpret_cast<uintptr_t>(text) - 1).utf8;
  if (utf8.empty()) return boost::none;
  // Only the first byte, widened through unsigned char: "a" gives 97, and a multi-byte character
  // gives its lead byte rather than its code point.
  return static_cast<uint16_t>(static_cast<unsigned char>(utf8[0]));
}

void RecordingMacPlatform::saveGState(CGContextRef context) {
  drawing.push_back("save " + contextText(context));
}

void RecordingMacPlatform::restoreGState(CGContextRef context) {
  drawing.push_back("restore " + contextText(context));
}

void RecordingMacPlatform::fillRectGenericRGB(CGContextRef context, const Rect& r,
                                              const Color& color) {
  std::ostringstream out;
  out << "fill " << contextText(context) << " rect " << r.x << "," << r.y << "," << r.width << ","
      << r.height << " genericRGB " << colorText(color);
  drawing.push_back(out.str());
}

void RecordingMacPlatform::setStrokeColor(CGContextRef context, const Color& color) {
  drawing.push_back("strokeColor " + contextText(context) + " " + colorText(color));
}

void RecordingMacPlatform::setFillColor(CGContextRef context, const Color& color) {
  drawing.push_back("fillColor " + contextText(context) + " " + colorText(color));
}

void RecordingMacPlatform::setTextMatrix(CGContextRef context, const Matrix& m) {
  std::ostringstream out;
  out << "textMatrix " << contextText(context) << " " << m.a << "," << m.b << "," << m.c << ","
      << m.d << "," << m.tx << "," << m.ty;
  drawing.push_back(out.str());
}

void RecordingMacPlatform::selectFontMacRoman(CGContextRef context, const std::string& name,
                                              double size) {
  std::ostringstream out;
  out << "font " << contextText(context) << " " << name << " " << size << " MacRoman";
  drawing.push_back(out.str());
}

void RecordingMacPlatform::showTextAtPoint(CGContextRef context, double x, double y,
                                           const std::string& text) {
  std::ostringstream out;
  out << "text " << contextText(context) << " " << x << "," << y << " '" << text << "'";
  drawing.push_back(out.str());
}

bool RecordingSink::handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource*) {
  std::string line = fixture::eventText(evt);
  events.push_back(line);
  // The kind is the text before the first space; with no space, find gives npos and substr keeps
  // the whole line.
  return handles.count(line.substr(0, line.find(' '))) > 0;
}

MacModelTest::MacModelTest()
    : platform(boost::make_shared<RecordingMacPlatform>()),
      window(boost::make_shared<FB::PluginWindowMacCG>(platform)),
      sink(boost::make_shared<RecordingSink>()),
      cocoa(boost::make_shared<FB::PluginEventMacCocoa>(platform)),
      carbon(boost::make_shared<FB::PluginEventMacCarbon>(platform)) {
  // Attaching sends the sink an "attached" line; clearing it means tests start with an empty
  // takeEvents().
  window->attachSink(sink);
  sink->events.clear();
  // Both handlers dispatch through this window, so their events reach the same sink.
  cocoa->setWindow(window);
  carbon->setWindow(window);
}

NPError MacModelTest::placeWindow(int32_t x, int32_t y, uint32_t width, uint32_t height,
                                  const NPRect& clip, NP_CGContext* pair) {
  NPWindow npWindow = NPWindow();
  npWindow.window = pair;
  npWindow.x = x;
  npWindow.y = y;
  npWindow.width = width;
  npWindow.height = height;
  npWindow.clipRect = clip;
  return window->setNPWindow(&npWindow);
}

std::vector<std::string> MacModelTest::takeEvents() {
  std::vector<std::string> taken;
  // Swapping moves the lines out and leaves the sink empty for the next call.
  taken.swap(sink->events);
  return taken;
}

}  // namespace mac_test
