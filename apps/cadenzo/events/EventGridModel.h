#pragma once
// The table behind the event list: one row per event of the shown track that passes the
// filter, in track order. The model keeps only the list of those events (rebuilt in one pass
// over the track) and makes each cell's text when the view asks for it, so that scrolling a
// track of a million events costs no rebuild. An empty list still shows one empty row.
//
// The shown list points into the track: whoever changes the track calls Rebuild before the
// view paints again.

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "apps/cadenzo/events/EventFilter.h"

namespace cadenzo {

class TMidiSeq;
class TTrack;
class TTrackEvent;

class TEventGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn : int {
        colTime = 0,
        colPosition,
        colType,
        colChannel,
        colDescription,
        colData,
        ColumnCount
    };

    explicit TEventGridModel(TMidiSeq& seq, QObject* parent = nullptr);

    TMidiSeq& Sequence() const { return seq_; }
    // The track shown (0 is the conductor); takes effect at the next Rebuild.
    void SetTrack(int index) { trackIndex_ = index; }
    int TrackIndex() const { return trackIndex_; }
    // The shown track; nullptr when the sequence has no track of that index any more.
    TTrack* Track() const;

    TEventFilter& Filter() { return filter_; }
    const TEventFilter& Filter() const { return filter_; }

    // Walks the track once and keeps the events the filter accepts.
    void Rebuild();
    int RebuildCount() const { return rebuildCount_; }

    int ShownCount() const { return static_cast<int>(shown_.size()); }
    // nullptr for the empty row and rows beyond the list.
    TTrackEvent* EventAt(int row) const;
    // The row of an event of the shown list, -1 when it is not shown. The event is not read:
    // time is where to look first (the event's time when it was last seen), and the pointer is
    // only compared, so an event that has since been freed is simply not found.
    int RowOf(const TTrackEvent* event, int32_t time) const;

    // How many bytes of a system-exclusive message the "Data" cell shows (as many as fit).
    void SetSysExBytesShown(int count);
    int SysExBytesShown() const { return sysExBytesShown_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString cellText(const TTrackEvent& event, int column) const;

    TMidiSeq& seq_;
    int trackIndex_ = 0;
    TEventFilter filter_;
    std::vector<TTrackEvent*> shown_;
    int rebuildCount_ = 0;
    int sysExBytesShown_ = 32;
};

}  // namespace cadenzo
