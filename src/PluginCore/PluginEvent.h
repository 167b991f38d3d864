#ifndef PLUGINCORE_PLUGINEVENT_H_
#define PLUGINCORE_PLUGINEVENT_H_

// Events passed from windows, streams and the plug-in object to their sinks.
// Receivers find the concrete kind by dynamic type.

namespace FB {

class PluginEvent {
 public:
  virtual ~PluginEvent() {}
};

// Sent to a sink when it is attached to a source, and when it is detached.
class AttachedEvent : public PluginEvent {};
class DetachedEvent : public PluginEvent {};

}  // namespace FB

#endif  // PLUGINCORE_PLUGINEVENT_H_
