#include "tools/browser/memory_probe.h"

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
  if (!status.open(QIODevice::ReadOnly)) return -1;
  return residentKilobytesIn(QString::fromLatin1(status.readAll()));
}

void MemoryProbe::collectGarbage() const { QWebSettings::clearMemoryCaches(); }

double residentKilobytesIn(const QString& statusText) {
  static const QRegularExpression line(QStringLiteral("^VmRSS:\\s*(\\d+)\\s*kB$"),
                                       QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(statusText);
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

}  // namespace browser
}  // namespace zvk
