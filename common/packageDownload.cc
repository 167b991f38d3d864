/*
 * Drives one browser stream into a package file. start() asks the host for the stream with the
 * request's own callbacks cleared, then attaches the download as the stream's sink. Each stream
 * event calls ready(), which makes the file once, and each delivery is written at its offset.
 * end() reports the result a single time. m_self keeps the download alive from start until end,
 * and end() clears the callbacks, so any later event finds m_ended empty and neither writes nor
 * reports.
 */
#include "common/packageDownload.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "ScriptingCore/BrowserHost.h"
#include "talk/base/logging.h"

namespace zvk {

PackageDownloadPtr PackageDownload::start(const FB::BrowserHostPtr& host,
                                          const FB::BrowserStreamRequest& request,
                                          const FileMaker& makeFile, uint64_t maxBytes,
                                          const Progress& progress, const Ended& ended) {
  const PackageDownloadPtr download =
      boost::make_shared<PackageDownload>(makeFile, maxBytes, progress, ended);
  // Set before the stream exists, so the download outlives this call even when the caller drops
  // its pointer; it is cleared again if the host throws.
  download->m_self = download;
  FB::BrowserStreamRequest asked(request);
  // Events reach the download as the stream's sink, so the request's own callback, observer and
  // sink are dropped.
  asked.callback.clear();
  asked.observer.clear();
  asked.sink = FB::PluginEventSinkPtr();
  FB::BrowserStreamPtr stream;
  try {
    stream = host->createStream(asked);
  } catch (...) {
    download->m_self.reset();
    throw;
  }
  if (stream) {
    stream->attachSink(download);
  } else {
    // Heard later, as any failed download is, never inside the request. A
    // host that takes no more calls drops the call, and with it the
    // download and its file.
    download->m_self.reset();
    // The lambda's copy of `download` keeps it alive until the scheduled end runs.
    host->ScheduleOnMainThread(boost::shared_ptr<void>(), [download] { download->end(false); });
  }
  return download;
}

PackageDownload::PackageDownload(const FileMaker& makeFile, uint64_t maxBytes,
                                 const Progress& progress, const Ended& ended)
    : m_makeFile(makeFile), m_maxBytes(maxBytes), m_progress(progress), m_ended(ended) {}

bool PackageDownload::ready(FB::BrowserStream* stream) {
  if (m_file) return true;
  if (!m_ended) return false;
  if (stream->length() > m_maxBytes) {
    LOG(LS_ERROR) << "Package refused: " << stream->length() << " bytes announced, more than "
                  << m_maxBytes;
  } else if ((m_file = m_makeFile())) {
    holdBackWhileWriting(stream, m_file);
    return true;
  }
  // Reached both when the announced length is too large and when makeFile returns none; abandon
  // reports the failure and asks the stream to close.
  abandon();
  return false;
}

void PackageDownload::holdBackWhileWriting(FB::BrowserStream* stream, const PackageFilePtr& file) {
  const boost::weak_ptr<PackageFile> weak(file);
  stream->setReadiness([weak]() -> uint32_t {
    const PackageFilePtr live = weak.lock();
    // Once the file is gone, the browser is never held back; the room is capped at the largest
    // uint32_t the stream accepts.
    const size_t room = live ? live->room() : std::numeric_limits<size_t>::max();
    return static_cast<uint32_t>(std::min<size_t>(room, std::numeric_limits<uint32_t>::max()));
  });
}

bool PackageDownload::handleOpened(FB::StreamOpenedEvent* /*evt*/, FB::BrowserStream* stream) {
  ready(stream);
  return false;
}

bool PackageDownload::handleDataArrived(FB::StreamDataArrivedEvent* evt,
                                        FB::BrowserStream* stream) {
  if (!m_ended || !ready(stream)) return false;
  // m_received sums the delivered lengths rather than tracking the highest offset, and it becomes
  // the size passed to finish.
  m_received += evt->length;
  if (!m_file->write(evt->offset, static_cast<const uint8_t*>(evt->data), evt->length)) {
    abandon();
    return false;
  }
  if (m_progress) m_progress(evt->progress);
  return false;
}

bool PackageDownload::handleCompleted(FB::StreamCompletedEvent* evt, FB::BrowserStream* stream) {
  // Short-circuit evaluation means a failed stream never reaches ready or finish; when ready
  // fails, it has already ended the download, so this end does nothing.
  end(evt->success && ready(stream) && m_file->finish(m_received));
  return false;
}

bool PackageDownload::handleDestroyed(FB::StreamDestroyedEvent* evt, FB::BrowserStream* stream) {
  end(false);
  return DefaultBrowserStreamHandler::handleDestroyed(evt, stream);
}

bool PackageDownload::handleDetached(FB::DetachedEvent* evt, FB::BrowserStream* stream) {
  end(false);
  return DefaultBrowserStreamHandler::handleDetached(evt, stream);
}

void PackageDownload::abandon() {
  end(false);
  try {
    closeStream();
  } catch (const std::exception& e) {
    LOG(LS_WARNING) << "The package download could not be stopped: " << e.what();
  }
}

void PackageDownload::end(bool success) {
  // Keeps this download alive until the end of the report.
  PackageDownloadPtr self;
  // Moving the self reference into a local keeps the object alive through the ended callback, even
  // if that callback drops the last other reference.
  self.swap(m_self);
  // The callbacks are cleared before `ended` runs, so a call back into this download from inside
  // `ended` finds it already ended.
  Ended ended(std::move(m_ended));
  m_ended.clear();
  m_progress.clear();
  if (!ended) return;
  PackageFilePtr file;
  file.swap(m_file);
  // On failure the file is discarded and `ended` receives none.
  if (!success && file) file->discard();
  ended(success, success ? file : PackageFilePtr());
}

}  // namespace zvk
