#ifndef NPAPICORE_WINDOWGEOMETRY_H_
#define NPAPICORE_WINDOWGEOMETRY_H_

// Where the browser last placed a plug-in (from NPWindow), and the change
// events a window sends when the next NPWindow differs. Shared by the
// windows of every platform so that their sinks see the same events.

#include <stdint.h>

#include "NpapiCore/npapi/declarations.h"
#include "PluginCore/PluginWindow.h"

namespace FB {
namespace Npapi {

class WindowGeometry {
 public:
  WindowGeometry() : m_x(0), m_y(0), m_width(0), m_height(0), m_clip() {}

  // Each stores the NPWindow's values and answers whether they differed.
  bool takeBounds(const NPWindow& window);
  bool takeClip(const NPWindow& window);
  // Stores both, sending a ResizedEvent and then a ClipChangedEvent from
  // `source` for what changed.
  void update(const NPWindow& window, PluginEventSource& source);

  int32_t x() const { return m_x; }
  int32_t y() const { return m_y; }
  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }
  // {y, x, y + height, x + width}.
  WindowRect bounds() const;
  WindowRect clip() const { return m_clip; }

 private:
  int32_t m_x, m_y;
  uint32_t m_width, m_height;
  WindowRect m_clip;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_WINDOWGEOMETRY_H_
