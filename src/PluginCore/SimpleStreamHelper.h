#ifndef PLUGINCORE_SIMPLESTREAMHELPER_H_
#define PLUGINCORE_SIMPLESTREAMHELPER_H_

// FB::SimpleStreamHelper fetches one URL through the browser into memory.
// It reports every delivery as progress and then the result, once, through
// the request's callback, and shows each delivery's bytes to the request's
// observer, if any, before gathering them; all reports run on the browser's
// main thread. The helper keeps itself alive until its final report, so
// callers need not hold the returned reference.

#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "PluginCore/BrowserStreamRequest.h"
#include "PluginCore/DefaultBrowserStreamHandler.h"
#include "PluginCore/DownloadBuffer.h"
#include "ScriptingCore/APITypes.h"

namespace FB {

class SimpleStreamHelper;
typedef boost::shared_ptr<SimpleStreamHelper> SimpleStreamHelperPtr;

class SimpleStreamHelper : public DefaultBrowserStreamHandler {
 public:
  // A GET of `uri` gathered in blocks of `blockSize` bytes.
  static SimpleStreamHelperPtr AsyncGet(const BrowserHostPtr& host, const URI& uri,
                                        const DownloadCallback& callback, bool cache = true,
                                        size_t blockSize = 131072);
  // Any thread; blocks until the main thread has asked the browser. Throws
  // std::runtime_error "Invalid callback" for a request without callback,
  // and "No browser host" without a host.
  // When the browser refuses the request the callback hears it once, later
  // on the main thread, as a failed download; the helper is then unattached.
  static SimpleStreamHelperPtr AsyncRequest(const BrowserHostPtr& host,
                                            const BrowserStreamRequest& request);

  SimpleStreamHelper(const DownloadCallback& callback, size_t blockSize,
                     const DownloadObserver& observer = DownloadObserver());
  ~SimpleStreamHelper() override;

  bool handleDataArrived(StreamDataArrivedEvent* evt, BrowserStream* stream) override;
  bool handleOpened(StreamOpenedEvent* /*evt*/, BrowserStream* /*stream*/) override {
    return false;
  }
  bool handleCompleted(StreamCompletedEvent* evt, BrowserStream* stream) override;

  // The body's length so far: the end of the furthest delivery.
  size_t received() const { return m_received; }

 private:
  static SimpleStreamHelperPtr openOnMainThread(const BrowserHostPtr& host,
                                                const BrowserStreamRequest& request);
  static void reportRefusedLater(const BrowserHostPtr& host, const SimpleStreamHelperPtr& helper);
  static void runRefusedReport(void* helperCell);
  // The final report, once; later calls do nothing.
  void finish(bool success, BrowserStream* stream);
  // Stores a delivery and tells the observer of it.
  void store(size_t offset, const uint8_t* bytes, size_t length);

  DownloadBuffer m_buffer;
  size_t m_received = 0;
  bool m_lengthTold = false;
  DownloadCallback m_callback;
  DownloadObserver m_observer;
  SimpleStreamHelperPtr m_self;
};

}  // namespace FB

#endif  // PLUGINCORE_SIMPLESTREAMHELPER_H_
