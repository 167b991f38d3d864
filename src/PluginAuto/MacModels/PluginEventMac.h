#ifndef PLUGINAUTO_MACMODELS_PLUGINEVENTMAC_H_
#define PLUGINAUTO_MACMODELS_PLUGINEVENTMAC_H_

// Turns the browser's raw macOS events (one class per event model) into the
// system's events, dispatched through the instance's window. Each raw record
// is offered whole first; what a sink takes there is not translated.

#include <stdint.h>

#include <boost/shared_ptr.hpp>

#include "PluginAuto/MacModels/MacPlatform.h"
#include "PluginAuto/MacModels/PluginWindowMac.h"

namespace FB {

class PluginEventMac {
 public:
  explicit PluginEventMac(const MacPlatformPtr& platform) : m_platform(platform) {}
  virtual ~PluginEventMac() {}

  void setWindow(const PluginWindowMacWeakPtr& window) { m_window = window; }
  // 1 when handled. Events after the window is gone are not.
  virtual int16_t HandleEvent(void* event) = 0;

 protected:
  MacPlatformPtr m_platform;
  PluginWindowMacWeakPtr m_window;
};

typedef boost::shared_ptr<PluginEventMac> PluginEventMacPtr;

class PluginEventMacCocoa : public PluginEventMac {
 public:
  explicit PluginEventMacCocoa(const MacPlatformPtr& platform)
      : PluginEventMac(platform), m_lastModifierFlags(0) {}
  int16_t HandleEvent(void* event) override;

 private:
  bool translate(PluginWindowMac& window, const NPCocoaEvent& event);
  bool dispatchMouse(PluginWindowMac& window, const NPCocoaEvent& event);
  bool dispatchKey(PluginWindowMac& window, const NPCocoaEvent& event);
  bool dispatchFlagsChanged(PluginWindowMac& window, uint32_t flags);
  std::string textOf(NPNSString* text);

  uint32_t m_lastModifierFlags;
};

class PluginEventMacCarbon : public PluginEventMac {
 public:
  explicit PluginEventMacCarbon(const MacPlatformPtr& platform) : PluginEventMac(platform) {}
  int16_t HandleEvent(void* event) override;

 private:
  int16_t translate(PluginWindowMac& window, const EventRecord& event);
};

typedef boost::shared_ptr<PluginEventMacCocoa> PluginEventMacCocoaPtr;
typedef boost::shared_ptr<PluginEventMacCarbon> PluginEventMacCarbonPtr;

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_PLUGINEVENTMAC_H_
