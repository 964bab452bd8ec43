/*
 * Shows the message it owns as spaced hexadecimal bytes and reads the text back into it after
 * every edit; keyPressEvent and insertFromMimeData let only hexadecimal digits and blanks into the
 * text. ShowMessage sets showing_ around setPlainText, so the textChanged it raises is not read
 * back. Every other text change runs readText, which records the outcome in reading_ and then
 * emits messageRead.
 */
#include "apps/widgets/SysExMemoEdit.h"

#include <QKeyEvent>
#include <QMimeData>

#include "core/TrackEvent.h"

namespace cadenzo {

namespace {

// The value 0 to 15 of a hexadecimal digit in either case, else -1; the key and paste filters
// treat any -1 as a character to refuse.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

}  // namespace

QString HexBytesText(std::span<const uint8_t> bytes) {
    QString text;
    // Three characters a byte: two digits and a blank.
    text.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (uint8_t b : bytes)
        text += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

std::vector<uint8_t> ReadHexBytes(const QString& text) {
    std::vector<uint8_t> bytes;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int high = hexValue(text[i]);
        if (high < 0) continue;
        if (i + 1 >= n) break;  // a lone digit at the very end is still being typed
        const int low = hexValue(text[i + 1]);
        // A digit followed by a non-digit is a byte of its own value: "F0 7 F7" gives F0, 07, F7,
        // and "F 7" gives only 0F, since the final 7 is a lone digit at the end.
        if (low < 0) {
            bytes.push_back(static_cast<uint8_t>(high));
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + low));
            // The low digit has been used; skip it.
            ++i;
        }
    }
    return bytes;
}

TSysExMemoEdit::TSysExMemoEdit(QWidget* parent)
    : QPlainTextEdit(parent), event_(std::make_unique<TSysExEvent>()) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    QFont fixed = font();
    fixed.setFamily(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    setFont(fixed);
    // Room for sixteen bytes a line and a few lines.
    const QFontMetrics metrics(fixed);
    setMinimumSize(metrics.horizontalAdvance(QStringLiteral("00 ")) * 16 + 40,
                   metrics.lineSpacing() * 4 + 12);
    connect(this, &QPlainTextEdit::textChanged, this, &TSysExMemoEdit::readText);
}

TSysExMemoEdit::~TSysExMemoEdit() = default;

void TSysExMemoEdit::SetEvent(const TSysExEvent& event) {
    event_->Assign(event);
    ShowMessage();
}

void TSysExMemoEdit::ShowMessage() {
    // Without this flag, readText would re-read the text just set and emit messageRead for a
    // change the user never made.
    showing_ = true;
    setPlainText(event_->SysExLength > 0 ? HexBytesText(event_->Bytes()) : QString());
    showing_ = false;
    // Set here because readText returned early while the text was being set.
    reading_ = event_->SysExLength > 0 ? rdTaken : rdNoBytes;
}

void TSysExMemoEdit::readText() {
    if (showing_) return;
    const std::vector<uint8_t> bytes = ReadHexBytes(toPlainText());
    if (bytes.empty()) {
        reading_ = rdNoBytes;
    } else if (bytes.front() != 0xF0) {
        reading_ = rdNoStartF0;
    } else {
        event_->SetData(bytes);
        reading_ = rdTaken;
    }
    // Emitted for failed readings too; listeners tell them apart through LastReading.
    emit messageRead();
}

void TSysExMemoEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // No line breaks or tabs: the dialog's default button and the focus chain take them.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
        key == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    const QString typed = event->text();
    const bool character = typed.size() == 1 && typed[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!character) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed[0].toUpper();
    // Lower-case digits are typed as upper-case; any other printable character is swallowed, and
    // the event is accepted so that no parent widget receives it.
    if (hexValue(c) >= 0 || c == QLatin1Char(' ')) insertPlainText(QString(c));
    event->accept();
}

void TSysExMemoEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    QString text = source->text().toUpper();
    // Pasted non-hexadecimal characters become blanks, so "f0,43" arrives as "F0 43".
    for (QChar& c : text)
        if (hexValue(c) < 0) c = QLatin1Char(' ');
    insertPlainText(text);
}

}  // namespace cadenzo
