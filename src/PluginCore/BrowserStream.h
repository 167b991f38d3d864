#ifndef PLUGINCORE_BROWSERSTREAM_H_
#define PLUGINCORE_BROWSERSTREAM_H_

// FB::BrowserStream: the plug-in's handle on one transfer the browser does
// for it. The browser-specific stream feeds it and sends the stream events
// (StreamEvents.h) to the attached sinks; this part only keeps the facts the
// browser told about the transfer.

#include <cstdint>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "PluginCore/PluginEventSource.h"

namespace FB {

class BrowserStream;
typedef boost::shared_ptr<BrowserStream> BrowserStreamPtr;

class BrowserStream : public PluginEventSource {
 public:
  BrowserStream(const std::string& url, bool cacheRequested, bool seekableRequested,
                uint32_t bufferSize);
  // Sinks still attached hear StreamDestroyedEvent.
  ~BrowserStream() override;

  // Throws boost::bad_weak_ptr when no shared reference owns the stream.
  virtual BrowserStreamPtr sharedSelf();
  // Ends the transfer early; false when there was nothing to end.
  virtual bool close() = 0;

  virtual std::string url() const { return m_url; }
  virtual bool seekable() const { return m_seekable; }
  virtual bool seekableRequested() const { return m_seekableRequested; }
  // Random access was asked for and granted.
  virtual bool seekingActive() const { return m_seekableRequested && m_seekable; }
  virtual bool cacheRequested() const { return m_cacheRequested; }
  virtual bool completed() const { return m_completed; }
  virtual bool isOpen() const { return m_open; }
  virtual std::string mimeType() const { return m_mimeType; }
  virtual std::wstring cacheFilename() const { return m_cacheFilename; }
  // The browser's response header text.
  virtual std::string headers() const { return m_headers; }
  virtual uint32_t bufferSize() const { return m_bufferSize; }
  // The length the browser announced; 0 when it announced none.
  virtual uint32_t length() const { return m_length; }

  virtual void setUrl(const std::string& url) { m_url = url; }
  virtual void setSeekable(bool seekable) { m_seekable = seekable; }
  virtual void setCacheRequested(bool cache) { m_cacheRequested = cache; }
  virtual void setCompleted(bool completed) { m_completed = completed; }
  virtual void setOpen(bool open) { m_open = open; }
  virtual void setMimeType(const std::string& mimeType) { m_mimeType = mimeType; }
  virtual void setCacheFilename(const std::wstring& name) { m_cacheFilename = name; }
  virtual void setHeaders(const std::string& headers) { m_headers = headers; }
  virtual void setBufferSize(uint32_t size) { m_bufferSize = size; }
  virtual void setLength(uint32_t length) { m_length = length; }

  // A sink that takes bytes at its own pace (say, handing them to a thread
  // of its own) tells how many it takes now; 0 asks the browser to offer
  // them again later instead of holding its main thread until there is
  // room. Empty: bufferSize() bytes at any time. Main thread.
  typedef boost::function<uint32_t()> Readiness;
  void setReadiness(const Readiness& readiness) { m_readiness = readiness; }
  // What the browser is told the stream takes now: bufferSize(), or less
  // while the readiness says so.
  uint32_t readyBytes() const;

 private:
  std::string m_url;
  bool m_seekableRequested;
  bool m_seekable = false;
  bool m_cacheRequested;
  uint32_t m_bufferSize;
  std::wstring m_cacheFilename;
  uint32_t m_length = 0;
  std::string m_mimeType;
  bool m_completed = false;
  bool m_open = false;
  std::string m_headers;
  Readiness m_readiness;
};

}  // namespace FB

#endif  // PLUGINCORE_BROWSERSTREAM_H_
