/*
 * Draws a diagnostic strip showing the frame rate and frame number. Each draw pushes a platform
 * clock stamp to the front of a deque capped at kMaxStamps. text() then computes the rate from the
 * newest and oldest stamps.
 */
#include "PluginAuto/MacModels/DrawingModelOverlay.h"

#include <stdio.h>

namespace FB {

// Gives the in-class constant storage for any use that needs its address.
const size_t DrawingModelOverlay::kMaxStamps;

double DrawingModelOverlay::framesPerSecond() const {
  // n stamps span n - 1 frame intervals.
  if (m_stamps.size() < 2) return 0.0;
  // Front is newest and back is oldest. For example, 100 stamps spanning 1,650,000 µs give 99 /
  // 1.65 = 60 fps.
  int64_t elapsed = m_stamps.front() - m_stamps.back();
  if (elapsed <= 0) return 0.0;
  return static_cast<double>(m_stamps.size() - 1) / (static_cast<double>(elapsed) / 1000000.0);
}

std::string DrawingModelOverlay::text() const {
  char line[96];
  float fps = static_cast<float>(framesPerSecond());
  snprintf(line, sizeof(line), "CoreGraphics %.01f fps #%lld", fps,
           static_cast<long long>(m_frameCount));
  return line;
}

void DrawingModelOverlay::draw(CGContextRef context) {
  if (!context) return;
  m_stamps.push_front(m_platform->microseconds());
  // Drops the oldest stamp, so the rate covers at most the last 100 frames.
  if (m_stamps.size() > kMaxStamps) m_stamps.pop_back();

  const MacPlatform::Color black = {0, 0, 0, 1};
  const MacPlatform::Color green = {0, 1, 0, 1};
  const MacPlatform::Rect strip = {0, 0, 400, 24};
  // Flipped, because the browser's context has its origin at the top left.
  const MacPlatform::Matrix upright = {1, 0, 0, -1, 0, 0};

  m_platform->saveGState(context);
  m_platform->fillRectGenericRGB(context, strip, black);
  // The text is built before the count goes up, so the first frame shows #0.
  std::string line = text();
  ++m_frameCount;
  m_platform->setStrokeColor(context, green);
  m_platform->setFillColor(context, green);
  m_platform->setTextMatrix(context, upright);
  m_platform->selectFontMacRoman(context, "Helvetica", 24);
  m_platform->showTextAtPoint(context, 0, 19, line);
  m_platform->restoreGState(context);
}

}  // namespace FB
