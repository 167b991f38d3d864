#ifndef TESTS_SUPPORT_FAKEBROWSER_BROWSER_ACCESS_H_
#define TESTS_SUPPORT_FAKEBROWSER_BROWSER_ACCESS_H_

// How the browser table's functions reach the browser alive now.

namespace fakebrowser {

class FakeBrowser;

// NULL when no browser exists or the call comes from another thread, which
// is noted as a problem and refused, as browsers refuse it.
FakeBrowser* browserFor(const char* entry);
// The allocator only notes calls from other threads and serves them, as
// real browsers' allocators do.
FakeBrowser* browserForMemory(const char* entry);

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_BROWSER_ACCESS_H_
