#ifndef TESTS_PLUGINCORE_STREAM_TEST_SUPPORT_H_
#define TESTS_PLUGINCORE_STREAM_TEST_SUPPORT_H_

// A browser stream and a browser host that tests drive by hand: the test
// sends the stream's events itself and runs the host's main-thread queue.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/thread/mutex.hpp>

#include "PluginCore/BrowserStream.h"
#include "PluginCore/BrowserStreamManager.h"
#include "PluginCore/BrowserStreamRequest.h"
#include "PluginCore/StreamEvents.h"
#include "ScriptingCore/BrowserHost.h"

namespace stream_test {

class HandStream : public FB::BrowserStream {
 public:
  explicit HandStream(uint32_t length = 0, const std::string& headers = std::string())
      : FB::BrowserStream("http://h/f", false, false, 131072) {
    setLength(length);
    setHeaders(headers);
  }
  // Like a browser stream: ended early, its sinks hear a failed completion.
  bool close() override {
    ++closes;
    if (!completed()) complete(false);
    return true;
  }
  void open() {
    setOpen(true);
    FB::StreamOpenedEvent evt(this);
    dispatchEvent(&evt);
  }
  void deliver(const std::string& bytes, size_t offset, float progress = 0) {
    FB::StreamDataArrivedEvent evt(this, bytes.data(), bytes.size(), offset, progress);
    dispatchEvent(&evt);
  }
  void complete(bool success) {
    setCompleted(true);
    FB::StreamCompletedEvent evt(this, success);
    dispatchEvent(&evt);
  }
  int closes = 0;
};
typedef boost::shared_ptr<HandStream> HandStreamPtr;

// Hands out the prepared stream (or refuses with none) and queues the calls
// meant for the main thread until the test runs them.
class QueueHost : public FB::BrowserHost {
 public:
  QueueHost() : FB::BrowserHost(boost::make_shared<FB::BrowserStreamManager>()) {}
  size_t runMainThreadCalls() {
    size_t count = 0;
    for (;;) {
      std::pair<void (*)(void*), void*> call;
      {
        boost::mutex::scoped_lock lock(mutex_);
        if (calls_.empty()) return count;
        call = calls_.front();
        calls_.pop_front();
      }
      call.first(call.second);
      ++count;
    }
  }
  size_t queued() {
    boost::mutex::scoped_lock lock(mutex_);
    return calls_.size();
  }

  FB::BrowserStreamPtr next;
  std::vector<FB::BrowserStreamRequest> requests;

 protected:
  bool _scheduleAsyncCall(void (*func)(void*), void* data) override {
    boost::mutex::scoped_lock lock(mutex_);
    calls_.push_back(std::make_pair(func, data));
    return true;
  }
  FB::BrowserStreamPtr _createStream(const FB::BrowserStreamRequest& request) override {
    requests.push_back(request);
    FB::BrowserStreamPtr stream;
    stream.swap(next);
    return stream;
  }

 private:
  boost::mutex mutex_;
  std::deque<std::pair<void (*)(void*), void*> > calls_;
};
typedef boost::shared_ptr<QueueHost> QueueHostPtr;

// Every callback call, as the caller sees it.
struct Report {
  bool success;
  FB::ResponseHeaders headers;
  std::string data;
  bool hasData;
  size_t size;
  float progress;
  bool completed;
};

struct Recorder {
  FB::DownloadCallback callback() {
    return [this](bool success, const FB::ResponseHeaders& headers,
                  const boost::shared_array<uint8_t>& data, size_t size, float progress,
                  bool completed) {
      Report r{success, headers, std::string(), data.get() != nullptr, size, progress, completed};
      if (data && completed) r.data.assign(reinterpret_cast<const char*>(data.get()), size);
      reports.push_back(r);
    };
  }
  size_t finals() const {
    size_t n = 0;
    for (const Report& r : reports) n += r.completed ? 1 : 0;
    return n;
  }
  std::vector<Report> reports;
};

}  // namespace stream_test

#endif  // TESTS_PLUGINCORE_STREAM_TEST_SUPPORT_H_
