#ifndef TOOLS_BROWSER_VERDICT_H_
#define TOOLS_BROWSER_VERDICT_H_

#include <QString>

namespace zvk {
namespace browser {

// Exit codes of the browser tool.
enum ExitCode {
  kExitPass = 0,
  kExitFail = 1,     // the page said FAIL, or an uncaught script error
  kExitTimeout = 2,  // no verdict in time
  kExitUsage = 3,    // bad command line or set-up failure
};

// A page gives its verdict through its title: exactly "PASS", or a title
// starting with "FAIL" (conventionally "FAIL: what went wrong"). Any other
// title is no verdict yet.
struct Verdict {
  enum Kind { kNone, kPass, kFail };
  Kind kind = kNone;
  QString message;
};

Verdict verdictFromTitle(const QString& title);

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_VERDICT_H_
