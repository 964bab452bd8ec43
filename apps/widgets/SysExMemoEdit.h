#pragma once
// The hexadecimal field of the system-exclusive dialog: the message it owns shown as two-digit
// bytes separated by blanks, and read back after every change of the text. Only hexadecimal
// digits (shown upper-case), blanks and Backspace can be typed; there are no line breaks.

#include <QPlainTextEdit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace cadenzo {

class TSysExEvent;

class TSysExMemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // How the text last read turned out.
    enum TReading : int {
        rdNoBytes,   // nothing to read: the message stays as it was
        rdTaken,     // the bytes became the message
        rdNoStartF0  // the bytes do not begin with F0: the message stays as it was
    };

    explicit TSysExMemoEdit(QWidget* parent = nullptr);
    ~TSysExMemoEdit() override;

    // Copies the message and shows it.
    void SetEvent(const TSysExEvent& event);
    // Shows the message anew after it was changed through Event().
    void ShowMessage();
    const TSysExEvent& Event() const { return *event_; }
    TSysExEvent& Event() { return *event_; }
    TReading LastReading() const { return reading_; }

signals:
    // The text was read again (the message may or may not have changed).
    void messageRead();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void readText();

    std::unique_ptr<TSysExEvent> event_;
    TReading reading_ = rdNoBytes;
    bool showing_ = false;
};

// Every byte as two upper-case hexadecimal digits followed by a blank.
QString HexBytesText(std::span<const uint8_t> bytes);
// Left to right: two hexadecimal digits in a row make a byte; a single digit followed by
// anything else is a byte of its own value; a single digit at the very end is dropped.
std::vector<uint8_t> ReadHexBytes(const QString& text);

}  // namespace cadenzo
