#ifndef TOOLS_BROWSER_OPTIONS_H_
#define TOOLS_BROWSER_OPTIONS_H_

#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace zvk {
namespace browser {

struct Options {
  QUrl url;
  QStringList pluginFolders;  // empty: the engine's default folders
  QStringList domains;
  QUrl mapTo;          // the server the vendor domains go to
  QString serveRoot;   // or: serve this folder from a server inside the tool
  QStringList faults;  // "PATH=FAULTS" rules for that server
  int timeoutSeconds = 60;
  QSize viewSize{800, 600};
  bool logRequests = false;
  bool timestamps = false;
  bool failOnScriptError = true;
  bool memoryProbe = false;  // window.zvkBrowser, see memory_probe.h
  QString screenshot;        // a picture of the screen at the verdict goes here
};

// Parses the tool's command line (arguments[0] is the program). On failure
// returns false with the reason, or with the help text when asked for it.
bool parseOptions(const QStringList& arguments, Options* options, QString* message);

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_OPTIONS_H_
