#ifndef PLUGINCORE_BROWSERSTREAMREQUEST_H_
#define PLUGINCORE_BROWSERSTREAMREQUEST_H_

// The request for one browser transfer (always a GET here), and the types a
// download's caller sees: the parsed response headers and the callback.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>

#include "PluginCore/PluginEventSink.h"
#include "PluginCore/URI.h"

namespace FB {

// Header name to value, in the order the response gave them; equal names
// keep that order and names keep their case.
typedef std::multimap<std::string, std::string> ResponseHeaders;

// (success, headers, data, size, progress percent, completed). Progress
// reports come with completed false, no data and size 0; the one final
// report has completed true, and on success the whole body in `data`
// (`size` bytes). A failed download ends with success false, no data and the
// number of bytes counted so far.
typedef boost::function<void(bool success, const ResponseHeaders& headers,
                             const boost::shared_array<uint8_t>& data, size_t size, float progress,
                             bool completed)>
    DownloadCallback;
typedef DownloadCallback HttpCallback;

// (offset, data, length, storage) of one delivery: for a caller that works
// through the body as it arrives. A delivery at or past the end of the bytes
// stored so far is told once it is stored; when it went into the array of
// the announced length, `data` points into `storage`, that array, where the
// bytes stay unchanged for as long as it is held. Any other delivery would
// rewrite stored bytes and is told before it is stored. Without `storage`,
// `data` is valid only during the call.
typedef boost::function<void(size_t offset, const uint8_t* data, size_t length,
                             const boost::shared_array<uint8_t>& storage)>
    DownloadObserver;

// Header lines of a response ("Name: value", split at "\r" and "\n"); lines
// without ":" such as the status line are skipped, names and values trimmed.
ResponseHeaders parseHeaders(const std::string& text);

class BrowserStreamRequest {
 public:
  // Throws what parseUri throws for a malformed URL.
  BrowserStreamRequest(const std::string& url, const std::string& method = "GET");
  BrowserStreamRequest(const URI& uri, const std::string& method = "GET");

  URI uri;
  std::string method;
  // Only for a stream the browser started by itself.
  ResponseHeaders headers;
  uint32_t lastModified = 0;
  // Ask for random access.
  bool seekable = false;
  // The most bytes taken per delivery.
  uint32_t bufferSize = 131072;
  // Ask the browser to keep a cached file as well.
  bool cache = false;
  // Attached before the browser is asked, so it also sees the created event.
  PluginEventSinkPtr sink;
  DownloadCallback callback;
  // Optional; sees every delivery of a SimpleStreamHelper download.
  DownloadObserver observer;
  // True in requests the plug-in builds itself; a browser-started stream's
  // request stays false until a core accepts it.
  bool accepted = false;
};

}  // namespace FB

#endif  // PLUGINCORE_BROWSERSTREAMREQUEST_H_
