#ifndef TOOLS_BROWSER_SCREEN_CHECK_H_
#define TOOLS_BROWSER_SCREEN_CHECK_H_

// Whether a plug-in element shows the page behind it, judged from a picture
// of the screen. The page paints one colour everywhere and puts a large
// element (at least the middle half of the view each way) over it. The part
// of the screen in that colour spans the page's view whatever the element
// shows, so the middle half of its bounding box lies inside the element; the
// element shows nothing when all of that middle is the page's colour.

#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

namespace zvk {
namespace browser {

struct ScreenCheck {
  QRect pageArea;                     // bounding box of the page's colour; empty when absent
  QRect middle;                       // its middle half each way
  qint64 otherPixels = 0;             // pixels in `middle` not in the page's colour
  QList<QPair<QRgb, qint64>> others;  // their colours, the commonest first (at most five)

  // Too small a page area means no page was seen, rather than a clear element.
  bool pageSeen() const { return pageArea.width() >= 200 && pageArea.height() >= 150; }
  bool elementClear() const { return pageSeen() && otherPixels == 0; }
};

ScreenCheck checkScreen(const QImage& screen, QRgb pageColour);

// One line a person reads, e.g. "page colour #2e8b57 spans 800x600 at 0,0;
// its middle 400x300 at 200,150 is all page colour".
QString describeCheck(const ScreenCheck& check, QRgb pageColour);

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_SCREEN_CHECK_H_
