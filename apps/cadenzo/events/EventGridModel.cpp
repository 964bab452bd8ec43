/*
 * Presents one track of the sequence as a flat six-column Qt table. Rebuild resets the model and
 * refills shown_ with pointers to the track's events, copying all of them when the "All" bit is
 * set and otherwise asking the filter about each one. data and headerData format a cell from those
 * pointers only when the view asks, through cellText and the sequence's environment, tempo map and
 * position text. RowOf maps an event back to its row from a time hint.
 */
#include "apps/cadenzo/events/EventGridModel.h"

#include <algorithm>
#include <string>

#include "core/FileText.h"
#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// The events describe themselves in UTF-8 (their file texts decoded); a cell is one line.
QString displayText(const std::string& text) {
    return QString::fromStdString(OneLineText(text));
}

// A tip shows a whole system-exclusive message up to this many bytes.
constexpr int kTipSysExBytes = 1024;

}  // namespace

TEventGridModel::TEventGridModel(TMidiSeq& seq, QObject* parent)
    : QAbstractTableModel(parent), seq_(seq) {}

// Checked on each call: with three tracks, an index of 3 or -1 gives nullptr, and Rebuild then
// leaves the list empty.
TTrack* TEventGridModel::Track() const {
    return trackIndex_ >= 0 && trackIndex_ < seq_.TrackCount() ? &seq_.Track(trackIndex_) : nullptr;
}

void TEventGridModel::Rebuild() {
    // beginResetModel comes before shown_ is cleared, since Qt needs a reset announced before the
    // data behind it changes.
    beginResetModel();
    shown_.clear();
    if (const TTrack* track = Track()) {
        if (filter_.Has(fbAll)) {
            shown_.assign(track->begin(), track->end());
        } else {
            for (TTrackEvent* e : *track)
                if (filter_.Accepts(*e)) shown_.push_back(e);
        }
    }
    // Counted even when there is no track, so each call shows in RebuildCount.
    ++rebuildCount_;
    endResetModel();
}

TTrackEvent* TEventGridModel::EventAt(int row) const {
    return row >= 0 && row < ShownCount() ? shown_[static_cast<size_t>(row)] : nullptr;
}

int TEventGridModel::RowOf(const TTrackEvent* event, int32_t time) const {
    if (!event) return -1;
    // The list is in time order: look among the events at that time first.
    auto it = std::lower_bound(shown_.begin(), shown_.end(), time,
                               [](const TTrackEvent* e, int32_t t) { return e->Time < t; });
    // The lower_bound needs shown_ sorted by Time. With times 0, 0, 96, 96, 192 and a hint of 96,
    // the scan checks rows 2 and 3 and stops at the 192.
    for (; it != shown_.end() && (*it)->Time == time; ++it)
        if (*it == event) return static_cast<int>(it - shown_.begin());
    // The event moved since the hint was taken, or is not shown: a linear search over the whole
    // list.
    const auto found = std::find(shown_.begin(), shown_.end(), event);
    return found == shown_.end() ? -1 : static_cast<int>(found - shown_.begin());
}

void TEventGridModel::SetSysExBytesShown(int count) {
    // A count of 0 or below becomes 1, and an unchanged count signals nothing. Only the Data
    // column's display text is signalled, and not on an empty list, where the last row would be
    // -1.
    count = std::max(1, count);
    if (count == sysExBytesShown_) return;
    sysExBytesShown_ = count;
    if (!shown_.empty())
        emit dataChanged(index(0, colData), index(ShownCount() - 1, colData), {Qt::DisplayRole});
}

int TEventGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(1, ShownCount());
}

int TEventGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TEventGridModel::cellText(const TTrackEvent& e, int column) const {
    const TMidiEnvironment& env = seq_.Environment();
    switch (column) {
        case colTime:
            return QString::fromStdString(SecondsText(seq_.SecondsAt(e.Time)));
        case colPosition:
            return QString::fromStdString(seq_.PositionText(e.Time));
        case colType:
            return QString::fromLatin1(EventTypeText(e));
        case colChannel:
            return QString::fromStdString(e.ChannelText(env));
        case colDescription:
            return displayText(e.Description(env));
        case colData:
            return displayText(EventGridDataText(e, env, sysExBytesShown_));
        default:
            return {};
    }
}

QVariant TEventGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TTrackEvent* e = EventAt(index.row());
    // Rows without an event get an empty display string and no tip. Only Description and Data
    // carry tips, and a system-exclusive Data tip is built anew with kTipSysExBytes: with 32 bytes
    // in the cell, the tip shows up to 1024.
    switch (role) {
        case Qt::DisplayRole:
            return e ? cellText(*e, index.column()) : QString();
        case Qt::ToolTipRole:
            if (!e) return {};
            if (index.column() == colData && e->IsSysEx())
                return displayText(EventGridDataText(*e, seq_.Environment(), kTipSysExBytes));
            if (index.column() == colDescription || index.column() == colData)
                return cellText(*e, index.column());
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == colTime)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant TEventGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display text is given; the titles follow the order of TColumn.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titles[ColumnCount] = {"Time", "Position",    "Type",
                                                    "Ch",   "Description", "Data"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

}  // namespace cadenzo
