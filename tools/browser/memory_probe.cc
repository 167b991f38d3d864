/*
 * Gives page script three readings: this process's resident memory, a way to clear the engine's
 * caches, and a live-object count from an already loaded test library. The probe is parented to
 * the frame, so it dies with it. It re-adds itself to the window object each time that object is
 * cleared.
 */
#include "tools/browser/memory_probe.h"

#include <dlfcn.h>

#include <QFile>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebSettings>

namespace zvk {
namespace browser {

MemoryProbe::MemoryProbe(QWebFrame* frame) : QObject(frame), frame_(frame) {
  // Every new document starts with a fresh window object.
  connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &MemoryProbe::expose);
}

void MemoryProbe::expose() {
  frame_->addToJavaScriptWindowObject(QStringLiteral("zvkBrowser"), this);
}

double MemoryProbe::residentKilobytes() const {
  QFile status(QStringLiteral("/proc/self/status"));
  // Reading /proc fails outside Linux or under restrictions, and -1 is what script then sees.
  if (!status.open(QIODevice::ReadOnly)) return -1;
  return residentKilobytesIn(QString::fromLatin1(status.readAll()));
}

void MemoryProbe::collectGarbage() const { QWebSettings::clearMemoryCaches(); }

int MemoryProbe::liveObjects(const QString& library) const {
  return liveObjectsOf(library.toLocal8Bit().constData());
}

double residentKilobytesIn(const QString& statusText) {
  // The multiline option lets ^ and $ anchor on each line of the status text, so "VmRSS:  1234 kB"
  // gives 1234.
  static const QRegularExpression line(QStringLiteral("^VmRSS:\\s*(\\d+)\\s*kB$"),
                                       QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(statusText);
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

int liveObjectsOf(const char* library) {
  // Only a library already loaded: it is looked up, never loaded here.
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return -1;
  typedef int (*Count)();
  // A library loaded without the counting export gives -1, just as an unloaded one does.
  const Count count = reinterpret_cast<Count>(dlsym(handle, "zvkTestLiveObjects"));
  const int live = count ? count() : -1;
  // The open with RTLD_NOLOAD took a reference, and this close gives it back, so the library stays
  // loaded exactly as before.
  dlclose(handle);
  return live;
}

}  // namespace browser
}  // namespace zvk
