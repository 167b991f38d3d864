#ifndef PLUGINCORE_PLUGINWINDOW_H_
#define PLUGINCORE_PLUGINWINDOW_H_

// The drawing area the browser gives an instance. The core attaches to it
// as a sink; platform windows add their drawing and event translation.

#include "PluginCore/PluginEventSource.h"

namespace FB {

class PluginWindow : public PluginEventSource {
 public:
  virtual ~PluginWindow() {}
};

typedef boost::shared_ptr<PluginWindow> PluginWindowPtr;

}  // namespace FB

#endif  // PLUGINCORE_PLUGINWINDOW_H_
