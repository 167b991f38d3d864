/*
 * Keeps the last placement and clip the browser sent. update compares each new NPWindow with the
 * stored values, stores what differs and sends one change event per changed part, while bounds
 * derives the far edges from origin and extent.
 */
#include "NpapiCore/WindowGeometry.h"

#include "PluginCore/DrawingEvents.h"

namespace FB {
namespace Npapi {

namespace {

// The far edge; wraps like the 32-bit sum the browser itself would compute.
int32_t farEdge(int32_t origin, uint32_t extent) {
  // The sum is taken in unsigned arithmetic so that it wraps; e.g. origin -10 with extent 30 gives
  // 20.
  return static_cast<int32_t>(static_cast<uint32_t>(origin) + extent);
}

}  // namespace

bool WindowGeometry::takeBounds(const NPWindow& window) {
  if (window.x == m_x && window.y == m_y && window.width == m_width && window.height == m_height) {
    return false;
  }
  m_x = window.x;
  m_y = window.y;
  m_width = window.width;
  m_height = window.height;
  return true;
}

bool WindowGeometry::takeClip(const NPWindow& window) {
  const NPRect& r = window.clipRect;
  // NPRect's fields are reordered into WindowRect's top, left, bottom, right before the
  // comparison.
  WindowRect clip = {r.top, r.left, r.bottom, r.right};
  if (clip == m_clip) return false;
  m_clip = clip;
  return true;
}

void WindowGeometry::update(const NPWindow& window, PluginEventSource& source) {
  if (takeBounds(window)) {
    ResizedEvent resized;
    source.dispatchEvent(&resized);
  }
  if (takeClip(window)) {
    ClipChangedEvent clipChanged;
    source.dispatchEvent(&clipChanged);
  }
}

WindowRect WindowGeometry::bounds() const {
  WindowRect rect = {m_y, m_x, farEdge(m_y, m_height), farEdge(m_x, m_width)};
  return rect;
}

}  // namespace Npapi
}  // namespace FB
