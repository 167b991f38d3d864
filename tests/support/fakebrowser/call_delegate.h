#ifndef TESTS_SUPPORT_FAKEBROWSER_CALL_DELEGATE_H_
#define TESTS_SUPPORT_FAKEBROWSER_CALL_DELEGATE_H_

// The page function that the plug-in's host defines for calls into the page
// later: window.__FB_CALL_<n>(delay, f, args[, fname]) sets a page timer that
// calls f(...args), or f[fname](...args), and returns the timer's id. The
// page recognises the host's definition by its exact text and installs a
// native function that behaves the same.

#include <string>

#include "support/fakebrowser/page_model.h"

namespace fakebrowser {

// True when script is the definition; the function is then on the window.
bool defineCallDelegate(PageModel& page, const std::string& script);

// The definition this page recognises for window.__FB_CALL_<number>, for
// tests of the page itself; tests of the plug-in check what its delegate
// does instead of its text.
std::string callDelegateScript(unsigned number);

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_CALL_DELEGATE_H_
