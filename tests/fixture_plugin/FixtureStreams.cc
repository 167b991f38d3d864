/*
 * Provides the stream-related members that addStreamMembers adds to a scriptable object. One
 * FixtureStreams instance holds the weak core and a table of EventRecorders keyed by id, and each
 * member is wrapped so that the registration owns the instance. download goes through
 * SimpleStreamHelper::AsyncGet and reports once when the transfer completes; countBytes opens a
 * stream with a ByteCounter as sink, which keeps itself alive until it reports. recordStream
 * attaches an EventRecorder and returns an id whose sign says whether the stream was created;
 * streamLog and closeStream look it up later. Results reach page callbacks through report, as
 * single-argument asynchronous calls.
 */
#include "FixtureStreams.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <boost/make_shared.hpp>

#include "PluginCore/BrowserStreamRequest.h"
#include "PluginCore/DefaultBrowserStreamHandler.h"
#include "PluginCore/SimpleStreamHelper.h"
#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/JSObject.h"
#include "ScriptingCore/script_error.h"

namespace fixture {
namespace {

// 32-bit FNV-1a as eight hexadecimal digits; the pages compute the same.
std::string digestOf(const uint8_t* data, size_t size) {
  // This is the FNV-1a offset basis; empty input returns it unchanged.
  uint32_t h = 2166136261u;
  // XOR the byte in, then multiply by the FNV prime; uint32_t arithmetic wraps, giving the modulo
  // 2^32 the hash needs.
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  char text[9];
  // Eight lowercase, zero-padded hex digits plus the terminator fit exactly in text[9].
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}

void report(const FB::JSObjectPtr& callback, const FB::VariantMap& result) {
  // The whole result map is the callback's only argument.
  callback->InvokeAsync("", FB::VariantList(1, result));
}

// Counts the bytes of a transfer and reports the count at its end. Keeps
// itself alive until then, like the download helper.
class ByteCounter : public FB::DefaultBrowserStreamHandler {
 public:
  explicit ByteCounter(const FB::JSObjectPtr& callback) : m_callback(callback) {}
  // This deliberately creates an ownership cycle; finish breaks it.
  void keepUntilEnd(const boost::shared_ptr<ByteCounter>& self) { m_self = self; }
  bool handleDataArrived(FB::StreamDataArrivedEvent* evt, FB::BrowserStream*) override {
    // Lengths are summed across every data event, so the total is the number of bytes delivered.
    m_size += evt->length;
    return false;
  }
  bool handleCompleted(FB::StreamCompletedEvent* evt, FB::BrowserStream*) override {
    finish(evt->success);
    return false;
  }
  void finish(bool success) {
    // The self-reference moves into a local so the object survives until finish returns, even when
    // it was the last owner.
    boost::shared_ptr<ByteCounter> self;
    self.swap(m_self);
    // Once a result has been reported the callback is reset, so a second finish (for example a
    // completed event after a failed createStream) reports nothing.
    if (!m_callback) return;
    FB::VariantMap result;
    result["success"] = success;
    // Script numbers are doubles, so the byte count is sent as one.
    result["size"] = static_cast<double>(m_size);
    report(m_callback, result);
    m_callback.reset();
  }

 private:
  FB::JSObjectPtr m_callback;
  uint64_t m_size = 0;
  boost::shared_ptr<ByteCounter> m_self;
};

// Writes down each event as a line, and holds its stream only weakly so the
// stream's own end (and its destroyed event) is seen too.
class EventRecorder : public FB::PluginEventSink {
 public:
  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource* src) override {
    FB::BrowserStream* stream = dynamic_cast<FB::BrowserStream*>(src);
    // The stream is remembered at attach time, weakly, so closeStream can reach it without keeping
    // it alive.
    if (dynamic_cast<FB::AttachedEvent*>(evt) && stream) m_stream = stream->weak_from_this();
    m_log += describe(evt) + "\n";
    return false;
  }
  const std::string& log() const { return m_log; }
  bool close() {
    // If the stream has already been destroyed, the lock yields null and close reports false.
    boost::shared_ptr<FB::PluginEventSource> source = m_stream.lock();
    FB::BrowserStream* stream = dynamic_cast<FB::BrowserStream*>(source.get());
    return stream && stream->close();
  }

 private:
  static std::string describe(FB::PluginEvent* evt) {
    if (dynamic_cast<FB::AttachedEvent*>(evt)) return "attached";
    if (dynamic_cast<FB::DetachedEvent*>(evt)) return "detached";
    if (dynamic_cast<FB::StreamCreatedEvent*>(evt)) return "created";
    if (dynamic_cast<FB::StreamOpenedEvent*>(evt)) return "opened";
    if (dynamic_cast<FB::StreamFailedOpenEvent*>(evt)) return "failed-open";
    if (dynamic_cast<FB::StreamDestroyedEvent*>(evt)) return "destroyed";
    if (auto* data = dynamic_cast<FB::StreamDataArrivedEvent*>(evt)) {
      char text[64];
      // For example "data 0+4096 50%"; snprintf cuts off at 63 characters if the line would be
      // longer.
      std::snprintf(text, sizeof text, "data %zu+%zu %g%%", data->offset, data->length,
                    data->progress);
      return text;
    }
    if (auto* done = dynamic_cast<FB::StreamCompletedEvent*>(evt))
      return done->success ? "completed ok" : "completed failed";
    return "other";
  }

  std::string m_log;
  boost::weak_ptr<FB::PluginEventSource> m_stream;
};

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
double statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Matching "VmRSS:" including the colon stops one field name from matching a longer one that
    // starts with it; atof skips the spaces and stops at " kB", so "VmRSS:   12345 kB" gives
    // 12345.
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::atof(line.c_str() + field.size() + 1);
  }
  // A status file that cannot be read, or a field that is missing, both end here.
  return -1;
}

// An omitted (empty) argument counts as false; anything else is converted to bool.
bool flag(const FB::variant& value) { return !value.is_empty() && value.convert_cast<bool>(); }

class FixtureStreams {
 public:
  explicit FixtureStreams(const boost::weak_ptr<FB::PluginCore>& core) : m_core(core) {}

  void download(const std::string& url, const FB::JSObjectPtr& callback,
                const FB::variant& digest) {
    if (!callback) throw FB::script_error("download needs a callback");
    // No digest argument means the digest is included; an explicit false leaves it out.
    const bool wantDigest = digest.is_empty() || flag(digest);
    // The counters live in shared_ptrs because the lambda is copied into the helper, and the
    // counts must carry over from one call to the next.
    boost::shared_ptr<int> progressCalls = boost::make_shared<int>(0);
    boost::shared_ptr<float> lastProgress = boost::make_shared<float>(0);
    FB::SimpleStreamHelper::AsyncGet(
        host(), FB::parseUri(url),
        [callback, wantDigest, progressCalls, lastProgress](
            bool success, const FB::ResponseHeaders& headers,
            const boost::shared_array<uint8_t>& data, size_t size, float progress, bool completed) {
          // Calls before the last one only count progress and remember the latest value.
          if (!completed) {
            ++*progressCalls;
            *lastProgress = progress;
            return;
          }
          FB::VariantMap result;
          result["success"] = success;
          result["size"] = static_cast<double>(size);
          result["hasData"] = data.get() != nullptr;
          result["progressCalls"] = *progressCalls;
          result["lastProgress"] = static_cast<double>(*lastProgress);
          FB::ResponseHeaders::const_iterator type = headers.find("Content-Type");
          // A response without Content-Type reports an empty string.
          result["contentType"] = type == headers.end() ? std::string() : type->second;
          // The digest covers exactly size bytes, and only when data arrived.
          if (wantDigest && data) result["digest"] = digestOf(data.get(), size);
          report(callback, result);
        },
        true, 131072);
  }

  void countBytes(const std::string& url, const FB::JSObjectPtr& callback) {
    if (!callback) throw FB::script_error("countBytes needs a callback");
    boost::shared_ptr<ByteCounter> counter = boost::make_shared<ByteCounter>(callback);
    FB::BrowserStreamRequest request(url);
    request.cache = true;
    request.accepted = true;
    request.sink = counter;
    // The self-reference is set before the stream is requested, so the counter outlives this call
    // while the transfer runs.
    counter->keepUntilEnd(counter);
    // When no stream is created, finish(false) still calls back (size 0) and drops the
    // self-reference.
    if (!host()->createStream(request)) counter->finish(false);
  }

  int recordStream(const std::string& url, const FB::variant& bufferSize,
                   const FB::variant& seekable, const FB::variant& cache,
                   const FB::variant& sinkInRequest) {
    boost::shared_ptr<EventRecorder> recorder = boost::make_shared<EventRecorder>();
    FB::BrowserStreamRequest request(url);
    if (!bufferSize.is_empty()) request.bufferSize = bufferSize.convert_cast<uint32_t>();
    request.seekable = flag(seekable);
    request.cache = flag(cache);
    request.accepted = true;
    // The recorder is either passed in the request or attached after creation, never both.
    if (flag(sinkInRequest)) request.sink = recorder;
    FB::BrowserStreamPtr stream = host()->createStream(request);
    if (stream && !request.sink) stream->attachSink(recorder);
    // The recorder is stored even when creation fails, so its log stays readable; ids start at 1
    // and only increase.
    m_recorders[++m_lastId] = recorder;
    // A negative id means the stream was not created: a third call that fails returns -3.
    return stream ? m_lastId : -m_lastId;
  }

  std::string streamLog(int id) {
    std::map<int, boost::shared_ptr<EventRecorder> >::const_iterator it =
        m_recorders.find(id < 0 ? -id : id);
    if (it == m_recorders.end()) throw FB::script_error("no such recorded stream");
    return it->second->log();
  }

  bool closeStream(int id) {
    // closeStream uses the id as given, so a negative id finds nothing and returns false.
    std::map<int, boost::shared_ptr<EventRecorder> >::const_iterator it = m_recorders.find(id);
    return it != m_recorders.end() && it->second->close();
  }

  int openStreamCount() { return static_cast<int>(host()->streamCount()); }

  // The browser process's resident memory now and its peak, in KiB.
  FB::VariantMap processMemory() {
    FB::VariantMap memory;
    memory["rssKiB"] = statusKiB("VmRSS");
    memory["peakKiB"] = statusKiB("VmHWM");
    return memory;
  }
  // Starts a new peak from the current resident memory.
  bool resetMemoryPeak() {
    // Writing "5" to clear_refs resets the process's peak resident size (VmHWM) on Linux; the
    // result tells whether the write succeeded.
    return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
  }

 private:
  FB::BrowserHostPtr host() {
    FB::PluginCorePtr core = m_core.lock();
    FB::BrowserHostPtr host = core ? core->browserHost() : FB::BrowserHostPtr();
    // Members that need the host fail with a script error when the core is gone or has no host.
    if (!host) throw FB::script_error("the plug-in has no browser host");
    return host;
  }

  boost::weak_ptr<FB::PluginCore> m_core;
  std::map<int, boost::shared_ptr<EventRecorder> > m_recorders;
  int m_lastId = 0;
};

// A member of `streams`, kept alive by the registration itself.
template <class Method>
FB::CallMethodFunctor member(const boost::shared_ptr<FixtureStreams>& streams, Method method) {
  // make_method binds only a raw pointer, so the lambda's copy of streams is what keeps the
  // instance alive for as long as the method stays registered.
  FB::CallMethodFunctor call = FB::make_method(streams.get(), method);
  return [streams, call](const FB::VariantList& args) { return call(args); };
}

}  // namespace

void addStreamMembers(FB::JSAPIAuto& api, const boost::weak_ptr<FB::PluginCore>& core) {
  // Each call creates one instance shared by all eight members, so recorder ids are counted per
  // scriptable object.
  boost::shared_ptr<FixtureStreams> streams = boost::make_shared<FixtureStreams>(core);
  api.registerMethod("download", member(streams, &FixtureStreams::download));
  api.registerMethod("countBytes", member(streams, &FixtureStreams::countBytes));
  api.registerMethod("recordStream", member(streams, &FixtureStreams::recordStream));
  api.registerMethod("streamLog", member(streams, &FixtureStreams::streamLog));
  api.registerMethod("closeStream", member(streams, &FixtureStreams::closeStream));
  api.registerMethod("openStreamCount", member(streams, &FixtureStreams::openStreamCount));
  api.registerMethod("processMemory", member(streams, &FixtureStreams::processMemory));
  api.registerMethod("resetMemoryPeak", member(streams, &FixtureStreams::resetMemoryPeak));
}

}  // namespace fixture
