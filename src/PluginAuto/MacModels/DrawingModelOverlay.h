#ifndef PLUGINAUTO_MACMODELS_DRAWINGMODELOVERLAY_H_
#define PLUGINAUTO_MACMODELS_DRAWINGMODELOVERLAY_H_

// A diagnostic strip drawn over the plug-in: the drawing model, the frame
// rate over the last 100 frames, and the frame number.

#include <stdint.h>

#include <deque>
#include <string>

#include "PluginAuto/MacModels/MacPlatform.h"

namespace FB {

class DrawingModelOverlay {
 public:
  explicit DrawingModelOverlay(const MacPlatformPtr& platform)
      : m_platform(platform), m_frameCount(0) {}

  // Counts a frame and draws the strip on `context` (nothing on none).
  void draw(CGContextRef context);
  int64_t frameCount() const { return m_frameCount; }

  static const size_t kMaxStamps = 100;

 private:
  // The rate over the frames remembered; 0 until two frames are apart.
  double framesPerSecond() const;
  std::string text() const;

  MacPlatformPtr m_platform;
  int64_t m_frameCount;
  std::deque<int64_t> m_stamps;  // microseconds, newest first
};

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_DRAWINGMODELOVERLAY_H_
