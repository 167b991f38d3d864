/*
 * Turns the command line into an Options value and returns false with a message for help, parse
 * errors and invalid combinations. The fields are filled before the range and combination checks,
 * so a failed call can leave Options partly written. The caller prints the message and exits with
 * the usage code.
 */
#include "tools/browser/options.h"

#include <QCommandLineParser>
#include <QDir>

namespace zvk {
namespace browser {

namespace {

const char kDescription[] =
    "Loads URL in a QtWebKit view with plug-ins enabled and exits with the page's verdict.\n"
    "\n"
    "Verdict: the page sets its title to \"PASS\" (exit 0) or to a title starting with\n"
    "\"FAIL\", e.g. \"FAIL: what went wrong\" (exit 1). An uncaught script error fails the\n"
    "run (exit 1) unless --allow-script-errors; no verdict within the timeout exits 2;\n"
    "a bad command line exits 3. Console messages go to standard output, script errors\n"
    "and engine messages to standard error.\n"
    "\n"
    "Plug-ins: QtWebKit scans ~/.mozilla/plugins, ~/.netscape/plugins, some twenty\n"
    "system folders (/usr/lib/mozilla/plugins, /usr/lib/browser-plugins,\n"
    "/opt/mozilla/plugins, ...), $MOZILLA_HOME/plugins and each folder of\n"
    "$MOZ_PLUGIN_PATH and $QTWEBKIT_PLUGIN_PATH (colon-separated) for *.so files.\n"
    "--plugins replaces that whole list, so only the given folders count.\n"
    "\n"
    "Vendor domains: requests for the domains (and their subdomains) go to the local\n"
    "server, while the page and plug-in streams keep seeing the vendor URL.";

// Parses "WxH" strictly. "800x600" gives 800 by 600. "800x", "0x600" and "800x600x1" are rejected,
// and so is an empty part, because toInt fails on it.
bool parseSize(const QString& text, QSize* size) {
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() != 2) return false;
  bool okWidth = false, okHeight = false;
  const int width = parts[0].toInt(&okWidth), height = parts[1].toInt(&okHeight);
  if (!okWidth || !okHeight || width <= 0 || height <= 0) return false;
  *size = QSize(width, height);
  return true;
}

}  // namespace

bool parseOptions(const QStringList& arguments, Options* options, QString* message) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kDescription));
  const QCommandLineOption help({"h", "help"}, "Show this help.");
  const QCommandLineOption plugins("plugins", "Plug-in folder (repeatable).", "dir");
  const QCommandLineOption domains("domains", "Comma-separated vendor domains.", "list",
                                   "fennolark.com,fennolark.net,fennolark.io");
  const QCommandLineOption mapTo("map-to",
                                 "Server for the vendor domains, e.g. "
                                 "http://127.0.0.1:8080.",
                                 "url");
  const QCommandLineOption serve("serve",
                                 "Serve this folder from a server inside the tool, "
                                 "on a free port, and map the vendor domains to it.",
                                 "dir");
  const QCommandLineOption fault("fault",
                                 "With --serve: fault for one path, "
                                 "PATH=FAULTS (see zvk-httpserver --help).",
                                 "rule");
  const QCommandLineOption timeout("timeout", "Seconds to wait for the verdict.", "seconds", "60");
  const QCommandLineOption size("size", "View size.", "WxH", "800x600");
  const QCommandLineOption logRequests("log-requests", "Print every request.");
  const QCommandLineOption timestamps("timestamps", "Start lines with the monotonic clock (ms).");
  const QCommandLineOption allowErrors("allow-script-errors",
                                       "Do not fail on uncaught script errors.");
  const QCommandLineOption memoryProbe(
      "memory-probe",
      "Give the page window.zvkBrowser with residentKilobytes() (this "
      "process's VmRSS), collectGarbage() and liveObjects(library) (a "
      "test plug-in library's count of its live objects).");
  const QCommandLineOption screenshot(
      "screenshot",
      "At the verdict, save the whole screen as a PNG file (what the X server "
      "shows, plug-in windows included) before exiting.",
      "file");
  parser.addOptions({help, plugins, domains, mapTo, serve, fault, timeout, size, logRequests,
                     timestamps, allowErrors, memoryProbe, screenshot});
  parser.addPositionalArgument("url", "Page to load.");

  // Unknown options and options missing their value end here with the parser's own error text.
  if (!parser.parse(arguments)) {
    *message = parser.errorText();
    return false;
  }
  // Help is returned as a failure carrying the help text, so the run stops before any page loads.
  if (parser.isSet(help)) {
    *message = parser.helpText();
    return false;
  }
  if (parser.positionalArguments().size() != 1) {
    *message = "exactly one URL expected\n\n" + parser.helpText();
    return false;
  }
  // A relative file path resolves against the current folder. "page.html" becomes a file URL under
  // it, and a bare host becomes an http URL.
  options->url = QUrl::fromUserInput(parser.positionalArguments()[0], QDir::currentPath());
  options->pluginFolders = parser.values(plugins);
  // Empty parts are skipped, so "a.com,,b.com" gives two domains and an empty --domains gives
  // none.
  options->domains = parser.value(domains).split(QLatin1Char(','), Qt::SkipEmptyParts);
  // Unset, this gives an empty URL, and DomainMapper then matches nothing, so requests go to the
  // real hosts unless --serve replaces it with the local server.
  options->mapTo = QUrl(parser.value(mapTo));
  options->serveRoot = parser.value(serve);
  options->faults = parser.values(fault);
  options->logRequests = parser.isSet(logRequests);
  options->timestamps = parser.isSet(timestamps);
  options->failOnScriptError = !parser.isSet(allowErrors);
  options->memoryProbe = parser.isSet(memoryProbe);
  options->screenshot = parser.value(screenshot);

  bool ok = false;
  // "abc", "0" and "-5" are all refused. Only a positive whole number of seconds passes.
  options->timeoutSeconds = parser.value(timeout).toInt(&ok);
  if (!ok || options->timeoutSeconds <= 0) {
    *message = "bad --timeout: " + parser.value(timeout);
    return false;
  }
  if (!parseSize(parser.value(size), &options->viewSize)) {
    *message = "bad --size: " + parser.value(size);
    return false;
  }
  // --serve computes its own target once the server has a port, so a given --map-to would be
  // overwritten.
  if (parser.isSet(mapTo) && parser.isSet(serve)) {
    *message = "--map-to and --serve exclude each other";
    return false;
  }
  // Validity is only checked when the option was given, because the default empty URL is
  // intentionally allowed.
  if (parser.isSet(mapTo) && !options->mapTo.isValid()) {
    *message = "bad --map-to: " + parser.value(mapTo);
    return false;
  }
  // Fault rules apply only to the in-process server, so without --serve they would have nothing to
  // act on.
  if (!options->faults.isEmpty() && !parser.isSet(serve)) {
    *message = "--fault needs --serve";
    return false;
  }
  return true;
}

}  // namespace browser
}  // namespace zvk
