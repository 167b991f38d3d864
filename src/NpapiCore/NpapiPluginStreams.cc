// The instance's stream calls. The browser's NPStream carries our stream
// object in pdata once NPP_NewStream has run; before that, the notify data
// given with the request is the stream that asked for it.

#include <boost/pointer_cast.hpp>

#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiPlugin.h"
#include "NpapiCore/NpapiStream.h"
#include "PluginCore/BrowserStreamRequest.h"
#include "PluginCore/PluginCore.h"

namespace FB {
namespace Npapi {

namespace {

NpapiStream* streamOf(NPStream* stream) {
  return stream ? static_cast<NpapiStream*>(stream->pdata) : nullptr;
}

// A stream the browser started by itself: offered to the core, which may
// accept it (the base core accepts none).
NpapiStream* adoptUnsolicited(NPStream* stream, NPBool seekable, const PluginCorePtr& core,
                              const NpapiBrowserHostPtr& host) {
  BrowserStreamRequest request(stream->url ? stream->url : "", "GET");
  request.lastModified = stream->lastmodified;
  if (stream->headers) request.headers = parseHeaders(stream->headers);
  request.seekable = seekable != 0;
  if (!core->onUnsolicitedStream(request)) return nullptr;
  request.accepted = true;
  BrowserStreamPtr made = host->createUnsolicitedStream(request);
  return dynamic_cast<NpapiStream*>(made.get());
}

}  // namespace

NPError NpapiPlugin::NewStream(NPMIMEType type, NPStream* stream, NPBool seekable,
                               uint16_t* stype) {
  if (!stream) return NPERR_INVALID_PARAM;
  if (!stream->pdata && stream->notifyData) stream->pdata = stream->notifyData;
  NpapiStream* s = streamOf(stream);
  if (!s) {
    s = adoptUnsolicited(stream, seekable, pluginMain, m_npHost);
    if (!s) return NPERR_NO_ERROR;
    stream->pdata = s;
  }
  s->setMimeType(type ? type : "");
  s->setNPStream(stream);
  s->setLength(stream->end);
  s->setUrl(stream->url ? stream->url : "");
  if (stream->headers) s->setHeaders(stream->headers);
  s->setSeekable(seekable != 0);
  if (s->seekableRequested() && !s->seekable()) {
    s->emitFailedOpen();
    s->setNPStream(nullptr);
    // The browser drops a stream it could not open without NPP_DestroyStream.
    stream->pdata = nullptr;
    s->markBrowserDestroyed();
    return NPERR_STREAM_NOT_SEEKABLE;
  }
  if (stype) {
    *stype = s->seekingActive() ? NP_SEEK : s->cacheRequested() ? NP_ASFILE : NP_NORMAL;
  }
  if (!s->completed()) s->emitOpened();
  return NPERR_NO_ERROR;
}

NPError NpapiPlugin::DestroyStream(NPStream* stream, NPReason reason) {
  NpapiStream* s = streamOf(stream);
  if (!s) return NPERR_NO_ERROR;
  // Its last owner may let go inside: kept until the end of this call.
  BrowserStreamPtr keep = s->sharedSelf();
  const bool ours = s->npStream() != nullptr;
  s->setNPStream(nullptr);
  stream->pdata = nullptr;
  stream->notifyData = nullptr;
  // A stream we closed ourselves has completed already.
  if (ours && !s->completed()) s->emitCompleted(reason == NPRES_DONE);
  s->markBrowserDestroyed();
  return NPERR_NO_ERROR;
}

int32_t NpapiPlugin::WriteReady(NPStream* stream) {
  NpapiStream* s = streamOf(stream);
  return s ? static_cast<int32_t>(s->readyBytes()) : -1;
}

int32_t NpapiPlugin::Write(NPStream* stream, int32_t offset, int32_t len, void* buffer) {
  NpapiStream* s = streamOf(stream);
  if (!s) return -1;
  // A negative count or position, or no bytes to read, cannot be honoured.
  if (len < 0 || offset < 0 || (len > 0 && !buffer)) return -1;
  BrowserStreamPtr keep = s->sharedSelf();
  return s->emitDataArrived(buffer, static_cast<size_t>(len), static_cast<size_t>(offset));
}

void NpapiPlugin::StreamAsFile(NPStream* stream, const char* fname) {
  NpapiStream* s = streamOf(stream);
  if (!s || !fname) return;
  std::wstring name;
  // Byte by byte, as the browser's file names are handed on unchanged.
  for (const char* c = fname; *c; ++c) name += static_cast<wchar_t>(static_cast<signed char>(*c));
  s->noteCacheFile(name);
}

void NpapiPlugin::URLNotify(const char* /*url*/, NPReason reason, void* notifyData) {
  if (!notifyData) return;
  NpapiStream* s = static_cast<NpapiStream*>(notifyData);
  BrowserStreamPtr keep = s->sharedSelf();
  s->emitCompleted(reason == NPRES_DONE);
  // A request that never became a transfer gets no NPP_DestroyStream.
  if (!s->browserGaveStream()) s->markBrowserDestroyed();
  s->markNotified();
}

}  // namespace Npapi
}  // namespace FB
