#ifndef PLUGINCORE_STREAMEVENTS_H_
#define PLUGINCORE_STREAMEVENTS_H_

// Events a browser stream sends to its sinks, in the order a successful
// transfer sends them: created (only to a sink given with the request),
// opened, data arrived per delivery, completed once, and destroyed when the
// stream goes while the sink is still attached.

#include <cstddef>
#include <cstdint>

#include "PluginCore/PluginEvent.h"

namespace FB {

class BrowserStream;

class StreamEvent : public PluginEvent {
 public:
  explicit StreamEvent(BrowserStream* stream) : stream(stream) {}
  BrowserStream* stream;
};

class StreamCreatedEvent : public StreamEvent {
 public:
  using StreamEvent::StreamEvent;
};

class StreamOpenedEvent : public StreamEvent {
 public:
  using StreamEvent::StreamEvent;
};

// The browser could not open the stream the way it was asked (random access).
class StreamFailedOpenEvent : public StreamEvent {
 public:
  using StreamEvent::StreamEvent;
};

class StreamDataArrivedEvent : public StreamEvent {
 public:
  StreamDataArrivedEvent(BrowserStream* stream, const void* data, size_t length, size_t offset,
                         float progress)
      : StreamEvent(stream), data(data), length(length), offset(offset), progress(progress) {}
  const void* data;
  size_t length;
  // Bytes from the start of the stream.
  size_t offset;
  // Percent of the announced length; 0 when the browser announced none.
  float progress;
};

class StreamCompletedEvent : public StreamEvent {
 public:
  StreamCompletedEvent(BrowserStream* stream, bool success)
      : StreamEvent(stream), success(success) {}
  bool success;
};

class StreamDestroyedEvent : public StreamEvent {
 public:
  using StreamEvent::StreamEvent;
};

}  // namespace FB

#endif  // PLUGINCORE_STREAMEVENTS_H_
