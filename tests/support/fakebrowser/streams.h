#ifndef TESTS_SUPPORT_FAKEBROWSER_STREAMS_H_
#define TESTS_SUPPORT_FAKEBROWSER_STREAMS_H_

// Streams the fake browser serves to the plug-in from an in-memory URL
// table, with faults on demand. A request is answered on the main thread
// when the test pumps: NPP_NewStream, then NPP_WriteReady/NPP_Write rounds
// (one round per task), then NPP_StreamAsFile for file streams, then
// NPP_DestroyStream and NPP_URLNotify. Seekable streams that the plug-in
// opens as NP_SEEK get data only for the ranges it asks with NPN_RequestRead.

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "NpapiCore/npapi/declarations.h"

namespace fakebrowser {

class FakeBrowser;

struct Resource {
  enum Fault {
    kNone,
    kRefuse,          // NPN_GetURLNotify itself fails
    kFailBeforeOpen,  // accepted, then only NPP_URLNotify with a network error
    kCutMidStream,    // cut with a network error after cutAfter bytes
    kCutReportedDone  // cut after cutAfter bytes, yet ended as if complete
  };

  Resource()
      : mimeType("application/octet-stream"),
        fault(kNone),
        cutAfter(0),
        seekable(false),
        lengthKnown(true),
        lastModified(0),
        notifyBeforeDestroy(false),
        ignoreWriteReady(false) {}
  explicit Resource(const std::string& content) : Resource() { body = content; }

  std::string body;
  std::string mimeType;
  Fault fault;
  uint32_t cutAfter;
  // Sizes of successive NPP_Write calls, used in turn and then repeated;
  // empty: as much as NPP_WriteReady allows.
  std::vector<uint32_t> chunks;
  bool seekable;
  bool lengthKnown;  // false: NPStream.end is 0
  uint32_t lastModified;
  std::string extraHeaders;  // "Name: Value\n" lines after the standard ones
  bool notifyBeforeDestroy;  // NPP_URLNotify before NPP_DestroyStream
  // Writes more than NPP_WriteReady allowed, as some browsers do.
  bool ignoreWriteReady;
};

// One request the plug-in made (or a stream the browser started on its own
// for an instance), as the browser received it.
struct StreamRequest {
  StreamRequest()
      : npp(NULL),
        method("GET"),
        notify(false),
        notifyData(NULL),
        result(NPERR_NO_ERROR),
        byBrowser(false) {}

  NPP npp;
  std::string url;
  std::string target;  // empty when NULL
  std::string method;  // "GET" or "POST"
  std::string postData;
  bool notify;
  void* notifyData;
  NPError result;
  bool byBrowser;  // started by the browser, e.g. for the element's data URL
};

class StreamServer {
 public:
  explicit StreamServer(FakeBrowser& browser);
  ~StreamServer();

  void serve(const std::string& url, const Resource& resource) { table_[url] = resource; }

  NPError request(const StreamRequest& request);
  NPError destroyByPlugin(NPP npp, NPStream* stream, NPReason reason);
  NPError requestRead(NPStream* stream, NPByteRange* ranges);
  // Ends every open stream of an instance that is going away.
  void endAllOf(NPP npp);

  const std::vector<StreamRequest>& requests() const { return requests_; }
  // Ranges asked with NPN_RequestRead, as "offset+length".
  const std::vector<std::string>& readRequests() const { return readRequests_; }
  size_t openStreams() const;

 private:
  struct Transfer;
  typedef boost::shared_ptr<Transfer> TransferPtr;

  void start(TransferPtr t);
  void deliver(TransferPtr t);
  void deliverRange(TransferPtr t, uint32_t offset, uint32_t length);
  // One WriteReady/Write round from offset; returns bytes taken or -1.
  int32_t writeRound(TransferPtr t, uint32_t offset, uint32_t limit);
  // A round in which the plug-in took nothing: a pause before the next, or,
  // once it has taken nothing for too long, the transfer's end (false).
  bool pauseAfterStall(TransferPtr t);
  void complete(TransferPtr t);
  void finish(TransferPtr t, NPReason reason);
  void notify(TransferPtr t, NPReason reason);
  void queue(TransferPtr t, void (StreamServer::*step)(TransferPtr));
  TransferPtr find(NPStream* stream) const;
  std::string cacheFile(TransferPtr t);

  FakeBrowser& browser_;
  std::map<std::string, Resource> table_;
  std::vector<StreamRequest> requests_;
  std::vector<std::string> readRequests_;
  std::vector<TransferPtr> transfers_;
  std::vector<std::string> cacheFiles_;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_STREAMS_H_
