// zvk-screencheck: takes a picture of the screen, or tells whether a plug-in
// element in such a picture lets the page show through (see screen_check.h).

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include "tools/browser/output.h"
#include "tools/browser/screen_check.h"
#include "tools/browser/screen_grab.h"

using namespace zvk::browser;

namespace {

const char kUsage[] =
    "usage: zvk-screencheck grab FILE.png\n"
    "         saves the whole screen of $DISPLAY\n"
    "       zvk-screencheck check FILE.png '#RRGGBB'\n"
    "         exit 0 when the middle half of the area in the page's colour is all\n"
    "         that colour (the element over it shows the page), 1 when not";

// Exit 3 is shared by a bad command line and by any failure to grab, read or parse.
enum { kExitClear = 0, kExitNotClear = 1, kExitFailed = 3 };

int grab(int argc, char** argv) {
  // grabScreen needs a QGuiApplication, so one is made for the grab command only.
  QGuiApplication app(argc, argv);
  QString error;
  if (!grabScreen(QString::fromLocal8Bit(argv[2]), &error)) {
    printLine(Channel::kErr, "zvk-screencheck: " + error);
    return kExitFailed;
  }
  return kExitClear;
}

int check(const QString& file, const QString& colourName) {
  const QColor colour(colourName);
  const QImage screen(file);
  // When both the colour and the picture are bad, the colour is the one reported.
  if (!colour.isValid() || screen.isNull()) {
    printLine(Channel::kErr,
              "zvk-screencheck: " + (colour.isValid() ? "cannot read the picture " + file
                                                      : "bad colour " + colourName));
    return kExitFailed;
  }
  const ScreenCheck result = checkScreen(screen, colour.rgb());
  printLine(Channel::kOut, describeCheck(result, colour.rgb()));
  // Exit 0 also requires pageSeen, so a page area under 200x150 counts as not clear even when its
  // middle has no other colour.
  return result.elementClear() ? kExitClear : kExitNotClear;
}

}  // namespace

int main(int argc, char** argv) {
  const QString command = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
  // Each command needs its exact number of arguments; anything else prints the usage and exits 3.
  if (command == "grab" && argc == 3) return grab(argc, argv);
  if (command == "check" && argc == 4)
    return check(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
  printLine(Channel::kErr, kUsage);
  return kExitFailed;
}
