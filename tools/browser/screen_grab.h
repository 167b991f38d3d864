#ifndef TOOLS_BROWSER_SCREEN_GRAB_H_
#define TOOLS_BROWSER_SCREEN_GRAB_H_

#include <QString>

namespace zvk {
namespace browser {

// Saves what the X server shows on the whole screen (the root window, so
// plug-in windows and every other client's windows are in it) as a PNG
// file. Needs a QGuiApplication. False with a reason.
bool grabScreen(const QString& file, QString* error);

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_SCREEN_GRAB_H_
