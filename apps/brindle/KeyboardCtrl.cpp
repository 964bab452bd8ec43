/*
 * Lays out and draws an on-screen PC keyboard for editing key maps, and keeps a multi-key
 * selection driven by the mouse. makeLayout builds the key table once in key-width units. The
 * widget scales and centres that table to its current size: KeyRect turns a key's place into
 * pixels, and KeyAt and the rubber band use those same rectangles. Painting reads the shown map's
 * press or release table and its clip indices by each key's virtual-key code. Selection is indexed
 * by key number (1-based), while held state is indexed by code, so keys that share a code light up
 * together.
 */
#include "apps/brindle/KeyboardCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <algorithm>

#include "core/ValueDisplay.h"
#include "live/KeyMap.h"

namespace cadenzo {

namespace {

// Width and height of the whole keyboard, in key widths.
constexpr double LayoutWidth = 22.5;
// The span of the layout below, with the 0.25 gaps between blocks included. scale() and origin()
// divide by these to fit the layout into the widget.
constexpr double LayoutHeight = 6.25;
// Pixels per key width at the natural size.
constexpr int NaturalKeySize = 40;

// Numbers each key by its position in the vector plus one, so the order of the add calls below
// fixes the key numbers. KeyboardLayout()[n - 1] then has Number n.
std::vector<TKeyboardKey> makeLayout() {
    std::vector<TKeyboardKey> keys;
    // The caption is copied into a QString right away, so callers may pass temporaries such as the
    // qPrintable result used for F1 to F12.
    const auto add = [&keys](double x, double y, double w, double h, const char* caption,
                             int code) {
        keys.push_back(
            {int(keys.size()) + 1, QRectF(x, y, w, h), QString::fromUtf8(caption), code});
    };
    // Lays out one key of width 1 per character, starting at x and stepping one key width each
    // time. Letters and digits use their own character as the code, and the punctuation listed
    // below is mapped to separate codes.
    const auto row = [&add](double x, double y, const char* captions) {
        for (int i = 0; captions[i]; ++i) {
            // A one-character C string, terminated by a zero, that serves as the key's caption.
            const char caption[2] = {captions[i], 0};
            const char c = captions[i];
            int code = c;
            switch (c) {
                case '`':
                    code = 0xC0;
                    break;
                case '-':
                    code = 0xBD;
                    break;
                case '=':
                    code = 0xBB;
                    break;
                case '[':
                    code = 0xDB;
                    break;
                case ']':
                    code = 0xDD;
                    break;
                case ';':
                    code = 0xBA;
                    break;
                case '\'':
                    code = 0xDE;
                    break;
                case '\\':
                    code = 0xDC;
                    break;
                case '<':
                    code = 0xE2;
                    break;
                case ',':
                    code = 0xBC;
                    break;
                case '.':
                    code = 0xBE;
                    break;
                case '/':
                    code = 0xBF;
                    break;
                default:
                    break;
            }
            add(x + i, y, 1, 1, caption, code);
        }
    };
    // The function row, with the print/scroll/pause group above the navigation block.
    add(0, 0, 1, 1, "Esc", 0x1B);
    for (int f = 0; f < 12; ++f) {
        // Adds half a key of gap after every fourth F key: F1 is at 2, F4 at 5, F5 at 6.5, F9 at
        // 11 and F12 at 14.
        const double x = 2 + f + (f / 4) * 0.5;
        // The codes run on from 0x70, so F1 gets 0x70 and F12 gets 0x7B.
        add(x, 0, 1, 1, qPrintable(QString("F%1").arg(f + 1)), 0x70 + f);
    }
    add(15.25, 0, 1, 1, "PrtSc", 0x2C);
    add(16.25, 0, 1, 1, "ScrLk", 0x91);
    add(17.25, 0, 1, 1, "Pause", 0x13);
    // The digit row.
    const double y1 = 1.25, y2 = 2.25, y3 = 3.25, y4 = 4.25, y5 = 5.25;
    row(0, y1, "`1234567890-=");
    add(13, y1, 2, 1, "Backspace", 0x08);
    add(15.25, y1, 1, 1, "Ins", 0x2D);
    add(16.25, y1, 1, 1, "Home", 0x24);
    add(17.25, y1, 1, 1, "PgUp", 0x21);
    add(18.5, y1, 1, 1, "Num", 0x90);
    add(19.5, y1, 1, 1, "/", 0x6F);
    add(20.5, y1, 1, 1, "*", 0x6A);
    add(21.5, y1, 1, 1, "-", 0x6D);
    // The upper letter row; Enter reaches down into the next row.
    add(0, y2, 1.5, 1, "Tab", 0x09);
    row(1.5, y2, "QWERTYUIOP[]");
    // Enter is two units tall. It covers y2 and y3, which is why the middle row's Enter is not
    // added again.
    add(13.75, y2, 1.25, 2, "Enter", 0x0D);
    add(15.25, y2, 1, 1, "Del", 0x2E);
    add(16.25, y2, 1, 1, "End", 0x23);
    add(17.25, y2, 1, 1, "PgDn", 0x22);
    add(18.5, y2, 1, 1, "7", 0x67);
    add(19.5, y2, 1, 1, "8", 0x68);
    add(20.5, y2, 1, 1, "9", 0x69);
    // The keypad's + and, further down, its Enter are also two units tall. The keypad Enter shares
    // code 0x0D with the main Enter, and the two Shifts, Ctrls and Alt keys also share codes.
    // SelectedCodes folds these duplicates into one code.
    add(21.5, y2, 1, 2, "+", 0x6B);
    // The middle letter row.
    add(0, y3, 1.75, 1, "Caps", 0x14);
    row(1.75, y3, "ASDFGHJKL;'\\");
    add(18.5, y3, 1, 1, "4", 0x64);
    add(19.5, y3, 1, 1, "5", 0x65);
    add(20.5, y3, 1, 1, "6", 0x66);
    // The lower letter row.
    add(0, y4, 1.25, 1, "Shift", 0x10);
    row(1.25, y4, "<ZXCVBNM,./");
    add(12.25, y4, 2.75, 1, "Shift", 0x10);
    add(16.25, y4, 1, 1, "\u2191", 0x26);
    add(18.5, y4, 1, 1, "1", 0x61);
    add(19.5, y4, 1, 1, "2", 0x62);
    add(20.5, y4, 1, 1, "3", 0x63);
    add(21.5, y4, 1, 2, "Enter", 0x0D);
    // The space row.
    add(0, y5, 1.5, 1, "Ctrl", 0x11);
    add(2.5, y5, 1.5, 1, "Alt", 0x12);
    add(4, y5, 6, 1, "Space", 0x20);
    add(10, y5, 1.5, 1, "AltGr", 0x12);
    add(13.5, y5, 1.5, 1, "Ctrl", 0x11);
    add(15.25, y5, 1, 1, "\u2190", 0x25);
    add(16.25, y5, 1, 1, "\u2193", 0x28);
    add(17.25, y5, 1, 1, "\u2192", 0x27);
    add(18.5, y5, 2, 1, "0", 0x60);
    add(20.5, y5, 1, 1, ".", 0x6E);
    return keys;
}

}  // namespace

// The layout is built once, at the first call, in a function-local static. After that every caller
// gets the same vector.
const std::vector<TKeyboardKey>& KeyboardLayout() {
    static const std::vector<TKeyboardKey> layout = makeLayout();
    return layout;
}

// Builds a key's second line from a packed entry. For message entries, bits 0-7 are the MIDI
// status, bits 8-14 are data 1 and bits 16-22 are data 2. For example, 0x403C90 decodes to status
// 0x90, note 60 and velocity 64, so the caption is the display's name for note 60. Entry types
// other than these three come back as "Type n".
QString KeyEntryCaption(uint32_t entry, const TDisplaySettings& display) {
    switch (KeyEntryType(entry)) {
        case ketMessage:
            break;
        case ketClipSelector:
            return "Select";
        case ketClipTrigger:
            return "Trigger";
        default:
            return QString("Type %1").arg(KeyEntryType(entry));
    }
    const int status = int(entry & 0xFF), data1 = int(entry >> 8 & 0x7F),
              data2 = int(entry >> 16 & 0x7F);
    // A status below 0x80 is not a MIDI status byte, and the empty caption it yields is what
    // paintEvent takes as "this key sends nothing".
    if (status < 0x80) return {};
    switch (status & 0xF0) {
        case 0x90:
            // Following the MIDI convention, a note-on with velocity 0 counts as a note-off.
            if (data2 > 0) return QString::fromStdString(display.NoteName(data1));
            return QString::fromStdString(display.NoteName(data1)) + " off";
        case 0x80:
            return QString::fromStdString(display.NoteName(data1)) + " off";
        case 0xA0:
            return "KP " + QString::fromStdString(display.NoteName(data1));
        case 0xB0:
            return QString("CC %1 %2").arg(data1).arg(data2);
        case 0xC0:
            return QString("PC %1").arg(data1);
        case 0xD0:
            return QString("CP %1").arg(data1);
        case 0xE0:
            return "Bend";
        default:
            // Any status this switch does not name, such as 0xF0 system messages, is shown as two
            // upper-case hex digits.
            return QString("%1").arg(status, 2, 16, QChar('0')).toUpper();
    }
}

TKeyboardCtrl::TKeyboardCtrl(const TDisplaySettings& display, QWidget* parent)
    : QWidget(parent), display_(display) {
    setObjectName("keyboard");
    // Clicked, it takes the focus from a field, so that the computer keyboard plays again.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps the pointer but not the map. Every paint reads from it, so the map must stay alive while
// it is shown, or be replaced with null first. Each call repaints.
void TKeyboardCtrl::ShowMap(const TKeyMap* map, bool pressTable) {
    map_ = map;
    pressTable_ = pressTable;
    update();
}

// Key number 0 and numbers past KeyCount come back as not selected. Slot 0 of selected_ is never
// set, so numbers can index the array directly.
bool TKeyboardCtrl::IsSelected(int number) const {
    return number >= 1 && number <= KeyCount && selected_[size_t(number)];
}

std::vector<int> TKeyboardCtrl::Selected() const {
    std::vector<int> numbers;
    for (int number = 1; number <= KeyCount; ++number)
        if (selected_[size_t(number)]) numbers.push_back(number);
    return numbers;
}

// Takes codes in key-number order and keeps each one only the first time it appears. Selecting
// both Shift keys therefore yields 0x10 once.
std::vector<int> TKeyboardCtrl::SelectedCodes() const {
    std::vector<int> codes;
    for (int number : Selected()) {
        const int code = KeyboardLayout()[size_t(number - 1)].Code;
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    return codes;
}

// Counts the whole array, slot 0 included. That slot stays false, so the count equals the number
// of selected keys.
int TKeyboardCtrl::SelectionCount() const {
    return int(std::count(selected_.begin(), selected_.end(), true));
}

void TKeyboardCtrl::SetSelected(int number, bool selected) {
    // Out-of-range numbers and requests that change nothing return early, so selectionChanged is
    // emitted only for a real change.
    if (number < 1 || number > KeyCount || selected_[size_t(number)] == selected) return;
    selected_[size_t(number)] = selected;
    update();
    emit selectionChanged();
}

// Sets the anchor even when the selection already matches, so a plain click always resets the
// Shift+click range start. Number 0 and numbers out of range leave nothing selected and clear the
// anchor, which turns off Shift-range selection until the next click.
void TKeyboardCtrl::SelectOnly(int number) {
    std::array<bool, KeyCount + 1> next{};
    if (number >= 1 && number <= KeyCount) next[size_t(number)] = true;
    anchor_ = number;
    if (next == selected_) return;
    selected_ = next;
    update();
    emit selectionChanged();
}

void TKeyboardCtrl::ClearSelection() {
    SelectOnly(0);
}

void TKeyboardCtrl::SetHeld(int code, bool held) {
    // Codes outside 0..255 are ignored. Because paintEvent looks up held_ by each key's code,
    // holding 0x10 darkens both Shift keys.
    if (code < 0 || code >= 256 || held_[size_t(code)] == held) return;
    held_[size_t(code)] = held;
    update();
}

double TKeyboardCtrl::scale() const {
    // Pixels per key width: the smaller of the two fits, after leaving 4 px of margin on each
    // side, and never below 4. At the natural 908×258 size, both (900/22.5) and (250/6.25) give
    // 40.
    return std::max(4.0, std::min((width() - 8) / LayoutWidth, (height() - 8) / LayoutHeight));
}

QPointF TKeyboardCtrl::origin() const {
    const double s = scale();
    // Centres the scaled layout. Once the minimum of 4 applies, the offset can turn negative and
    // the keys run past the widget's edges.
    return {(width() - LayoutWidth * s) / 2, (height() - LayoutHeight * s) / 2};
}

QRectF TKeyboardCtrl::KeyRect(int number) const {
    if (number < 1 || number > KeyCount) return {};
    const QRectF& place = KeyboardLayout()[size_t(number - 1)].Place;
    const double s = scale();
    const QPointF o = origin();
    return QRectF(o.x() + place.x() * s, o.y() + place.y() * s, place.width() * s,
                  place.height() * s)
        .adjusted(1.5, 1.5, -1.5, -1.5);
}

// Tests every key in number order and returns the first hit, or 0 when none matches. It uses the
// same inset rectangles the painter draws.
int TKeyboardCtrl::KeyAt(QPointF point) const {
    for (int number = 1; number <= KeyCount; ++number)
        if (KeyRect(number).contains(point)) return number;
    return 0;
}

QSize TKeyboardCtrl::sizeHint() const {
    // 22.5×40 and 6.25×40 give 900×250, plus the 8 px margin that scale() subtracts.
    return {int(LayoutWidth * NaturalKeySize) + 8, int(LayoutHeight * NaturalKeySize) + 8};
}

QSize TKeyboardCtrl::minimumSizeHint() const {
    // At 24 px per key this gives 548×158.
    return {int(LayoutWidth * 24) + 8, int(LayoutHeight * 24) + 8};
}

void TKeyboardCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window).darker(108));
    QFont captionFont = font();
    // Caption sizes follow the scale but never drop below 7 px. At scale 40 the caption is 9 px
    // and the entry line is 10 px.
    captionFont.setPixelSize(std::max(7, int(scale() * 0.24)));
    QFont entryFont = captionFont;
    entryFont.setBold(true);
    entryFont.setPixelSize(std::max(7, int(scale() * 0.27)));
    for (const TKeyboardKey& key : KeyboardLayout()) {
        const QRectF r = KeyRect(key.Number);
        // A key's code indexes the chosen table directly. With no map, the entry is 0, which gives
        // no caption.
        const uint32_t entry =
            map_ ? (pressTable_ ? map_->Press : map_->Release)[size_t(key.Code)] : 0;
        const bool hasClip = map_ && map_->ClipIndex[size_t(key.Code)] >= 0;
        const QString second = KeyEntryCaption(entry, display_);
        QColor face = QColor(250, 250, 246);
        // Later colours win: a clip beats a message tint, selection beats both, and holding a key
        // only darkens whatever colour it already has.
        if (!second.isEmpty()) face = QColor(255, 236, 170);  // keys that send something
        if (hasClip) face = QColor(196, 222, 255);
        const bool selected = selected_[size_t(key.Number)];
        if (selected) face = pal.color(QPalette::Highlight);
        if (held_[size_t(key.Code)]) face = face.darker(130);
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        painter.setBrush(face);
        painter.drawRoundedRect(r, 4, 4);
        const QColor text = selected ? pal.color(QPalette::HighlightedText) : QColor(30, 30, 30);
        painter.setPen(text);
        const QRectF inner = r.adjusted(4, 2, -4, -2);
        painter.setFont(captionFont);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, key.Caption);
        const QString clip =
            hasClip ? QString("T%1").arg(map_->ClipIndex[size_t(key.Code)]) : QString();
        // The entry caption and the clip label "T<index>" are joined with a space only when both
        // are present.
        QString bottom = second.isEmpty() || clip.isEmpty() ? second + clip : second + " " + clip;
        if (!bottom.isEmpty()) {
            // Smaller until it fits the key; at the smallest size the entry's text gives way
            // to the clip number, which must stay readable.
            QFont fitted = entryFont;
            while (fitted.pixelSize() > 7 &&
                   QFontMetricsF(fitted).horizontalAdvance(bottom) > inner.width())
                fitted.setPixelSize(fitted.pixelSize() - 1);
            const QFontMetricsF metrics(fitted);
            // If even 7 px is too wide, only the entry caption is elided, in the width left over
            // after the clip label. When there is no entry caption, the clip label is drawn as it
            // is, even though it overflows.
            if (metrics.horizontalAdvance(bottom) > inner.width() && !second.isEmpty()) {
                const QString tail = clip.isEmpty() ? QString() : " " + clip;
                bottom = metrics.elidedText(second, Qt::ElideRight,
                                            inner.width() - metrics.horizontalAdvance(tail)) +
                         tail;
            }
            painter.setFont(fitted);
            // The selected key keeps the highlight text colour for its second line too. Other keys
            // get a dark brown.
            painter.setPen(selected ? text : QColor(120, 40, 0));
            painter.drawText(inner, Qt::AlignRight | Qt::AlignBottom, bottom);
        }
    }
}

void TKeyboardCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only the left button acts. KeyAt returns 0 both outside the layout and in the gaps between
    // keys.
    const int number = KeyAt(event->position());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (number == 0) {
        // Empty space: a rubber band, adding to the selection with Ctrl.
        banding_ = true;
        bandStart_ = event->position().toPoint();
        // With Ctrl, the band adds to the current selection. Without Ctrl, the selection is
        // cleared and the band starts from nothing.
        bandBase_ =
            (modifiers & Qt::ControlModifier) ? selected_ : std::array<bool, KeyCount + 1>{};
        // The rubber band is created on the first drag and reused after that. It is parented to
        // the widget.
        if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
        band_->setGeometry(QRect(bandStart_, QSize()));
        band_->show();
        if (!(modifiers & Qt::ControlModifier)) ClearSelection();
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        anchor_ = number;
        // Ctrl+click moves the anchor to this key as well, so a Shift+click afterwards ranges from
        // here.
        SetSelected(number, !IsSelected(number));
    } else if ((modifiers & Qt::ShiftModifier) && anchor_ > 0) {
        std::array<bool, KeyCount + 1> next{};
        for (int n = std::min(anchor_, number); n <= std::max(anchor_, number); ++n)
            next[size_t(n)] = true;
        if (next != selected_) {
            selected_ = next;
            update();
            emit selectionChanged();
        }
    } else {
        SelectOnly(number);
        // keyClicked is emitted only for a plain click, after SelectOnly, and even when the
        // selection did not change.
        emit keyClicked(number);
    }
}

void TKeyboardCtrl::mouseMoveEvent(QMouseEvent* event) {
    // The banding_ check also keeps band_ from being used before it has been created.
    if (!banding_) return;
    const QRect band = QRect(bandStart_, event->position().toPoint()).normalized();
    band_->setGeometry(band);
    // Each move recomputes the selection from the base, so keys the band no longer touches drop
    // out again. A key counts as soon as the band intersects it, not only when the band covers it.
    std::array<bool, KeyCount + 1> next = bandBase_;
    for (int number = 1; number <= KeyCount; ++number)
        if (KeyRect(number).intersects(band)) next[size_t(number)] = true;
    if (next != selected_) {
        selected_ = next;
        update();
        emit selectionChanged();
    }
}

void TKeyboardCtrl::mouseReleaseEvent(QMouseEvent*) {
    // A release of any button ends banding. The selection made during the drag stays.
    if (!banding_) return;
    banding_ = false;
    band_->hide();
}

}  // namespace cadenzo
