/*
 * Saves a picture of the whole primary screen as a PNG, failing with a reason when there is no
 * screen, nothing is read or the file cannot be written.
 */
#include "tools/browser/screen_grab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace zvk {
namespace browser {

bool grabScreen(const QString& file, QString* error) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    *error = "no screen to take a picture of";
    return false;
  }
  // Window id 0 asks for the root window, so every client's windows are in the picture.
  const QPixmap picture = screen->grabWindow(0);
  if (picture.isNull()) {
    *error = "the screen could not be read";
    return false;
  }
  if (!picture.save(file, "PNG")) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace browser
}  // namespace zvk
