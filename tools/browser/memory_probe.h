#ifndef TOOLS_BROWSER_MEMORY_PROBE_H_
#define TOOLS_BROWSER_MEMORY_PROBE_H_

#include <QObject>

class QWebFrame;

namespace zvk {
namespace browser {

// Lets a page measure the browser it runs in (--memory-probe): the main
// frame's script sees it as window.zvkBrowser. A page cannot read the
// process's memory otherwise, and a measurement taken from outside could not
// tell when the page is at the moment it wants measured.
class MemoryProbe : public QObject {
  Q_OBJECT

 public:
  explicit MemoryProbe(QWebFrame* frame);

  // VmRSS of this process in KiB, -1 when it cannot be read.
  Q_INVOKABLE double residentKilobytes() const;
  // Drops the engine's memory caches and collects script garbage now, so
  // what stays is what is still referenced.
  Q_INVOKABLE void collectGarbage() const;
  // How many objects a loaded test plug-in library (by its file name) says
  // it has alive, through its exported zvkTestLiveObjects(); -1 when no such
  // library is loaded or it keeps no count.
  Q_INVOKABLE int liveObjects(const QString& library) const;

 private slots:
  void expose();

 private:
  QWebFrame* frame_;
};

// VmRSS from a /proc/<pid>/status text, -1 when it holds none.
double residentKilobytesIn(const QString& statusText);
// MemoryProbe::liveObjects for a library file name.
int liveObjectsOf(const char* library);

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_MEMORY_PROBE_H_
