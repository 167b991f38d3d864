/*
 * Tests checkScreen and describeCheck on screenshots painted in memory: a black screen with a
 * page-coloured view and an element drawn inside it. Each case checks the page area found, its
 * middle rectangle, whether the element counts as clear and how many middle pixels differ from the
 * page colour. The middle is the central half of the page area in each direction, so view 50,67
 * 800x564 gives 250,208 400x282. A page colour that is missing, or present only in a small patch,
 * must never count as clear. describeCheck must produce exactly the expected text.
 */
#include "tools/browser/screen_check.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace zvk {
namespace browser {
namespace {

const QRgb kPage = qRgb(0x2e, 0x8b, 0x57);

// A 1024x768 screen, black as an empty X screen, with the page's view in the
// page's colour at `view` and `element` (view coordinates) painted in
// `elementColour`, which may be the page's own.
QImage screenWith(const QRect& view, const QRect& element, QRgb elementColour) {
  // The size is larger than any view used here, so every view fits on the screen with black around
  // it.
  QImage image(1024, 768, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.fillRect(view, QColor(kPage));
  // The element is given in view coordinates and is shifted by the view's top-left into screen
  // coordinates; an empty QRect paints nothing.
  painter.fillRect(element.translated(view.topLeft()), QColor(elementColour));
  return image;
}

TEST(ScreenCheckTest, TellsAClearElementFromOneThatCoversThePage) {
  const QRect view(50, 67, 800, 564);
  // 640x451 at 80,56 contains the whole middle (200..599 by 141..422 in view coordinates), so a
  // non-page colour here fills all 400*282 middle pixels.
  const QRect element(80, 56, 640, 451);  // the middle 80%, as the test page puts it
  const struct {
    const char* what;
    QImage screen;
    bool clear;
    qint64 otherPixels;
  } cases[] = {
      {"the page shows through", screenWith(view, element, kPage), true, 0},
      {"a black element", screenWith(view, element, qRgb(0, 0, 0)), false, 400 * 282},
      {"a white element", screenWith(view, element, qRgb(255, 255, 255)), false, 400 * 282},
      {"one stray pixel", screenWith(view, QRect(400, 300, 1, 1), qRgb(0, 0, 1)), false, 1},
      {"a black edge outside the middle", screenWith(view, QRect(80, 56, 640, 10), 0), true, 0},
  };
  // Every case uses the same view, so pageArea and middle must come out the same whether or not
  // the element hides the page colour.
  for (const auto& c : cases) {
    const ScreenCheck check = checkScreen(c.screen, kPage);
    EXPECT_EQ(view, check.pageArea) << c.what;
    EXPECT_EQ(QRect(250, 208, 400, 282), check.middle) << c.what;
    EXPECT_EQ(c.clear, check.elementClear()) << c.what;
    EXPECT_EQ(c.otherPixels, check.otherPixels) << c.what;
  }
}

// Without a page-sized area of page colour there is nothing to look at, so elementClear must be
// false rather than vacuously true.
TEST(ScreenCheckTest, NoPageOnTheScreenIsNoClearElement) {
  QImage black(640, 480, QImage::Format_RGB32);
  black.fill(Qt::black);
  const ScreenCheck none = checkScreen(black, kPage);
  EXPECT_TRUE(none.pageArea.isEmpty());
  EXPECT_FALSE(none.elementClear());
  EXPECT_EQ("page colour #2e8b57 is nowhere on the screen", describeCheck(none, kPage));

  // QRect() paints no element, so only the 100x40 patch of page colour is on the screen, and that
  // size is expected to count as too small.
  const ScreenCheck speck = checkScreen(screenWith(QRect(5, 5, 100, 40), QRect(), kPage), kPage);
  EXPECT_FALSE(speck.elementClear());
  EXPECT_EQ("page colour #2e8b57 spans 100x40 at 5,5, too small to be the page",
            describeCheck(speck, kPage));
}

TEST(ScreenCheckTest, DescribesWhatCoversThePage) {
  const QRect view(0, 0, 800, 600);
  EXPECT_EQ(
      "page colour #2e8b57 spans 800x600 at 0,0; its middle 400x300 at 200,150 is all "
      "page colour",
      describeCheck(checkScreen(screenWith(view, QRect(80, 60, 640, 480), kPage), kPage), kPage));
  // The element 80,60 640x480 covers the whole 400x300 middle at 200,150, so all 120000 middle
  // pixels start out black.
  QImage screen = screenWith(view, QRect(80, 60, 640, 480), 0);
  // The white 10x10 square at 300,200 lies inside the middle, so it takes 100 of the 120000 pixels
  // and leaves 119900 black.
  QPainter(&screen).fillRect(QRect(300, 200, 10, 10), QColor(Qt::white));
  EXPECT_EQ(
      "page colour #2e8b57 spans 800x600 at 0,0; its middle 400x300 at 200,150 has "
      "120000 of 120000 pixels in other colours: #000000 (119900) #ffffff (100)",
      describeCheck(checkScreen(screen, kPage), kPage));
}

}  // namespace
}  // namespace browser
}  // namespace zvk
