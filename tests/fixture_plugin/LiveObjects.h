#ifndef TESTS_FIXTURE_PLUGIN_LIVEOBJECTS_H_
#define TESTS_FIXTURE_PLUGIN_LIVEOBJECTS_H_

// How many of the fixture's plug-in and scriptable objects are alive in this
// process. The library exports the count as zvkTestLiveObjects(), so that a
// test browser can see every instance of a page that was left fully gone
// (its objects destroyed, their worker threads joined) before it exits.

#include <atomic>

namespace fixture {

// A member of each counted object: alive exactly as long as the object.
class LiveMark {
 public:
  LiveMark() { ++count(); }
  LiveMark(const LiveMark&) : LiveMark() {}
  LiveMark& operator=(const LiveMark&) = default;
  ~LiveMark() { --count(); }

  static std::atomic<int>& count() {
    static std::atomic<int> live{0};
    return live;
  }
};

}  // namespace fixture

#endif  // TESTS_FIXTURE_PLUGIN_LIVEOBJECTS_H_
