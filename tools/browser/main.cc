// zvk-browser: a page runner on QtWebKit for the plug-in's real-browser
// tests and demo. See options.cc (or --help) for the verdict protocol, the
// plug-in folders and the vendor-domain mapping.

#include <memory>
#include <QApplication>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include "tools/browser/mapping_network_manager.h"
#include "tools/browser/memory_probe.h"
#include "tools/browser/options.h"
#include "tools/browser/output.h"
#include "tools/browser/screen_grab.h"
#include "tools/browser/test_page.h"
#include "tools/browser/verdict.h"
#include "tools/httpserver/http_server.h"
#include "tools/httpserver/rules.h"

using namespace zvk::browser;

namespace {

void configureEngine(const Options& options) {
  QWebSettings* settings = QWebSettings::globalSettings();
  settings->setAttribute(QWebSettings::PluginsEnabled, true);
  settings->setAttribute(QWebSettings::JavascriptEnabled, true);
  if (!options.pluginFolders.isEmpty()) QWebSettings::setPluginSearchPaths(options.pluginFolders);
}

void logServerLine(const std::string& line) {
  printLine(Channel::kOut, "server: " + QString::fromStdString(line));
}

// --serve: the folder's server runs on its own threads inside this process,
// on a free port, so parallel runs never compete for a port.
bool startServer(Options* options, std::unique_ptr<zvk::httpserver::HttpServer>* server) {
  server->reset(new zvk::httpserver::HttpServer(options->serveRoot.toStdString()));
  std::vector<std::string> rules;
  for (const QString& rule : options->faults) rules.push_back(rule.toStdString());
  if (options->logRequests) (*server)->setLog(&logServerLine);
  std::string error;
  if (!zvk::httpserver::addFaultRules(rules, server->get(), &error) ||
      !(*server)->start(0, &error)) {
    printLine(Channel::kErr, "server: " + QString::fromStdString(error));
    return false;
  }
  options->mapTo = QUrl(QStringLiteral("http://127.0.0.1:%1").arg((*server)->port()));
  printLine(Channel::kOut, "serving " + options->serveRoot + " at " + options->mapTo.toString());
  return true;
}

// --screenshot: the view is painted out first, so the picture shows the page
// as the verdict left it. A picture that cannot be taken fails the run.
int exitWithScreenshot(QWebView* view, const QString& file, int exitCode) {
  view->repaint();
  QString error;
  if (!zvk::browser::grabScreen(file, &error)) {
    printLine(Channel::kErr, "screenshot: " + error);
    return kExitUsage;
  }
  printLine(Channel::kOut, "screenshot: " + file);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Options options;
  QString message;
  if (!parseOptions(app.arguments(), &options, &message)) {
    printLine(Channel::kErr, message);
    return kExitUsage;
  }
  setTimestamps(options.timestamps);
  configureEngine(options);
  std::unique_ptr<zvk::httpserver::HttpServer> server;
  if (!options.serveRoot.isEmpty() && !startServer(&options, &server)) return kExitUsage;

  // The view and page go before the application object; the page's plug-ins
  // are destroyed with it, while the engine can still run their teardown.
  std::unique_ptr<QWebView> view(new QWebView);
  TestPage* page = new TestPage(options.timeoutSeconds, options.failOnScriptError, view.get());
  const DomainMapper mapper(options.domains, options.mapTo);
  page->setNetworkAccessManager(new MappingNetworkManager(mapper, options.logRequests, page));
  view->setPage(page);
  if (options.memoryProbe) new MemoryProbe(page->mainFrame());
  QObject::connect(
      page, &TestPage::finished, &app,
      [&](int exitCode) {
        if (!options.screenshot.isEmpty())
          exitCode = exitWithScreenshot(view.get(), options.screenshot, exitCode);
        app.exit(exitCode);
      },
      Qt::QueuedConnection);

  // A windowless plug-in gets NPP_SetWindow only once its view is shown.
  view->resize(options.viewSize);
  view->show();
  printLine(Channel::kOut, "loading: " + options.url.toString());
  view->load(options.url);
  const int exitCode = app.exec();
  view.reset();
  return exitCode;
}
