/*
 * Puts one event filter over the whole application that turns key events into TKeyStroke values
 * for the live session. The program's playsIn callback decides, per window and receiver, whether a
 * press plays, while releases always reach the session. A single-shot timer flushes the releases
 * the session holds back. A change of active window, checked on every focus change and every key
 * event, releases every held key.
 */
#include "apps/seqwidgets/ComputerKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "apps/widgets/KeyCodes.h"
#include "live/LiveSession.h"

namespace cadenzo {

TComputerKeyboard::TComputerKeyboard(TLiveSession& live, TPlaysIn playsIn,
                                     std::function<bool(QWidget* active)> capturesLetters,
                                     QObject* parent)
    : QObject(parent),
      live_(live),
      playsIn_(std::move(playsIn)),
      capturesLetters_(std::move(capturesLetters)),
      active_(QApplication::activeWindow()),
      flush_(new QTimer(this)) {
    // The timer is restarted on each key while releases are pending, so the flush comes
    // ReleaseHoldMs after the last key event.
    flush_->setSingleShot(true);
    connect(flush_, &QTimer::timeout, this, [this] { live_.FlushReleases(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { followActiveWindow(); });
    qApp->installEventFilter(this);
}

TComputerKeyboard::~TComputerKeyboard() {
    qApp->removeEventFilter(this);
}

TKeyStroke TComputerKeyboard::StrokeOf(const QKeyEvent& event, bool letterCapture) {
    TKeyStroke stroke;
    stroke.Key = VirtualKeyOf(event);
    // ShortcutOverride counts as a key going down; only KeyRelease sets Down to false.
    stroke.Down = event.type() != QEvent::KeyRelease;
    stroke.Timestamp = event.timestamp();
    stroke.AutoRepeat = event.isAutoRepeat();
    stroke.CtrlOrAlt = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    stroke.TypingFocus = TypingFocus();
    stroke.LetterCapture = letterCapture;
    return stroke;
}

void TComputerKeyboard::followActiveWindow() {
    QWidget* active = QApplication::activeWindow();
    // A focus change inside the same window leaves held keys down, while the application losing
    // focus makes active null and releases them.
    if (active == active_) return;
    active_ = active;
    live_.ReleaseHeldKeys();
}

bool TComputerKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Each key event reaches the window first and then its widget: the widget's is taken.
    if (!watched->isWidgetType()) return false;
    followActiveWindow();
    QWidget* active = QApplication::activeWindow();
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plays = active && playsIn_(active, watched, *key);
    const TKeyStroke stroke = StrokeOf(*key, plays && capturesLetters_ && capturesLetters_(active));
    if (type == QEvent::ShortcutOverride) {
        // Accepted, the key comes as a key press rather than a shortcut.
        if (!plays || !live_.Plays(stroke)) return false;
        // An accepted override makes Qt send the key as a press instead of firing a shortcut.
        event->accept();
        return true;
    }
    // A key comes up wherever it went; it goes down only where the keyboard plays.
    if (type == QEvent::KeyPress && !plays) return false;
    const bool handled = live_.Key(stroke);
    if (live_.ReleasesPending())
        flush_->start(ReleaseHoldMs);
    else
        flush_->stop();
    // True stops the event, so a stroke the session handles never reaches the focused control.
    return handled;
}

}  // namespace cadenzo
