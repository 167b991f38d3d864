/*
 * Reads the trimmed title: exactly "PASS" passes, a "FAIL" prefix fails, and titles like "PASSED"
 * give no verdict.
 */
#include "tools/browser/verdict.h"

namespace zvk {
namespace browser {

Verdict verdictFromTitle(const QString& title) {
  Verdict verdict;
  const QString text = title.trimmed();
  if (text == QLatin1String("PASS")) {
    verdict.kind = Verdict::kPass;
  } else if (text.startsWith(QLatin1String("FAIL"))) {
    verdict.kind = Verdict::kFail;
    verdict.message = text;
  }
  return verdict;
}

}  // namespace browser
}  // namespace zvk
