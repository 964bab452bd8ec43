#pragma once
// The computer keyboard as the live session's instrument in a program's windows. One event
// filter over the whole application hands every key event to the session as a TKeyStroke: keys
// going down in a window that plays (the program decides which), keys coming up in any window of
// the program, so that a key released after another window came to the front still ends its
// note. Keys the key map plays go to it before the windows' shortcuts (F1 plays rather than
// opening the help while the keyboard is on) and never reach the focused control. Releases the
// session holds back (a repeat of a held key may follow) go out a few milliseconds later, and
// every held key comes up when the program's active window changes.

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QTimer;
class QWidget;

namespace cadenzo {

class TLiveSession;
struct TKeyStroke;

class TComputerKeyboard final : public QObject {
    Q_OBJECT
public:
    // How long releases are held back for the press that would make them a repeat. X11 sends
    // both together; this only covers the moment before the press is read.
    static constexpr int ReleaseHoldMs = 5;

    // playsIn: whether a key pressed while this window is active, on its way to the receiver,
    // plays; capturesLetters: whether
    // the window in front plays letters rather than searching with them (the voice chooser).
    using TPlaysIn = std::function<bool(QWidget* active, QObject* receiver, const QKeyEvent& key)>;
    TComputerKeyboard(TLiveSession& live, TPlaysIn playsIn,
                      std::function<bool(QWidget* active)> capturesLetters,
                      QObject* parent = nullptr);
    ~TComputerKeyboard() override;

    // The stroke a key event is, as the session takes it.
    static TKeyStroke StrokeOf(const QKeyEvent& event, bool letterCapture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A change of the active window lets every held key go.
    void followActiveWindow();

    TLiveSession& live_;
    TPlaysIn playsIn_;
    std::function<bool(QWidget*)> capturesLetters_;
    QPointer<QWidget> active_;
    QTimer* flush_;
};

}  // namespace cadenzo
