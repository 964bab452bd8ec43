/*
 * Shows one output port's system-exclusive messages in a read-only table that selects whole rows,
 * and turns drags within it into requests to reorder. The private TModel holds the sequence, the
 * shown port, the Init/All flag and the event pointers from SysExRows. The view reads its rows,
 * current event and selection through that list. ShowPort and Rebuild reset the model and then
 * find the current event again by pointer, because a reset drops the view's current index. A drag
 * carries only a row number in a private MIME type, and a drop emits rowMoved instead of changing
 * the model.
 */
#include "apps/cadenzo/sysex/SysExGrid.h"

#include <QAbstractTableModel>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"
#include "seq/SysExPageEdits.h"

namespace cadenzo {

namespace {
// The data of this format is the source row number written as decimal text.
constexpr const char* rowMime = "application/x-cadenzo-sysex-row";
}

class TSysExGrid::TModel final : public QAbstractTableModel {
public:
    explicit TModel(TMidiSeq& seq, QObject* parent) : QAbstractTableModel(parent), seq_(seq) {}

    // Replaces the whole row list inside a model reset, so views drop every index and selection
    // that referred to the old rows.
    void Show(int port, bool initialOnly) {
        beginResetModel();
        port_ = port;
        initialOnly_ = initialOnly;
        rows_ = SysExRows(seq_, port_, initialOnly_);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const names[5] = {"", "Track", "Position", "Description", "Data"};
        // Column 0 has an empty heading and no data; the view fixes it at 12 pixels wide.
        return names[section];
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const TTrackEvent* e = rows_[static_cast<size_t>(index.row())];
        switch (index.column()) {
            case 1: {
                const TTrack* owner = OwnerTrack(seq_, e);
                // A message with no owner track, or an index below zero, is shown under track 0's
                // name.
                const int track = owner ? seq_.IndexOfTrack(owner) : 0;
                return QString::fromStdString(seq_.TrackDisplayName(std::max(track, 0)));
            }
            case 2:
                return QString::fromStdString(seq_.PositionText(e->Time));
            case 3:
                return QString::fromStdString(e->Description(seq_.Environment()));
            case 4: {
                // As many bytes as a wide cell shows; the view cuts the rest off.
                QString text;
                const auto bytes = static_cast<const TSysExEvent*>(e)->Bytes();
                // Each byte becomes two lower-case hex digits and a space, for at most 512 bytes:
                // three bytes 0x41 0x10 0x42 give "41 10 42 ".
                for (size_t i = 0; i < bytes.size() && i < 512; ++i)
                    text += QString::asprintf("%.2x ", bytes[i]);
                return text;
            }
            default:
                return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Drops are allowed anywhere, including the empty area below the last row, which dropEvent
        // maps to the last row. Only real cells can start a drag.
        Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
        if (index.isValid()) flags |= Qt::ItemIsDragEnabled;
        return flags;
    }
    QStringList mimeTypes() const override { return {rowMime}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        if (indexes.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        // Only the first index's row is sent. With whole-row selection, all indexes of a one-row
        // drag share that row.
        data->setData(rowMime, QByteArray::number(indexes.front().row()));
        return data;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    TMidiSeq& seq_;
    int port_ = 0;
    bool initialOnly_ = false;
    std::vector<TTrackEvent*> rows_;
};

TSysExGrid::TSysExGrid(TMidiSeq& seq, QWidget* parent)
    : QTableView(parent), model_(new TModel(seq, this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultSectionSize(150);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 12);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    setColumnWidth(1, 100);
    setColumnWidth(3, 320);  // the XG texts are long
    setWordWrap(false);
}

void TSysExGrid::ShowPort(int port, bool initialOnly) {
    // The current event is saved as a pointer before the reset. If it is no longer listed
    // afterwards, nothing becomes current.
    const TTrackEvent* current = CurrentEvent();
    model_->Show(port, initialOnly);
    SetCurrentEvent(current);
}

void TSysExGrid::Rebuild() {
    ShowPort(model_->port_, model_->initialOnly_);
}

int TSysExGrid::Port() const {
    return model_->port_;
}

bool TSysExGrid::InitialOnly() const {
    return model_->initialOnly_;
}

const std::vector<TTrackEvent*>& TSysExGrid::Rows() const {
    return model_->rows_;
}

int TSysExGrid::CurrentRow() const {
    const int row = currentIndex().row();
    // Any row outside rows_, such as one left over from an earlier list, counts as none (-1).
    return row >= 0 && row < static_cast<int>(Rows().size()) ? row : -1;
}

TTrackEvent* TSysExGrid::CurrentEvent() const {
    const int row = CurrentRow();
    return row < 0 ? nullptr : Rows()[static_cast<size_t>(row)];
}

void TSysExGrid::SetCurrentEvent(const TTrackEvent* event) {
    const auto& rows = Rows();
    const auto at = std::find(rows.begin(), rows.end(), event);
    if (at == rows.end()) return;
    selectRow(static_cast<int>(at - rows.begin()));
}

std::vector<TTrackEvent*> TSysExGrid::SelectedEvents() const {
    std::vector<TTrackEvent*> events;
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows() need not come in table order, so sorting restores it: rows 5 and 2 give the
    // events of rows 2 and 5.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        events.push_back(Rows()[static_cast<size_t>(row)]);
    // With no selection the current row stands in, so commands still act on the highlighted
    // message.
    if (events.empty() && CurrentEvent()) events.push_back(CurrentEvent());
    return events;
}

void TSysExGrid::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that started in this same grid are accepted.
    if (event->mimeData()->hasFormat(rowMime) && event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSysExGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(rowMime) && event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSysExGrid::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(rowMime) || event->source() != this) {
        event->ignore();
        return;
    }
    const int from = event->mimeData()->data(rowMime).toInt();
    int to = indexAt(event->position().toPoint()).row();
    // A drop below the last row targets the last row: with eight rows, row 7.
    if (to < 0) to = static_cast<int>(Rows().size()) - 1;
    event->setDropAction(Qt::CopyAction);  // the view itself removes nothing
    event->accept();
    // Dropping a row on itself emits nothing. Dragging row 3 onto row 1 emits rowMoved(3, 1), and
    // the page performs the reorder.
    if (from != to) emit rowMoved(from, to);
}

}  // namespace cadenzo
