// The browser host's side of streams: turning a request into a browser
// transfer.

#include <boost/make_shared.hpp>

#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiStream.h"
#include "PluginCore/BrowserStreamRequest.h"
#include "PluginCore/StreamEvents.h"

namespace FB {
namespace Npapi {

BrowserStreamPtr NpapiBrowserHost::_createStream(const BrowserStreamRequest& request) {
  const std::string url = uriText(request.uri, true);
  NpapiStreamPtr stream = boost::make_shared<NpapiStream>(url, request.cache, request.seekable,
                                                          request.bufferSize, self());
  if (request.sink) stream->attachSink(request.sink);
  const NPError asked = request.method == "GET"
                            ? GetURLNotify(url.c_str(), nullptr, stream.get())
                            : PostURLNotify(url.c_str(), nullptr, 0, "", false, stream.get());
  if (asked != NPERR_NO_ERROR) return BrowserStreamPtr();
  stream->holdSelf();
  StreamCreatedEvent evt(stream.get());
  stream->dispatchEvent(&evt);
  return stream;
}

BrowserStreamPtr NpapiBrowserHost::_createUnsolicitedStream(const BrowserStreamRequest& request) {
  const std::string url = uriText(request.uri, true);
  NpapiStreamPtr stream =
      boost::make_shared<NpapiStream>(url, false, request.seekable, request.bufferSize, self());
  if (request.sink) stream->attachSink(request.sink);
  // The browser sends no notification for a stream it started itself: only
  // its end releases the stream.
  stream->holdSelf();
  stream->markNotified();
  StreamCreatedEvent evt(stream.get());
  stream->dispatchEvent(&evt);
  stream->emitOpened();
  return stream;
}

}  // namespace Npapi
}  // namespace FB
