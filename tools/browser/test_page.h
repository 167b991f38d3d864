#ifndef TOOLS_BROWSER_TEST_PAGE_H_
#define TOOLS_BROWSER_TEST_PAGE_H_

#include <QTimer>
#include <QWebPage>

namespace zvk {
namespace browser {

// A page run without a user: its dialogs are printed instead of shown (a
// modal dialog would stall the run), its console goes to standard output,
// script errors to standard error, and its verdict (see verdict.h) or the
// timeout ends the run through finished(exitCode).
class TestPage : public QWebPage {
  Q_OBJECT

 public:
  TestPage(int timeoutSeconds, bool failOnScriptError, QObject* parent = nullptr);

 signals:
  void finished(int exitCode);

 protected:
  void javaScriptAlert(QWebFrame* frame, const QString& message) override;
  bool javaScriptConfirm(QWebFrame* frame, const QString& message) override;
  bool javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& defaultValue,
                        QString* result) override;
  // Replaced by the richer consoleMessageReceived signal.
  void javaScriptConsoleMessage(const QString&, int, const QString&) override {}

 private slots:
  void onTitleChanged(const QString& title);
  void onConsoleMessage(QWebPage::MessageSource source, QWebPage::MessageLevel level,
                        const QString& message, int lineNumber, const QString& sourceId);
  void onLoadFinished(bool ok);
  void onTimeout();

 private:
  void finish(int exitCode, const QString& line);

  QTimer timeout_;
  bool failOnScriptError_;
  bool done_ = false;
};

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_TEST_PAGE_H_
