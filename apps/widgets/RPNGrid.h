#pragma once
// The grid of a track's RPN or NRPN list: one row per entry (its number MSB and LSB, its data
// MSB and LSB, and the two data bytes combined), then a row for the next entry, which is added
// to the list as soon as its number and data MSB are filled in. Values show in decimal or, with
// the hexadecimal display base, as "$" and hex digits; a typed value must be a whole number
// 0-127. Delete removes the current entry; dragging a row moves its entry. Every change raises
// changed().

#include <QTableWidget>

#include "core/MidiParams.h"

namespace cadenzo {

class TRPNGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TRPNGrid(QWidget* parent = nullptr);

    void SetList(const TPNList& list);
    const TPNList& List() const { return list_; }
    uint32_t PendingEntry() const { return pending_; }

    void SetHexadecimal(bool hex);
    bool Hexadecimal() const { return hex_; }

    // A typed cell (row, column 1-4): "12" or, hexadecimal, "$0C"; false (and nothing changed)
    // unless it reads as 0-127.
    bool EnterValue(int row, int column, const QString& text);
    // The next entry's number from a 14-bit parameter number, or only its MSB (for a list whose
    // LSB is the note number).
    void ChooseParameter(int number, bool msbOnly);
    // Removes the entry of the row (not the next-entry row).
    bool DeleteEntry(int row);
    bool MoveEntry(int from, int to);

    // "12" or "$0C"; column 5's combined value has 4 hex digits. Empty for "not set".
    QString ValueText(int value, bool combined = false) const;

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refill();
    void fillRow(int row, uint32_t entry, bool pending);

    TPNList list_;
    uint32_t pending_ = TPNList::EmptyEntry;
    bool hex_ = false;
    bool filling_ = false;
    int dragRow_ = -1;
};

}  // namespace cadenzo
