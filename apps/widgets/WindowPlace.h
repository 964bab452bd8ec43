#pragma once
// Where a program's main window opens: on a screen it has been on, where and as large as the
// user left it there; on a screen it has not, over most of the screen. Kept per screen size in
// the program's settings, so that a laptop's window and the one on a large monitor are each
// remembered.

class QRect;
class QSettings;
class QString;
class QWidget;

namespace cadenzo {

class TWindowPlace {
public:
    // The place of the window on the screen it is about to open on: restored when the settings
    // hold one for that screen (true), else the first place on the screen (false).
    static bool Restore(QWidget& window, QSettings& settings, const QString& program);
    // Keeps the window's place (and whether it is maximized) for its screen.
    static void Save(const QWidget& window, QSettings& settings, const QString& program);
    // Five sixths of each side of a screen's free area, centred on it.
    static QRect FirstPlace(const QRect& available);
};

}  // namespace cadenzo
