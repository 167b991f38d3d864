#include "PluginCore/SimpleStreamHelper.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "ScriptingCore/BrowserHost.h"

namespace FB {

SimpleStreamHelperPtr SimpleStreamHelper::AsyncGet(const BrowserHostPtr& host, const URI& uri,
                                                   const DownloadCallback& callback, bool cache,
                                                   size_t blockSize) {
  BrowserStreamRequest request(uri, "GET");
  request.callback = callback;
  request.cache = cache;
  request.bufferSize = static_cast<uint32_t>(blockSize);
  request.accepted = true;
  return AsyncRequest(host, request);
}

SimpleStreamHelperPtr SimpleStreamHelper::AsyncRequest(const BrowserHostPtr& host,
                                                       const BrowserStreamRequest& request) {
  if (!request.callback) throw std::runtime_error("Invalid callback");
  // Without a host there is no browser to ask, and no main thread to report on.
  if (!host) throw std::runtime_error("No browser host");
  if (!host->isMainThread()) {
    return host->CallOnMainThread(
        boost::bind(&SimpleStreamHelper::openOnMainThread, host, request));
  }
  return openOnMainThread(host, request);
}

SimpleStreamHelperPtr SimpleStreamHelper::openOnMainThread(const BrowserHostPtr& host,
                                                           const BrowserStreamRequest& request) {
  BrowserStreamPtr stream = host->createStream(request);
  SimpleStreamHelperPtr helper = boost::make_shared<SimpleStreamHelper>(
      request.callback, request.bufferSize, request.observer);
  if (!stream) {
    reportRefusedLater(host, helper);
    return helper;
  }
  helper->m_self = helper;
  stream->attachSink(helper);
  return helper;
}

// The caller hears of a refused request like of any other failed download:
// once, from the main thread's queue, after AsyncRequest has returned. A host
// that no longer takes calls gets the report at once instead.
void SimpleStreamHelper::reportRefusedLater(const BrowserHostPtr& host,
                                            const SimpleStreamHelperPtr& helper) {
  std::unique_ptr<SimpleStreamHelperPtr> cell(new SimpleStreamHelperPtr(helper));
  if (host->ScheduleAsyncCall(&SimpleStreamHelper::runRefusedReport, cell.get())) {
    cell.release();
    return;
  }
  helper->finish(false, nullptr);
}

void SimpleStreamHelper::runRefusedReport(void* helperCell) {
  std::unique_ptr<SimpleStreamHelperPtr> cell(static_cast<SimpleStreamHelperPtr*>(helperCell));
  try {
    (*cell)->finish(false, nullptr);
  } catch (const std::exception&) {
    // The browser called us: nothing may unwind into it.
  } catch (...) {
  }
}

SimpleStreamHelper::SimpleStreamHelper(const DownloadCallback& callback, size_t blockSize,
                                       const DownloadObserver& observer)
    : m_buffer(blockSize), m_callback(callback), m_observer(observer) {}

SimpleStreamHelper::~SimpleStreamHelper() {}

bool SimpleStreamHelper::handleDataArrived(StreamDataArrivedEvent* evt, BrowserStream* stream) {
  if (!m_lengthTold) {
    // Known now at the latest: the browser announces the length when it
    // opens the stream, before the first delivery.
    m_buffer.expectLength(stream->length());
    m_lengthTold = true;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(evt->data);
  store(evt->offset, bytes, evt->length);
  if (m_callback) {
    m_callback(true, ResponseHeaders(), boost::shared_array<uint8_t>(), 0, evt->progress, false);
  }
  return false;
}

// The body ends where the furthest delivery ends: a browser may deliver
// stored bytes again, and counting deliveries would pad the body with zeros.
// An observer may still read stored bytes on a thread of its own, so it hears
// of a delivery that rewrites them before they change.
void SimpleStreamHelper::store(size_t offset, const uint8_t* bytes, size_t length) {
  static const boost::shared_array<uint8_t> kNotStored;
  const bool rewrites = offset < m_received;
  if (m_observer && rewrites) m_observer(offset, bytes, length, kNotStored);
  m_buffer.write(offset, bytes, length);
  m_received = std::max(m_received, offset + length);
  if (!m_observer || rewrites) return;
  if (const uint8_t* stored = m_buffer.storedAt(offset, length)) {
    m_observer(offset, stored, length, m_buffer.wholeArray());
  } else {
    m_observer(offset, bytes, length, kNotStored);
  }
}

bool SimpleStreamHelper::handleCompleted(StreamCompletedEvent* evt, BrowserStream* stream) {
  finish(evt->success, stream);
  return false;
}

void SimpleStreamHelper::finish(bool success, BrowserStream* stream) {
  // Keeps this helper alive until the end of the report, whatever the
  // callback does.
  SimpleStreamHelperPtr self;
  self.swap(m_self);
  // Taken out, so that the report is made once.
  DownloadCallback callback(std::move(m_callback));
  m_callback.clear();
  if (!callback) return;
  if (success) {
    const boost::shared_array<uint8_t> data = m_buffer.take(m_received);
    const ResponseHeaders headers = stream ? parseHeaders(stream->headers()) : ResponseHeaders();
    callback(true, headers, data, m_received, 0, true);
  } else {
    callback(false, ResponseHeaders(), boost::shared_array<uint8_t>(), m_received, 0, true);
  }
}

}  // namespace FB
