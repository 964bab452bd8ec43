#pragma once
// The position box used wherever a time of the song is typed or stepped: the main window's
// position, the times of the event dialogs, note starts and ends, loop points. It shows the
// time in the user's position format (measure.beat.tick or plain ticks) with one part, the
// active field, highlighted; the arrows of TTimeButton at its right edge step that part, and
// digits typed while the control has the focus replace it. A position typed with separators
// (1.2.1) is the whole position, whichever field was active. The button pair holds the keyboard
// focus of the whole control. timeChanged is announced once per interaction: when the key or
// mouse button that made the change is let go.

#include <QWidget>
#include <cstdint>
#include <utility>

class QToolButton;

namespace cadenzo {

class TMidiSeq;
class TMidiTimeEdit;
struct TMusicalPosition;

// The auto-repeating up and down arrows of a TMidiTimeEdit. They take the keys for the whole
// control: Up and Down step, Space clicks the arrow that last had the focus (Up at first),
// Left and Right choose the field ("." and ":" go on to the next one, so that 1.2.1 is typed
// as it reads), digits and Backspace type.
class TTimeButton : public QWidget {
    Q_OBJECT
public:
    explicit TTimeButton(TMidiTimeEdit* edit);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }
    // The arrow Space clicks.
    bool UpFocused() const { return upFocused_; }
    QSize sizeHint() const override { return {20, 22}; }
    // The control is going away: focus changes while its children die must not reach it.
    void Detach() { edit_ = nullptr; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TArrowButton;
    void arrowPressed(bool up);
    void arrowReleased();

    TMidiTimeEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    bool upFocused_ = true;
};

class TMidiTimeEdit : public QWidget {
    Q_OBJECT
public:
    // Fields of the position: measure, beat and tick of measure.beat.tick, or the whole tick
    // count of the plain display.
    enum TField : int { fMeasure = 0, fBeat = 1, fTick = 2, fTicks = 3 };

    explicit TMidiTimeEdit(QWidget* parent = nullptr);
    ~TMidiTimeEdit() override;

    // The song whose time signatures and display settings the control follows; null shows
    // plain tick numbers. The sequence must outlive the control or be replaced first.
    void SetSequence(const TMidiSeq* seq);
    // time in ticks, 0 or more.
    void SetTime(int32_t time);
    // The same unless the user is working the control (a key or mouse button is down), so
    // that a running song position does not overwrite a value being edited.
    void SetTimeIfIdle(int32_t time);
    int32_t Time() const { return time_; }
    // To call after the display settings changed: the text and the active field follow.
    void FormatChanged();

    int ActiveField() const { return activeField_; }
    bool Tracking() const { return keysHeld_ > 0 || mouseHeld_; }
    // The text as shown.
    QString Text() const;
    // Where a field's number stands in the control (empty when the field is not shown).
    QRect FieldRect(int field) const;
    TTimeButton* Buttons() const { return buttons_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the time (ticks); once per key press or mouse press, on release.
    void timeChanged(int32_t time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TTimeButton;

    // --- what the button pair asks for ---
    void step(bool up);
    void typeDigit(int digit);
    // "." or ":": on to the next field, or, when digits were typed in a later field first, the
    // digits become the measure (the user types a whole position).
    void typeSeparator();
    void backspace();
    // The user chooses a field (an arrow key); a click chooses one too.
    void chooseField(int field);
    void enterControl();
    void keyDown();
    void keyUp();
    void mouseDown();
    void mouseUp();

    bool ticksDisplay() const;
    bool countsFromOne() const;
    // Through the song's time signatures; without a song the position is (0, 0, ticks).
    TMusicalPosition positionOf(int32_t time) const;
    int32_t timeOf(const TMusicalPosition& position) const;
    void selectField(int field);
    // Takes the typed digits for the active field; false when they were refused.
    bool applyTyped();
    // What is typed from here on is one entry (entering the control, choosing a field, a step).
    void beginEntry();
    void setTimeFromUser(int32_t time);
    void announce();
    // Start and end (exclusive) of a field's characters in the text.
    std::pair<int, int> fieldSpan(const QString& text, int field) const;
    QRect textArea() const;

    const TMidiSeq* seq_ = nullptr;
    TTimeButton* buttons_;
    int32_t time_ = 0;
    int32_t reportedTime_ = 0;
    int activeField_ = fMeasure;
    QString typedDigits_;
    // The entry: the field and time it began with, and the digits typed before its first
    // separator.
    struct TEntry {
        int Field = fMeasure;
        int32_t Time = 0;
        QString Digits;
        bool Separated = false;
    } entry_;
    int keysHeld_ = 0;
    bool mouseHeld_ = false;
};

}  // namespace cadenzo
