#ifndef PLUGINCORE_DRAWINGEVENTS_H_
#define PLUGINCORE_DRAWINGEVENTS_H_

// Events about the window itself: time to draw, and changes of its place,
// size, visible part or drawing surface.

#include "PluginCore/PluginEvent.h"

namespace FB {

// The plug-in should draw now; platform subclasses carry the surface.
class RefreshEvent : public PluginEvent {};

// The window's position or size changed.
class ResizedEvent : public PluginEvent {};
// The visible part of the window changed.
class ClipChangedEvent : public PluginEvent {};
// The drawing surface itself was replaced.
class ChangedEvent : public PluginEvent {};

}  // namespace FB

#endif  // PLUGINCORE_DRAWINGEVENTS_H_
