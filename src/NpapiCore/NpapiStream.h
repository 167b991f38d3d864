#ifndef NPAPICORE_NPAPISTREAM_H_
#define NPAPICORE_NPAPISTREAM_H_

// FB::Npapi::NpapiStream: a browser stream fed by the instance's NPAPI
// stream calls. It keeps itself alive from the moment the browser accepted
// the request until the browser has both ended the stream (NPP_DestroyStream)
// and sent its notification (NPP_URLNotify), in whichever order they come,
// because the browser holds plain pointers to it until then.
//
// Completion is sent once. A transfer counts as successful only when the
// browser says so, it was opened and, when the browser announced a length,
// all of those bytes arrived: some browsers end a transfer cut short by the
// network as if it had finished.

#include <cstdint>
#include <string>

#include <boost/weak_ptr.hpp>

#include "NpapiCore/npapi/declarations.h"
#include "PluginCore/BrowserStream.h"

namespace FB {
namespace Npapi {

class NpapiBrowserHost;
typedef boost::shared_ptr<NpapiBrowserHost> NpapiBrowserHostPtr;

class NpapiStream : public BrowserStream {
 public:
  NpapiStream(const std::string& url, bool cache, bool seekable, uint32_t bufferSize,
              const NpapiBrowserHostPtr& host);
  ~NpapiStream() override;

  // Ends the transfer early and tells the browser. Sinks hear it as
  // completed, successful only when every announced byte had arrived.
  bool close() override;

  virtual void holdSelf();
  virtual void markBrowserDestroyed();
  virtual void markNotified();
  // Offers at most bufferSize bytes to the sinks; returns how many were
  // taken (the browser offers the rest again).
  virtual int32_t emitDataArrived(const void* data, size_t length, size_t offset);
  virtual void emitOpened();
  virtual void emitFailedOpen();
  virtual void emitCompleted(bool success);
  virtual void noteCacheFile(const std::wstring& name) { setCacheFilename(name); }
  virtual void setNPStream(NPStream* stream);
  virtual NPStream* npStream() const { return m_npStream; }
  // Empty once the instance's host is gone.
  virtual NpapiBrowserHostPtr host() const { return m_host.lock(); }

  // The browser opened a transfer for it at some time (NPP_NewStream).
  bool browserGaveStream() const { return m_givenStream; }
  // Bytes the sinks were offered and took.
  uint64_t delivered() const { return m_delivered; }

 private:
  // The browser's own word, checked against the announced length.
  bool arrivedWhole(bool browserSaysDone) const;
  void dropSelfWhenBrowserIsDone();

  NPStream* m_npStream = nullptr;
  boost::weak_ptr<NpapiBrowserHost> m_host;
  BrowserStreamPtr m_self;
  bool m_browserDestroyed = false;
  bool m_notified = false;
  // The browser opened it at some time (a stream that never opened did not
  // succeed, whatever the notification says).
  bool m_opened = false;
  bool m_givenStream = false;
  uint64_t m_delivered = 0;
};

typedef boost::shared_ptr<NpapiStream> NpapiStreamPtr;

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPAPISTREAM_H_
