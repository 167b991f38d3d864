#include "NpapiCore/NpapiStream.h"

#include <algorithm>

#include "NpapiCore/NpapiBrowserHost.h"
#include "PluginCore/StreamEvents.h"

namespace FB {
namespace Npapi {

NpapiStream::NpapiStream(const std::string& url, bool cache, bool seekable, uint32_t bufferSize,
                         const NpapiBrowserHostPtr& host)
    : BrowserStream(url, cache, seekable, bufferSize), m_host(host) {}

NpapiStream::~NpapiStream() {
  close();
  m_host.reset();
}

void NpapiStream::setNPStream(NPStream* stream) {
  if (stream) m_givenStream = true;
  m_npStream = stream;
}

void NpapiStream::holdSelf() { m_self = sharedSelf(); }

void NpapiStream::markBrowserDestroyed() {
  m_browserDestroyed = true;
  dropSelfWhenBrowserIsDone();
}

void NpapiStream::markNotified() {
  m_notified = true;
  dropSelfWhenBrowserIsDone();
}

void NpapiStream::dropSelfWhenBrowserIsDone() {
  if (!m_browserDestroyed || !m_notified) return;
  // The caller is a method of this stream: let it finish first.
  BrowserStreamPtr last;
  last.swap(m_self);
}

int32_t NpapiStream::emitDataArrived(const void* data, size_t length, size_t offset) {
  const size_t taken = std::min<size_t>(length, bufferSize());
  if (taken == 0) return 0;
  float progress = 0;
  if (this->length() != 0) {
    progress = static_cast<float>(length + offset) / static_cast<float>(this->length()) * 100.0f;
  }
  if (isOpen()) {
    StreamDataArrivedEvent evt(this, data, taken, offset, progress);
    dispatchEvent(&evt);
    m_delivered += taken;
  }
  return static_cast<int32_t>(taken);
}

void NpapiStream::emitOpened() {
  m_opened = true;
  setOpen(true);
  StreamOpenedEvent evt(this);
  dispatchEvent(&evt);
}

void NpapiStream::emitFailedOpen() {
  StreamFailedOpenEvent evt(this);
  dispatchEvent(&evt);
}

bool NpapiStream::arrivedWhole(bool browserSaysDone) const {
  return browserSaysDone && m_opened && (length() == 0 || m_delivered >= length());
}

void NpapiStream::emitCompleted(bool success) {
  if (seekingActive() && success) return;
  if (completed()) return;
  // Only the browser completes a stream this way, and it ends its side
  // itself (a notification may come just before NPP_DestroyStream): asking
  // it to destroy the stream as well would end it twice.
  setCompleted(true);
  setOpen(false);
  StreamCompletedEvent evt(this, arrivedWhole(success));
  dispatchEvent(&evt);
}

bool NpapiStream::close() {
  if (!m_npStream) return false;
  if (isOpen() && !completed()) {
    // Ended by us before the browser finished it: complete only if every
    // announced byte is here (a seekable stream is always ended by us).
    setCompleted(true);
    StreamCompletedEvent evt(this, seekingActive() || (length() != 0 && m_delivered >= length()));
    dispatchEvent(&evt);
  }
  setOpen(false);
  // Still set while the browser ends it: a browser that answers with
  // NPP_DestroyStream at once must find the stream its own.
  NpapiBrowserHostPtr browser = host();
  const bool ended =
      browser && browser->DestroyStream(m_npStream, NPRES_USER_BREAK) == NPERR_NO_ERROR;
  m_npStream = nullptr;
  // The browser holds no stream for us any more, whether or not it told us
  // through NPP_DestroyStream on the way.
  if (ended) markBrowserDestroyed();
  return ended;
}

}  // namespace Npapi
}  // namespace FB
