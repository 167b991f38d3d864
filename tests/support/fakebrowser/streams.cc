/*
 * Simulates a browser's network layer for one plug-in. request records each request and, unless it
 * is refused, creates a Transfer whose steps run as tasks posted under the instance. A Transfer
 * goes from kRequested to kOpen to kDone: start calls NPP_NewStream, and deliver or deliverRange
 * feed NPP_WriteReady/NPP_Write rounds. complete hands file streams to NPP_StreamAsFile, and
 * finish sends NPP_DestroyStream and NPP_URLNotify once. Each step rechecks the state after
 * calling into the plug-in, since the plug-in may end the stream meanwhile through
 * destroyByPlugin.
 */
#include "support/fakebrowser/streams.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/bind/bind.hpp>
#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>

#include "support/fakebrowser/fake_browser.h"

namespace fakebrowser {
namespace {

// A plug-in that takes nothing is offered the bytes again a moment later, as
// a browser's retry timer would (a plug-in whose own thread is catching up
// needs the time); one that takes nothing this many rounds in a row, some
// five seconds, is given up on.
const int kMostStalls = 5000;
const std::chrono::milliseconds kStallPause(1);

// Only http and https URLs get headers; any other scheme gets an empty string, which request turns
// into a NULL NPStream.headers. A 3-byte text/plain body with a known length gives the status
// line, then Content-Type: text/plain, then Content-Length: 3, then extraHeaders.
std::string headersFor(const std::string& url, const Resource& resource) {
  if (!boost::starts_with(url, "http://") && !boost::starts_with(url, "https://"))
    return std::string();
  std::string headers = "HTTP/1.1 200 OK\nContent-Type: " + resource.mimeType + "\n";
  if (resource.lengthKnown)
    headers += "Content-Length: " + boost::lexical_cast<std::string>(resource.body.size()) + "\n";
  return headers + resource.extraHeaders;
}

}  // namespace

// State of one stream. np is embedded, so &np identifies the transfer in find, and np.ndata points
// back to it. url and headers live here because np.url and np.headers point into them.
struct StreamServer::Transfer {
  enum State { kRequested, kOpen, kDone };

  NPStream np;
  NPP npp;
  std::string url;
  std::string headers;
  bool found;
  Resource resource;
  bool notify;
  void* notifyData;
  State state;
  uint16_t stype;
  // offset is the next byte of sequential delivery, chunkIndex selects the next chunks entry, and
  // stalls counts consecutive rounds in which nothing was taken.
  uint32_t offset;
  size_t chunkIndex;
  int stalls;
};

StreamServer::StreamServer(FakeBrowser& browser) : browser_(browser) {}

// Removes the temporary files made for file streams. Errors are collected and ignored, so a file
// that is already gone does not throw.
StreamServer::~StreamServer() {
  boost::system::error_code ignored;
  for (size_t i = 0; i < cacheFiles_.size(); ++i)
    boost::filesystem::remove(cacheFiles_[i], ignored);
}

// Every request is recorded, refused ones with their error. A URL missing from the table is still
// accepted here and fails later in start with a network error.
NPError StreamServer::request(const StreamRequest& request) {
  std::map<std::string, Resource>::const_iterator it = table_.find(request.url);
  StreamRequest recorded = request;
  // An instance that is being destroyed gets no new streams.
  bool running = browser_.tasks().isOpen(request.npp);
  if (!running || (it != table_.end() && it->second.fault == Resource::kRefuse)) {
    // A closed instance takes precedence over kRefuse and gets NPERR_INVALID_INSTANCE_ERROR even
    // for a refused URL.
    recorded.result = running ? NPERR_INVALID_URL : NPERR_INVALID_INSTANCE_ERROR;
    requests_.push_back(recorded);
    return recorded.result;
  }
  requests_.push_back(recorded);

  TransferPtr t(new Transfer);
  t->npp = request.npp;
  t->url = request.url;
  t->found = it != table_.end();
  if (t->found) t->resource = it->second;
  t->headers = headersFor(t->url, t->resource);
  t->notify = request.notify;
  t->notifyData = request.notifyData;
  t->state = Transfer::kRequested;
  t->stype = NP_NORMAL;
  t->offset = 0;
  t->chunkIndex = 0;
  t->stalls = 0;
  t->np.pdata = NULL;
  // Transfer is heap-allocated and shared, so np's address stays fixed for as long as transfers_
  // holds it.
  t->np.ndata = t.get();
  t->np.url = t->url.c_str();
  // An end of 0 tells the plug-in that the length is unknown.
  t->np.end = t->resource.lengthKnown ? static_cast<uint32_t>(t->resource.body.size()) : 0;
  t->np.lastmodified = t->resource.lastModified;
  t->np.notifyData = request.notifyData;
  t->np.headers = t->headers.empty() ? NULL : t->headers.c_str();
  transfers_.push_back(t);
  queue(t, &StreamServer::start);
  return NPERR_NO_ERROR;
}

// Posting under the instance means closing that instance drops the pending step. The bound
// TransferPtr keeps the Transfer alive until the step runs or is dropped.
void StreamServer::queue(TransferPtr t, void (StreamServer::*step)(TransferPtr)) {
  browser_.tasks().post(t->npp, boost::bind(step, this, t));
}

void StreamServer::start(TransferPtr t) {
  // A step that runs late or twice finds the state already moved on and does nothing.
  if (t->state != Transfer::kRequested) return;
  if (!t->found || t->resource.fault == Resource::kFailBeforeOpen) {
    t->state = Transfer::kDone;
    notify(t, NPRES_NETWORK_ERR);
    return;
  }
  NPP_NewStreamFn newstream = FAKEBROWSER_PLUGIN_ENTRY(browser_.pluginTable(), newstream);
  // NPP_NewStream takes a non-const MIME type, so it gets a writable NUL-terminated copy.
  std::vector<char> type(t->resource.mimeType.begin(), t->resource.mimeType.end());
  type.push_back('\0');
  uint16_t stype = NP_NORMAL;
  // A plug-in without NPP_NewStream is treated as refusing the stream.
  NPError opened = newstream ? newstream(t->npp, &type[0], &t->np, t->resource.seekable, &stype)
                             : NPERR_GENERIC_ERROR;
  if (t->state != Transfer::kRequested) return;  // the plug-in ended it meanwhile
  if (opened != NPERR_NO_ERROR) {
    // Never opened: no NPP_DestroyStream, only the notification.
    t->state = Transfer::kDone;
    notify(t, NPRES_NETWORK_ERR);
    return;
  }
  t->state = Transfer::kOpen;
  t->stype = stype;
  // A seekable stream opened for seeking gets only the ranges asked for.
  if (stype == NP_SEEK && t->resource.seekable) return;
  queue(t, &StreamServer::deliver);
}

// Returns 0 when the plug-in is not ready or ended the stream inside a callback, and -1 when there
// is no NPP_Write or it answers negatively. A missing NPP_WriteReady means NP_MAXREADY. With ready
// 100 and limit 250, 100 bytes are written, or all 250 under ignoreWriteReady.
int32_t StreamServer::writeRound(TransferPtr t, uint32_t offset, uint32_t limit) {
  NPP_WriteReadyFn writeready = FAKEBROWSER_PLUGIN_ENTRY(browser_.pluginTable(), writeready);
  NPP_WriteFn write = FAKEBROWSER_PLUGIN_ENTRY(browser_.pluginTable(), write);
  if (!write) return -1;
  int32_t ready = writeready ? writeready(t->npp, &t->np) : NP_MAXREADY;
  if (t->state != Transfer::kOpen || ready == 0) return 0;
  if (ready < 0) return -1;
  uint32_t length =
      t->resource.ignoreWriteReady ? limit : std::min(static_cast<uint32_t>(ready), limit);
  // A buffer of exactly this size, so that a read past it is caught.
  std::vector<char> buffer(t->resource.body.begin() + offset,
                           t->resource.body.begin() + offset + length);
  int32_t taken = write(t->npp, &t->np, static_cast<int32_t>(offset), static_cast<int32_t>(length),
                        buffer.empty() ? NULL : &buffer[0]);
  if (t->state != Transfer::kOpen) return 0;
  if (taken < 0) return -1;
  // A plug-in that claims more than it was offered is capped at length, so offset never passes
  // what was actually sent.
  return std::min(taken, static_cast<int32_t>(length));
}

void StreamServer::deliver(TransferPtr t) {
  if (t->state != Transfer::kOpen) return;
  const Resource& r = t->resource;
  bool cut = r.fault == Resource::kCutMidStream || r.fault == Resource::kCutReportedDone;
  // A cut stream ends once offset reaches cutAfter; kCutReportedDone ends with NPRES_DONE even
  // though bytes are missing.
  if (cut && t->offset >= r.cutAfter) {
    return finish(t, r.fault == Resource::kCutReportedDone ? NPRES_DONE : NPRES_NETWORK_ERR);
  }
  uint32_t size = static_cast<uint32_t>(r.body.size());
  if (t->offset >= size) return complete(t);

  uint32_t limit = size - t->offset;
  // Example: body 1000, cutAfter 600, offset 500, chunks {64, 128}, chunkIndex 1 gives limit =
  // min(500, 100, 128) = 100.
  if (cut) limit = std::min(limit, r.cutAfter - t->offset);
  if (!r.chunks.empty()) limit = std::min(limit, r.chunks[t->chunkIndex % r.chunks.size()]);
  int32_t taken = writeRound(t, t->offset, limit);
  if (t->state != Transfer::kOpen) return;
  if (taken < 0) return finish(t, NPRES_NETWORK_ERR);
  // A stall leaves chunkIndex alone, so the same chunk size is offered again.
  if (taken == 0) {
    if (!pauseAfterStall(t)) return;
  } else {
    t->stalls = 0;
    t->offset += static_cast<uint32_t>(taken);
    ++t->chunkIndex;
  }
  queue(t, &StreamServer::deliver);
}

bool StreamServer::pauseAfterStall(TransferPtr t) {
  if (++t->stalls >= kMostStalls) {
    browser_.notice("stream " + t->url + ": the plug-in took no data, given up");
    finish(t, NPRES_NETWORK_ERR);
    return false;
  }
  // This is real wall-clock time, which gives a plug-in thread a chance to catch up; the task
  // queue's virtual clock does not move.
  std::this_thread::sleep_for(kStallPause);
  return true;
}

// Sends one range by reposting itself with the remainder until length reaches 0. Range bytes never
// move t->offset, so ranges and sequential delivery are tracked separately.
void StreamServer::deliverRange(TransferPtr t, uint32_t offset, uint32_t length) {
  if (t->state != Transfer::kOpen || length == 0) return;
  int32_t taken = writeRound(t, offset, length);
  if (t->state != Transfer::kOpen) return;
  if (taken < 0) return finish(t, NPRES_NETWORK_ERR);
  if (taken == 0 && !pauseAfterStall(t)) return;
  if (taken > 0) t->stalls = 0;
  uint32_t done = static_cast<uint32_t>(taken);
  browser_.tasks().post(
      t->npp, boost::bind(&StreamServer::deliverRange, this, t, offset + done, length - done));
}

void StreamServer::complete(TransferPtr t) {
  // For file streams the body is first written to a fresh temporary file. If the plug-in ends the
  // stream inside NPP_StreamAsFile, that ending stands and NPRES_DONE is not sent.
  if (t->stype == NP_ASFILE || t->stype == NP_ASFILEONLY) {
    NPP_StreamAsFileFn asfile = FAKEBROWSER_PLUGIN_ENTRY(browser_.pluginTable(), asfile);
    std::string path = cacheFile(t);
    if (asfile) asfile(t->npp, &t->np, path.c_str());
    if (t->state != Transfer::kOpen) return;
  }
  finish(t, NPRES_DONE);
}

void StreamServer::finish(TransferPtr t, NPReason reason) {
  // kDone is set before any callback, so a plug-in that calls NPN_DestroyStream from inside one
  // gets NPERR_INVALID_PARAM instead of a second ending. NPP_DestroyStream goes only to streams
  // that were opened, and notifyBeforeDestroy swaps the order of the two callbacks.
  if (t->state == Transfer::kDone) return;
  bool wasOpen = t->state == Transfer::kOpen;
  t->state = Transfer::kDone;
  NPP_DestroyStreamFn destroystream =
      FAKEBROWSER_PLUGIN_ENTRY(browser_.pluginTable(), destroystream);
  if (t->resource.notifyBeforeDestroy) notify(t, reason);
  if (wasOpen && destroystream) destroystream(t->npp, &t->np, reason);
  if (!t->resource.notifyBeforeDestroy) notify(t, reason);
}

void StreamServer::notify(TransferPtr t, NPReason reason) {
  NPP_URLNotifyFn urlnotify = FAKEBROWSER_PLUGIN_ENTRY(browser_.pluginTable(), urlnotify);
  // Only requests made with notify set get NPP_URLNotify.
  if (t->notify && urlnotify) urlnotify(t->npp, t->url.c_str(), reason, t->notifyData);
}

// Linear search by address. Nothing here removes entries from transfers_, so a finished stream is
// still found and then reported as not open.
StreamServer::TransferPtr StreamServer::find(NPStream* stream) const {
  for (size_t i = 0; i < transfers_.size(); ++i)
    if (&transfers_[i]->np == stream) return transfers_[i];
  return TransferPtr();
}

NPError StreamServer::destroyByPlugin(NPP npp, NPStream* stream, NPReason reason) {
  TransferPtr t = find(stream);
  // A stream that belongs to another instance is treated as not open.
  if (!t || t->npp != npp || t->state == Transfer::kDone) {
    browser_.notice("NPN_DestroyStream for a stream that is not open");
    return NPERR_INVALID_PARAM;
  }
  finish(t, reason);
  return NPERR_NO_ERROR;
}

NPError StreamServer::requestRead(NPStream* stream, NPByteRange* ranges) {
  TransferPtr t = find(stream);
  if (!t || t->state != Transfer::kOpen) return NPERR_INVALID_PARAM;
  if (!t->resource.seekable) return NPERR_STREAM_NOT_SEEKABLE;
  int64_t size = static_cast<int64_t>(t->resource.body.size());
  for (NPByteRange* range = ranges; range; range = range->next) {
    readRequests_.push_back(boost::lexical_cast<std::string>(range->offset) + "+" +
                            boost::lexical_cast<std::string>(range->length));
    // Each range is recorded as given and then clamped, with a negative offset counted from the
    // end. For size 1000, offset -200 and length 500, start is 800 and length is min(500, 200) =
    // 200. Offset 1200 clamps to start 1000 with length 0, which deliverRange drops.
    int64_t start = range->offset < 0 ? size + range->offset : range->offset;
    start = std::max<int64_t>(0, std::min(start, size));
    int64_t length = std::min<int64_t>(range->length, size - start);
    browser_.tasks().post(
        t->npp, boost::bind(&StreamServer::deliverRange, this, t, static_cast<uint32_t>(start),
                            static_cast<uint32_t>(length)));
  }
  return NPERR_NO_ERROR;
}

void StreamServer::endAllOf(NPP npp) {
  for (size_t i = 0; i < transfers_.size(); ++i) {
    TransferPtr t = transfers_[i];
    if (t->npp != npp || t->state == Transfer::kDone) continue;
    // Open streams get the full finish with NPRES_USER_BREAK. Streams still waiting for start get
    // only the notification, since NPP_NewStream was never called for them; their queued start
    // then sees kDone and does nothing.
    if (t->state == Transfer::kOpen) {
      finish(t, NPRES_USER_BREAK);
    } else {
      t->state = Transfer::kDone;
      notify(t, NPRES_USER_BREAK);
    }
  }
}

size_t StreamServer::openStreams() const {
  size_t open = 0;
  for (size_t i = 0; i < transfers_.size(); ++i)
    if (transfers_[i]->state == Transfer::kOpen) ++open;
  return open;
}

std::string StreamServer::cacheFile(TransferPtr t) {
  // unique_path replaces each % with a random hex digit. The path is recorded so that the
  // destructor deletes the file.
  boost::filesystem::path path = boost::filesystem::temp_directory_path() /
                                 boost::filesystem::unique_path("fakebrowser-%%%%-%%%%-%%%%");
  std::ofstream out(path.string().c_str(), std::ios::binary);
  out << t->resource.body;
  cacheFiles_.push_back(path.string());
  return path.string();
}

}  // namespace fakebrowser
