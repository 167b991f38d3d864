/*
 * Decides from a screen picture whether a plug-in element over a one-coloured page shows that
 * page. checkScreen converts the picture to 32-bit RGB and finds the bounding box of the page
 * colour. It then counts the other colours inside the middle half of that box. describeCheck turns
 * the result into one readable line.
 */
#include "tools/browser/screen_check.h"

#include <algorithm>
#include <QHash>

namespace zvk {
namespace browser {

namespace {

const int kColoursNamed = 5;

// Alpha is forced to full so that picture pixels and the requested colour compare on RGB alone,
// whatever alpha either one carries.
QRgb opaque(QRgb colour) { return colour | 0xff000000u; }

QString colourName(QRgb colour) {
  // Alpha is masked off and the value zero-padded to six hex digits, so 0xff2e8b57 prints as
  // "#2e8b57".
  return QStringLiteral("#%1").arg(colour & 0xffffffu, 6, 16, QLatin1Char('0'));
}

QString sizeAt(const QRect& rect) {
  return QStringLiteral("%1x%2 at %3,%4")
      .arg(rect.width())
      .arg(rect.height())
      .arg(rect.x())
      .arg(rect.y());
}

QRect boundingBoxOf(const QImage& image, QRgb colour) {
  // The start values are past every real pixel, so right stays -1 when no pixel matches and an
  // empty QRect is returned.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (opaque(line[x]) != colour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // QRect from two corners is inclusive, so a single matching pixel at 5,7 gives a 1x1 box at 5,7.
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

ScreenCheck checkScreen(const QImage& screen, QRgb pageColour) {
  // The scan lines are read as QRgb arrays, which is only valid after converting to a 32-bit
  // format.
  const QImage image = screen.convertToFormat(QImage::Format_RGB32);
  const QRgb page = opaque(pageColour);
  ScreenCheck check;
  check.pageArea = boundingBoxOf(image, page);
  if (check.pageArea.isEmpty()) return check;
  const QRect& area = check.pageArea;
  // Integer quarter margins and half size: an 800x600 area at 0,0 gives a 400x300 middle at
  // 200,150.
  check.middle = QRect(area.x() + area.width() / 4, area.y() + area.height() / 4, area.width() / 2,
                       area.height() / 2);
  QHash<QRgb, qint64> counts;
  for (int y = check.middle.top(); y <= check.middle.bottom(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = check.middle.left(); x <= check.middle.right(); ++x) {
      if (opaque(line[x]) != page) ++counts[opaque(line[x])];
    }
  }
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
    check.otherPixels += it.value();
    check.others.append(qMakePair(it.key(), it.value()));
  }
  // Ties in count are broken by colour value, so the named colours come out in the same order on
  // every run.
  std::sort(check.others.begin(), check.others.end(),
            [](const QPair<QRgb, qint64>& a, const QPair<QRgb, qint64>& b) {
              return a.second != b.second ? a.second > b.second : a.first < b.first;
            });
  check.others = check.others.mid(0, kColoursNamed);
  return check;
}

QString describeCheck(const ScreenCheck& check, QRgb pageColour) {
  const QString colour = "page colour " + colourName(pageColour);
  if (check.pageArea.isEmpty()) return colour + " is nowhere on the screen";
  QString text = colour + " spans " + sizeAt(check.pageArea);
  if (!check.pageSeen()) return text + ", too small to be the page";
  text += "; its middle " + sizeAt(check.middle);
  if (check.otherPixels == 0) return text + " is all page colour";
  text += QStringLiteral(" has %1 of %2 pixels in other colours:")
              .arg(check.otherPixels)
              .arg(qint64(check.middle.width()) * check.middle.height());
  for (const auto& other : check.others) {
    text += QStringLiteral(" %1 (%2)").arg(colourName(other.first)).arg(other.second);
  }
  return text;
}

}  // namespace browser
}  // namespace zvk
