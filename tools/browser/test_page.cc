/*
 * Runs a test page without a user and turns what it does into output lines and one exit code.
 * Title changes are checked for a verdict, console messages and script errors are printed, and a
 * single-shot timer ends the run when no verdict comes. Every ending goes through finish, which
 * lets only the first result through and emits finished.
 */
#include "tools/browser/test_page.h"

#include <QWebFrame>

#include "tools/browser/output.h"
#include "tools/browser/verdict.h"

namespace zvk {
namespace browser {

namespace {
QString location(const QString& sourceId, int lineNumber) {
  // Messages without a source get no "file:line: " prefix.
  if (sourceId.isEmpty()) return QString();
  return sourceId + QLatin1Char(':') + QString::number(lineNumber) + QLatin1String(": ");
}
}  // namespace

TestPage::TestPage(int timeoutSeconds, bool failOnScriptError, QObject* parent)
    : QWebPage(parent), failOnScriptError_(failOnScriptError) {
  connect(mainFrame(), &QWebFrame::titleChanged, this, &TestPage::onTitleChanged);
  connect(this, &QWebPage::consoleMessageReceived, this, &TestPage::onConsoleMessage);
  connect(this, &QWebPage::loadFinished, this, &TestPage::onLoadFinished);
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, &TestPage::onTimeout);
  // The timer starts as the page is constructed, so the timeout also covers loading.
  timeout_.start(timeoutSeconds * 1000);
}

void TestPage::javaScriptAlert(QWebFrame*, const QString& message) {
  printLine(Channel::kOut, "alert: " + message);
}

bool TestPage::javaScriptConfirm(QWebFrame*, const QString& message) {
  printLine(Channel::kOut, "confirm (answered yes): " + message);
  // Confirm is always answered yes and prompt always cancelled, so a page sees fixed answers.
  return true;
}

bool TestPage::javaScriptPrompt(QWebFrame*, const QString& message, const QString&, QString*) {
  printLine(Channel::kOut, "prompt (cancelled): " + message);
  return false;
}

void TestPage::onTitleChanged(const QString& title) {
  const Verdict verdict = verdictFromTitle(title);
  if (verdict.kind == Verdict::kPass) finish(kExitPass, "verdict: PASS");
  if (verdict.kind == Verdict::kFail) finish(kExitFail, "verdict: " + verdict.message);
}

void TestPage::onConsoleMessage(QWebPage::MessageSource source, QWebPage::MessageLevel level,
                                const QString& message, int lineNumber, const QString& sourceId) {
  const QString where = location(sourceId, lineNumber);
  if (source == QWebPage::ConsoleAPIMessageSource) {
    const bool error = level == QWebPage::ErrorMessageLevel;
    // Only console.error goes to standard error; every other console level goes to standard
    // output.
    printLine(error ? Channel::kErr : Channel::kOut,
              (error ? "console.error: " : "console: ") + message);
    return;
  }
  if (source == QWebPage::JSMessageSource && level == QWebPage::ErrorMessageLevel) {
    printLine(Channel::kErr, "script error: " + where + message);
    // With failOnScriptError off the error is still printed but the run goes on.
    if (failOnScriptError_) finish(kExitFail, "verdict: FAIL: uncaught script error: " + message);
    return;
  }
  printLine(Channel::kErr, "engine: " + where + message);
}

void TestPage::onLoadFinished(bool ok) {
  // A failed load alone ends nothing; the run still waits for a verdict or the timeout.
  if (!ok) printLine(Channel::kErr, "load failed: " + mainFrame()->requestedUrl().toString());
}

void TestPage::onTimeout() {
  finish(kExitTimeout, "verdict: TIMEOUT (title \"" + mainFrame()->title() + "\")");
}

void TestPage::finish(int exitCode, const QString& line) {
  // Later verdicts, script errors or the timeout after the first ending are ignored.
  if (done_) return;
  done_ = true;
  timeout_.stop();
  // Only a pass is printed to standard output; failures and timeouts go to standard error.
  printLine(exitCode == kExitPass ? Channel::kOut : Channel::kErr, line);
  emit finished(exitCode);
}

}  // namespace browser
}  // namespace zvk
