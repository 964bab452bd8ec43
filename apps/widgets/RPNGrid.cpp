/*
 * Edits a list of parameter-number entries as a table whose last row builds the next entry. Each
 * entry packs four bytes into a uint32_t: byte 0 is the number MSB, 1 the number LSB, 2 the data
 * MSB and 3 the data LSB. Every change goes to list_ or pending_, then refill() rebuilds all items
 * and changed() is emitted. filling_ stops the itemChanged handler from treating refill's own
 * setItem calls as user edits. Delete and drag act only on committed entries.
 */
#include "apps/widgets/RPNGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace cadenzo {
namespace {

// Not-set markers: 127 for the number bytes, and 129 or more for the data bytes, so 127 stays a
// valid data value.
constexpr int kNotSetNumber = 127;
constexpr int kNotSetData = 129;

// Replaces the byte at index (counted from the low byte) with value's low 8 bits, e.g.
// withByte(0x11223344, 1, 5) gives 0x11220544.
uint32_t withByte(uint32_t entry, int index, int value) {
    const int shift = 8 * index;
    return (entry & ~(0xFFu << shift)) | (static_cast<uint32_t>(value & 0xFF) << shift);
}

}  // namespace

TRPNGrid::TRPNGrid(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(6);
    setHorizontalHeaderLabels({"#", "MSB", "LSB", "Data MSB", "Data LSB", "Data Combined"});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_) return;
        // A rejected edit refills the grid, so the cell shows the stored value again instead of
        // the typed text.
        if (!EnterValue(item->row(), item->column(), item->text())) refill();
    });
    refill();
}

void TRPNGrid::SetList(const TPNList& list) {
    list_ = list;
    pending_ = TPNList::EmptyEntry;
    refill();
}

void TRPNGrid::SetHexadecimal(bool hex) {
    hex_ = hex;
    refill();
}

QString TRPNGrid::ValueText(int value, bool combined) const {
    // e.g. 12 shows as $0C, and a combined 300 shows as $012C.
    if (hex_) return QString("$%1").arg(value, combined ? 4 : 2, 16, QChar('0')).toUpper();
    return QString::number(value);
}

void TRPNGrid::fillRow(int row, uint32_t entry, bool pending) {
    auto item = [&](int column, const QString& text, bool editable) {
        auto* cell = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (editable) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        cell->setFlags(flags);
        setItem(row, column, cell);
    };
    // The next-entry row shows no number in column 0.
    item(0, pending ? QString() : QString::number(row + 1), false);
    for (int byte = 0; byte < 4; ++byte) {
        const int value = TPNList::Byte(entry, byte);
        const bool unset = byte < 2 ? value == kNotSetNumber : value >= kNotSetData;
        // Data bytes are masked to 7 bits before display.
        item(byte + 1, unset ? QString() : ValueText(value & 0x7F), true);
    }
    const int msb = TPNList::Byte(entry, 2), lsb = TPNList::Byte(entry, 3);
    // Combined is MSB*128+LSB: data 1 and 2 give 130. The cell stays blank when either byte is
    // above 127, which includes not set.
    item(5, msb <= 127 && lsb <= 127 ? ValueText(msb * 128 + lsb, true) : QString(), false);
}

void TRPNGrid::refill() {
    filling_ = true;
    // One row per entry, plus the next-entry row.
    setRowCount(static_cast<int>(list_.Entries.size()) + 1);
    for (size_t i = 0; i < list_.Entries.size(); ++i)
        fillRow(static_cast<int>(i), list_.Entries[i], false);
    fillRow(static_cast<int>(list_.Entries.size()), pending_, true);
    filling_ = false;
}

bool TRPNGrid::EnterValue(int row, int column, const QString& text) {
    // row == size is the next-entry row and is accepted; columns 0 and 5 are read-only.
    if (column < 1 || column > 4 || row < 0 || row > static_cast<int>(list_.Entries.size()))
        return false;
    const QString trimmed = text.trimmed();
    bool ok = false;
    // A leading $ reads the rest as hex, so "$0C" gives 12.
    const int value = trimmed.startsWith('$') ? trimmed.mid(1).toInt(&ok, 16) : trimmed.toInt(&ok);
    if (!ok || value < 0 || value > 127) return false;
    if (row < static_cast<int>(list_.Entries.size())) {
        auto& entry = list_.Entries[static_cast<size_t>(row)];
        entry = withByte(entry, column - 1, value);
    } else {
        pending_ = withByte(pending_, column - 1, value);
        // Once the pending entry is complete, it is appended and a fresh empty entry begins.
        if (TPNList::IsComplete(pending_)) {
            list_.Entries.push_back(pending_);
            pending_ = TPNList::EmptyEntry;
        }
    }
    refill();
    emit changed();
    return true;
}

void TRPNGrid::ChooseParameter(int number, bool msbOnly) {
    // e.g. number 300 gives MSB 2 and LSB 44; the MSB is masked to 7 bits.
    pending_ = withByte(pending_, 0, (number / 128) & 0x7F);
    if (!msbOnly) pending_ = withByte(pending_, 1, number % 128);
    if (TPNList::IsComplete(pending_)) {
        list_.Entries.push_back(pending_);
        pending_ = TPNList::EmptyEntry;
    }
    refill();
    emit changed();
}

bool TRPNGrid::DeleteEntry(int row) {
    if (row < 0 || row >= static_cast<int>(list_.Entries.size())) return false;
    list_.Entries.erase(list_.Entries.begin() + row);
    refill();
    emit changed();
    return true;
}

bool TRPNGrid::MoveEntry(int from, int to) {
    const int count = static_cast<int>(list_.Entries.size());
    // from == to is rejected, so no change is signalled.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
    const uint32_t entry = list_.Entries[static_cast<size_t>(from)];
    list_.Entries.erase(list_.Entries.begin() + from);
    // Inserting after the erase leaves the entry at row to: moving 0 to 2 in [a,b,c] gives
    // [b,c,a].
    list_.Entries.insert(list_.Entries.begin() + to, entry);
    refill();
    emit changed();
    return true;
}

void TRPNGrid::keyPressEvent(QKeyEvent* event) {
    // While a cell is being edited, Delete goes to the editor; on the next-entry row, DeleteEntry
    // refuses.
    if (event->key() == Qt::Key_Delete && state() != EditingState && currentIndex().isValid()) {
        DeleteEntry(currentIndex().row());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TRPNGrid::mousePressEvent(QMouseEvent* event) {
    dragRow_ = rowAt(event->position().toPoint().y());
    QTableWidget::mousePressEvent(event);
}

void TRPNGrid::mouseReleaseEvent(QMouseEvent* event) {
    const int target = rowAt(event->position().toPoint().y());
    // Only a release on a different row, with no buttons still held, moves the entry; dragRow_ is
    // reset either way.
    if (dragRow_ >= 0 && target >= 0 && target != dragRow_ && (event->buttons() == Qt::NoButton))
        MoveEntry(dragRow_, target);
    dragRow_ = -1;
    QTableWidget::mouseReleaseEvent(event);
}

}  // namespace cadenzo
