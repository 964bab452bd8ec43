/*
 * Saves and restores a window's geometry in QSettings under a key made from the size of its
 * screen, falling back to FirstPlace when nothing usable is stored.
 */
#include "apps/widgets/WindowPlace.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace cadenzo {

namespace {

QScreen* screenOf(const QWidget& window) {
    QScreen* screen = window.screen();
    // May still be null when there is no primary screen; callers check.
    return screen ? screen : QGuiApplication::primaryScreen();
}

// "<program> Window/<width>x<height>": one entry for each size of screen.
QString keyOf(const QWidget& window, const QString& program) {
    const QScreen* screen = screenOf(window);
    // Without a screen, QSize() is -1 by -1, so the key ends in "-1x-1".
    const QSize size = screen ? screen->size() : QSize();
    return QString("%1 Window/%2x%3").arg(program).arg(size.width()).arg(size.height());
}

}  // namespace

QRect TWindowPlace::FirstPlace(const QRect& available) {
    // A 1920 by 1080 free area gives 1600 by 900, centred.
    const QSize size(available.width() * 5 / 6, available.height() * 5 / 6);
    QRect place(QPoint(), size);
    place.moveCenter(available.center());
    return place;
}

bool TWindowPlace::Restore(QWidget& window, QSettings& settings, const QString& program) {
    const QByteArray kept = settings.value(keyOf(window, program)).toByteArray();
    // An empty entry or a failed restore falls through to the first place.
    if (!kept.isEmpty() && window.restoreGeometry(kept)) return true;
    if (const QScreen* screen = screenOf(window))
        window.setGeometry(FirstPlace(screen->availableGeometry()));
    return false;
}

void TWindowPlace::Save(const QWidget& window, QSettings& settings, const QString& program) {
    settings.setValue(keyOf(window, program), window.saveGeometry());
}

}  // namespace cadenzo
