/*
 * A position box that paints a song time as text with one field highlighted. Its child TTimeButton
 * holds the keyboard focus and turns keys and arrow clicks into calls back on the edit: step,
 * typeDigit, typeSeparator, backspace and chooseField. Typed digits gather in typedDigits_ and go
 * through applyTyped after each key. entry_ records where the current entry began, so that a
 * separator can reread earlier digits as the measure. keyDown and mouseDown remember reportedTime_
 * when an interaction starts, and the matching release calls announce, which emits timeChanged
 * only if the time then differs.
 */
#include "apps/seqwidgets/MidiTimeEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <algorithm>
#include <climits>

#include "seq/MidiSeq.h"

namespace cadenzo {

namespace {

// Width of the arrow pair: the text area stops this far, plus the frame, from the right edge, and
// resizeEvent places the pair in that strip.
constexpr int ButtonWidth = 20;
// DefaultWidth is the fixed width of sizeHint; DefaultHeight is the least height it gives, and a
// larger font raises it.
constexpr int DefaultWidth = 111;
constexpr int DefaultHeight = 22;
// Gap between the left frame and the first character; the text clip in paintEvent reaches back
// over it.
constexpr int TextPadding = 3;
// Typed numbers longer than this are refused: they could not be a time any more.
constexpr int MaxTypedDigits = 9;

}  // namespace

// One arrow of the pair. It tells the pair when the mouse goes down before it steps (so that
// the step knows a button is held) and when the mouse comes up after its last click.
class TArrowButton : public QToolButton {
public:
    TArrowButton(TTimeButton* owner, bool up) : QToolButton(owner), owner_(owner), up_(up) {
        setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        // Auto-repeat makes pressed fire again while the arrow is held, so holding keeps stepping;
        // NoFocus keeps the keyboard focus on the pair.
        setAutoRepeat(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // The owner is told before the base class emits pressed, so the first step already sees
    // Tracking() true and leaves the announcement to the release.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) owner_->arrowPressed(up_);
        QToolButton::mousePressEvent(event);
    }
    // The base class runs first, so auto-repeat has stopped before the release ends the
    // interaction and announces the time.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QToolButton::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) owner_->arrowReleased();
    }

private:
    TTimeButton* owner_;
    bool up_;
};

// --- TTimeButton --------------------------------------------------------------------------

TTimeButton::TTimeButton(TMidiTimeEdit* edit) : QWidget(edit), edit_(edit) {
    // The pair, not its arrows, takes the focus; the edit makes it its focus proxy.
    setFocusPolicy(Qt::StrongFocus);
    up_ = new TArrowButton(this, true);
    down_ = new TArrowButton(this, false);
    // pressed() comes on the press and again on every repeat while the arrow is held.
    connect(up_, &QToolButton::pressed, this, [this] { edit_->step(true); });
    connect(down_, &QToolButton::pressed, this, [this] { edit_->step(false); });
    resize(sizeHint());
}

// Remembers which arrow was used so that Space repeats it, and starts a mouse interaction on the
// edit.
void TTimeButton::arrowPressed(bool up) {
    upFocused_ = up;
    edit_->mouseDown();
}

void TTimeButton::arrowReleased() {
    edit_->mouseUp();
}

namespace {
// "." and ":" end a field as the position reads (1.2.1); the keypad's decimal key gives ","
// on some layouts.
bool separatesFields(const QKeyEvent& event) {
    const int key = event.key();
    return key == Qt::Key_Period || key == Qt::Key_Colon ||
           (key == Qt::Key_Comma && (event.modifiers() & Qt::KeypadModifier));
}

// The keys the control takes for itself: digits, arrows, the field separators, Space and
// Backspace without Ctrl or Alt.
bool ownsKey(const QKeyEvent& event) {
    const int key = event.key();
    const bool ours = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Up ||
                      key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right ||
                      key == Qt::Key_Space || key == Qt::Key_Backspace || separatesFields(event);
    // Ctrl and Alt combinations are left to shortcuts and the parent.
    return ours && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
}  // namespace

// While the control has the focus its keys are not the window's shortcuts (Space is not Play).
bool TTimeButton::event(QEvent* event) {
    // Accepting ShortcutOverride makes Qt deliver the key here as a KeyPress instead of firing a
    // matching shortcut.
    if (event->type() == QEvent::ShortcutOverride && ownsKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TTimeButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    if (!ownsKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Auto-repeat presses are not counted, as keyReleaseEvent ignores auto-repeat releases, so one
    // held key is one interaction.
    if (!event->isAutoRepeat()) edit_->keyDown();
    if (digit) {
        edit_->typeDigit(key - Qt::Key_0);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        edit_->step(key == Qt::Key_Up);
    } else if (key == Qt::Key_Space) {
        // Space steps the way of the arrow last pressed with the mouse, which is up until then.
        edit_->step(upFocused_);
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // chooseField clamps, so Left on the measure and Right on the tick change nothing.
        edit_->chooseField(edit_->ActiveField() + (key == Qt::Key_Right ? 1 : -1));
    } else if (separatesFields(*event)) {
        edit_->typeSeparator();
    } else {
        edit_->backspace();
    }
    event->accept();
}

void TTimeButton::keyReleaseEvent(QKeyEvent* event) {
    // A release with no counted press left, as after focusOut reset the count, goes to the base
    // class.
    if (event->isAutoRepeat() || edit_->keysHeld_ == 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    edit_->keyUp();
    event->accept();
}

void TTimeButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (!edit_) return;
    edit_->enterControl();
}

void TTimeButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (!edit_) return;
    // A key let go elsewhere never comes back here: the interaction ends now.
    edit_->keysHeld_ = 0;
    // If the mouse is still down, mouseUp announces instead.
    if (!edit_->Tracking()) edit_->announce();
    edit_->update();
}

void TTimeButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The lower arrow takes the odd pixel: for a height of 21 the up arrow gets 10 rows and the
    // down arrow 11.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

// --- TMidiTimeEdit ------------------------------------------------------------------------

TMidiTimeEdit::TMidiTimeEdit(QWidget* parent) : QWidget(parent) {
    buttons_ = new TTimeButton(this);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the edit goes to the pair, so buttons_->hasFocus() marks the control as
    // focused.
    setFocusProxy(buttons_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // With no sequence yet this picks the tick display's single field.
    FormatChanged();
    resize(sizeHint());
}

TMidiTimeEdit::~TMidiTimeEdit() {
    // The pair is a child destroyed after this body runs; once detached, its focus events during
    // that teardown skip the edit.
    buttons_->Detach();
}

void TMidiTimeEdit::SetSequence(const TMidiSeq* seq) {
    const bool hadNone = !seq_;
    seq_ = seq;
    // A control that only knew plain ticks starts on the measure once it has a song.
    if (hadNone && !ticksDisplay()) selectField(fMeasure);
    FormatChanged();
}

void TMidiTimeEdit::SetTime(int32_t time) {
    // Negative times are stored as 0; nothing is announced, as only user changes are.
    time_ = std::max(0, time);
    update();
}

void TMidiTimeEdit::SetTimeIfIdle(int32_t time) {
    if (!Tracking()) SetTime(time);
}

void TMidiTimeEdit::FormatChanged() {
    // The tick display has only fTicks; when the display turns musical while fTicks is active, the
    // tick field takes its place so that the active field is one that is shown.
    if (ticksDisplay())
        selectField(fTicks);
    else if (activeField_ == fTicks)
        selectField(fTick);
    update();
}

bool TMidiTimeEdit::ticksDisplay() const {
    // Without a sequence the plain tick display is used.
    return !seq_ || seq_->Environment().Display.PositionFormat == pfTicks;
}

bool TMidiTimeEdit::countsFromOne() const {
    // Counting from one needs a sequence; without one, typed numbers are taken as they are.
    return seq_ && !seq_->Environment().Display.CountFromZero;
}

TMusicalPosition TMidiTimeEdit::positionOf(int32_t time) const {
    if (!seq_) return {0, 0, time};
    return seq_->MetroTrack().PositionOf(time);
}

int32_t TMidiTimeEdit::timeOf(const TMusicalPosition& position) const {
    if (!seq_) return position.Tick;
    return seq_->MetroTrack().TickOf(position);
}

QString TMidiTimeEdit::Text() const {
    // Without a sequence the text is the bare tick count with no dots, so fieldSpan treats it as
    // one field.
    if (!seq_) return QString::number(time_);
    return QString::fromStdString(seq_->PositionText(time_));
}

void TMidiTimeEdit::selectField(int field) {
    // Choosing the field already active keeps the digits typed so far, so typing goes on in it; a
    // new field starts with none.
    if (field == activeField_) return;
    activeField_ = field;
    typedDigits_.clear();
    update();
}

void TMidiTimeEdit::enterControl() {
    typedDigits_.clear();
    FormatChanged();
    beginEntry();
}

void TMidiTimeEdit::beginEntry() {
    // Keeps the field and time the entry began with; its digits and separator flag start empty.
    entry_ = {activeField_, time_, {}, false};
}

void TMidiTimeEdit::chooseField(int field) {
    if (ticksDisplay()) return;
    // Clamped to measure..tick, so fTicks can't be reached this way.
    selectField(std::clamp(field, int{fMeasure}, int{fTick}));
    beginEntry();
}

void TMidiTimeEdit::typeSeparator() {
    if (ticksDisplay()) return;
    // Separated is set before the digits are replayed, so typeDigit does not add them to
    // entry_.Digits a second time.
    const bool firstSeparator = !entry_.Separated;
    entry_.Separated = true;
    // Digits and then a separator: the user types a whole position, which reads from the
    // measure wherever the entry began (a click right of the text chooses the tick).
    if (firstSeparator && entry_.Field != fMeasure && !entry_.Digits.isEmpty()) {
        const QString digits = entry_.Digits;
        // Undoes what the digits did to the beat or tick before they are read as the measure.
        // Example: a click chose the tick, the user typed 7 and then '.': the time goes back to
        // where the entry began, the measure becomes 7 and the beat is active next.
        setTimeFromUser(entry_.Time);
        selectField(fMeasure);
        for (const QChar digit : digits)
            typeDigit(digit.digitValue());
    }
    // One field on; on the tick field it stays, keeping its typed digits.
    selectField(std::min(activeField_ + 1, int{fTick}));
}

void TMidiTimeEdit::setTimeFromUser(int32_t time) {
    time_ = std::max(0, time);
    update();
}

void TMidiTimeEdit::step(bool up) {
    // A step ends any typing: the next digit starts a new number.
    typedDigits_.clear();
    int32_t time = time_;
    const int field = ticksDisplay() ? int{fTicks} : activeField_;
    if (field == fMeasure || field == fBeat) {
        TMusicalPosition position = positionOf(time);
        int32_t& part = field == fMeasure ? position.Measure : position.Beat;
        // Stepping down is refused at measure 0 for the measure field, and for the beat field when
        // both beat and measure are 0; the time then stays.
        const bool canGoDown =
            field == fMeasure ? position.Measure > 0 : position.Beat > 0 || position.Measure > 0;
        if (up)
            ++part;
        else if (canGoDown)
            --part;
        // The time is recomputed only when the part changed, and is clamped at 0.
        if (up || canGoDown) time = std::max(0, timeOf(position));
    } else if (up) {
        // Tick steps stay within 0..INT32_MAX.
        if (time < INT32_MAX) ++time;
    } else if (time > 0) {
        --time;
    }
    setTimeFromUser(time);
    // Clicking an arrow gives the control the focus, as a click on the text does.
    buttons_->setFocus(Qt::OtherFocusReason);
    beginEntry();
    // Inside a key or mouse interaction the release announces; otherwise the step is announced
    // now.
    if (!Tracking()) announce();
}

bool TMidiTimeEdit::applyTyped() {
    bool ok = false;
    // toInt fails on an empty string; typeDigit's nine-digit limit keeps the number below INT_MAX.
    int number = typedDigits_.toInt(&ok);
    if (!ok) return false;
    // When counting from one, a typed 1 means a stored 0, and a typed 0 becomes -1 and is refused.
    if (countsFromOne()) --number;
    if (number < 0) return false;
    // A number beginning with 0 is refused for the tick count and the measure, so typing 0 there
    // changes nothing; the beat and tick fields accept it.
    const bool leadingZero = typedDigits_.startsWith(QLatin1Char('0'));
    if (ticksDisplay()) {
        if (leadingZero) return false;
        setTimeFromUser(number);
        return true;
    }
    TMusicalPosition position = positionOf(time_);
    switch (activeField_) {
        case fMeasure:
            if (leadingZero) return false;
            position.Measure = number;
            break;
        case fBeat: {
            const int numerator = seq_->MetroTrack().SignatureAt(time_).Numerator();
            // A beat must lie inside the signature at the current time: in 3/4, counting from one,
            // 1..3 are taken and 4 is refused. A zero numerator counts as 4.
            if (number >= (numerator ? numerator : 4)) return false;
            position.Beat = number;
            break;
        }
        default:
            // The tick part must stay below seq_->Division; with 480, counting from zero, a typed
            // 480 is refused.
            if (number >= seq_->Division) return false;
            position.Tick = number;
            break;
    }
    const int32_t time = timeOf(position);
    // A negative time from timeOf is refused.
    if (time < 0) return false;
    setTimeFromUser(time);
    return true;
}

void TMidiTimeEdit::typeDigit(int digit) {
    // Beyond nine digits further keys are ignored.
    if (typedDigits_.size() >= MaxTypedDigits) return;
    const QChar typed(QLatin1Char(static_cast<char>('0' + digit)));
    // Only digits before the entry's first separator are kept, for typeSeparator to reread as the
    // measure.
    if (!entry_.Separated) entry_.Digits += typed;
    const QString before = typedDigits_;
    typedDigits_ += typed;
    if (applyTyped()) return;
    // Example in 4/4 counting from one, on the beat field: after 3, typing 2 gives 32, which is
    // refused, so 2 alone is tried and beat 2 is kept. Typing 5 alone is refused too, and the
    // typed digits are emptied.
    const bool restarts = !ticksDisplay() && (activeField_ == fBeat || activeField_ == fTick);
    // Other fields keep the earlier digits and drop this one.
    if (!restarts) {
        typedDigits_ = before;
        return;
    }
    // Too large for a beat or a tick: this digit begins a new number.
    typedDigits_ = typed;
    if (!applyTyped()) typedDigits_.clear();
}

void TMidiTimeEdit::backspace() {
    if (!entry_.Separated) entry_.Digits.chop(1);
    const QString text = Text();
    const auto [start, end] = fieldSpan(text, ticksDisplay() ? int{fTicks} : activeField_);
    // A field of one character can't be shortened: the typed digits are emptied and the time
    // stays.
    if (end - start <= 1) {
        typedDigits_.clear();
        return;
    }
    // The field's shown characters less the last become the typed number: a tick field showing 240
    // then shows 24.
    typedDigits_ = text.mid(start, end - start - 1);
    applyTyped();
}

void TMidiTimeEdit::keyDown() {
    // Only the first key of an interaction fixes the time that announce compares against.
    if (!Tracking()) reportedTime_ = time_;
    ++keysHeld_;
}

void TMidiTimeEdit::keyUp() {
    if (keysHeld_ > 0) --keysHeld_;
    // The change is announced only once the last held key and the mouse are both up.
    if (!Tracking()) announce();
}

void TMidiTimeEdit::mouseDown() {
    if (!Tracking()) reportedTime_ = time_;
    mouseHeld_ = true;
}

void TMidiTimeEdit::mouseUp() {
    mouseHeld_ = false;
    if (!Tracking()) announce();
}

void TMidiTimeEdit::announce() {
    // No signal when the interaction ends where it began, as after one step up and one down.
    if (time_ == reportedTime_) return;
    reportedTime_ = time_;
    emit timeChanged(time_);
}

// --- geometry and painting ----------------------------------------------------------------

std::pair<int, int> TMidiTimeEdit::fieldSpan(const QString& text, int field) const {
    // For the text 12.3.040 the dots are at 2 and 4, so the measure is [0,2), the beat [3,4) and
    // the tick [5,8). A text with fewer than two dots, as in the tick display, is one field.
    const int firstDot = text.indexOf(QLatin1Char('.'));
    const int secondDot = firstDot < 0 ? -1 : text.indexOf(QLatin1Char('.'), firstDot + 1);
    if (field == fTicks || secondDot < 0) return {0, static_cast<int>(text.size())};
    if (field == fMeasure) return {0, firstDot};
    if (field == fBeat) return {firstDot + 1, secondDot};
    return {secondDot + 1, static_cast<int>(text.size())};
}

QRect TMidiTimeEdit::textArea() const {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return rect().adjusted(frame + TextPadding, frame, -(frame + ButtonWidth), -frame);
}

QRect TMidiTimeEdit::FieldRect(int field) const {
    // Only a field that matches the display has a place: fTicks in the musical display, or a
    // musical field in the tick display, gives an empty rect.
    if (ticksDisplay() != (field == fTicks)) return {};
    const QString text = Text();
    const auto [start, end] = fieldSpan(text, field);
    const QFontMetrics metrics(font());
    const QRect area = textArea();
    const int x = area.left() + metrics.horizontalAdvance(text.left(start));
    const int width = metrics.horizontalAdvance(text.mid(start, end - start));
    const int height = std::min(area.height(), metrics.height() + 2);
    // One pixel wider on each side than the characters, centred vertically in the text area.
    return {x - 1, area.top() + (area.height() - height) / 2, width + 2, height};
}

QSize TMidiTimeEdit::sizeHint() const {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return {DefaultWidth, std::max(DefaultHeight, fontMetrics().height() + 2 * frame + 4)};
}

QSize TMidiTimeEdit::minimumSizeHint() const {
    const QSize hint = sizeHint();
    // Room for a measure.beat.tick text of four, two and three digits, plus the arrows and a
    // margin.
    return {fontMetrics().horizontalAdvance(QStringLiteral("0000.00.000")) + ButtonWidth + 12,
            hint.height()};
}

void TMidiTimeEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // The arrows sit inside the frame at the right edge, at the full inner height.
    buttons_->setGeometry(width() - frame - ButtonWidth, frame, ButtonWidth, height() - 2 * frame);
}

void TMidiTimeEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    // The pair holds the focus for the control, so its focus decides the focused look.
    const bool focused = buttons_->hasFocus();
    if (focused) frame.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);

    const QString text = Text();
    const int field = ticksDisplay() ? int{fTicks} : activeField_;
    const auto [start, end] = fieldSpan(text, field);
    const QRect highlight = FieldRect(field);
    const QPalette& colors = palette();
    painter.fillRect(
        highlight, focused ? colors.color(QPalette::Highlight) : colors.color(QPalette::Midlight));

    const QRect area = textArea();
    const QFontMetrics metrics(font());
    // Centres the box from ascent to descent in the area.
    const int baseline = area.top() + (area.height() + metrics.ascent() - metrics.descent()) / 2;
    int x = area.left();
    auto drawPart = [&](const QString& part, QPalette::ColorRole role) {
        painter.setPen(colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, role));
        painter.drawText(x, baseline, part);
        x += metrics.horizontalAdvance(part);
    };
    // The clip keeps long text from running under the arrows.
    painter.setClipRect(area.adjusted(-TextPadding, 0, 0, 0));
    // Drawn in three pieces so that the active field can take the highlighted-text colour.
    drawPart(text.left(start), QPalette::Text);
    drawPart(text.mid(start, end - start), focused ? QPalette::HighlightedText : QPalette::Text);
    drawPart(text.mid(end), QPalette::Text);
}

void TMidiTimeEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The mouse interaction starts before anything changes, so the release announces.
    mouseDown();
    if (!ticksDisplay()) {
        const QString text = Text();
        const QFontMetrics metrics(font());
        const int x = event->position().toPoint().x() - textArea().left();
        // The middle of each dot divides two fields: left of the first dot's middle is the
        // measure, left of the second's the beat, and anything further right the tick.
        const int dotHalf = metrics.horizontalAdvance(QLatin1Char('.')) / 2;
        const auto middleOfDot = [&](int field) {
            const int dot = fieldSpan(text, field).second;
            return metrics.horizontalAdvance(text.left(dot)) + dotHalf;
        };
        selectField(x < middleOfDot(fMeasure) ? fMeasure : x < middleOfDot(fBeat) ? fBeat : fTick);
    }
    beginEntry();
    // Focusing after the field is chosen: entering the control keeps a field it accepts.
    buttons_->setFocus(Qt::MouseFocusReason);
    update();
}

void TMidiTimeEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    mouseUp();
}

}  // namespace cadenzo
