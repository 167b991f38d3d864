/*
 * Dispatches stream events by their dynamic type to the virtual handlers and tracks the attached
 * stream, which attaching sets and detaching or destruction clears.
 */
#include "PluginCore/DefaultBrowserStreamHandler.h"

namespace FB {

bool DefaultBrowserStreamHandler::handlePluginEvent(PluginEvent* evt, PluginEventSource* src) {
  BrowserStream* stream = dynamic_cast<BrowserStream*>(src);
  if (!stream) return false;
  // The checks run in this order and the first match wins, so an event type derived from another
  // listed one would reach the earlier handler.
  if (auto* e = dynamic_cast<AttachedEvent*>(evt)) return handleAttached(e, stream);
  if (auto* e = dynamic_cast<DetachedEvent*>(evt)) return handleDetached(e, stream);
  if (auto* e = dynamic_cast<StreamCreatedEvent*>(evt)) return handleCreated(e, stream);
  if (auto* e = dynamic_cast<StreamDestroyedEvent*>(evt)) return handleDestroyed(e, stream);
  if (auto* e = dynamic_cast<StreamFailedOpenEvent*>(evt)) return handleFailedOpen(e, stream);
  if (auto* e = dynamic_cast<StreamOpenedEvent*>(evt)) return handleOpened(e, stream);
  if (auto* e = dynamic_cast<StreamDataArrivedEvent*>(evt)) return handleDataArrived(e, stream);
  if (auto* e = dynamic_cast<StreamCompletedEvent*>(evt)) return handleCompleted(e, stream);
  return false;
}

bool DefaultBrowserStreamHandler::handleAttached(AttachedEvent*, BrowserStream* stream) {
  setCurrentStream(stream->sharedSelf());
  return false;
}

bool DefaultBrowserStreamHandler::handleDetached(DetachedEvent*, BrowserStream*) {
  clearCurrentStream();
  return false;
}

bool DefaultBrowserStreamHandler::handleDestroyed(StreamDestroyedEvent*, BrowserStream*) {
  clearCurrentStream();
  return false;
}

bool DefaultBrowserStreamHandler::closeStream() {
  // A local copy, because closing may send a detached or destroyed event back here that resets
  // m_stream during the call.
  BrowserStreamPtr stream = m_stream;
  return stream ? stream->close() : false;
}

}  // namespace FB
