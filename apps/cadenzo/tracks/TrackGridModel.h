#pragma once
// The cells of the track grid: one row per track (row 0 the keyboard track, row r track r of
// the sequence; the conductor is not shown) and one column per TTrackControl. The model reads
// every value through the sequence and writes every edit through its operations, so that each
// is one undoable command; it redraws from the sequence's change notices alone. It keeps what
// each cell showed and, on a notice, tells the view only of the rows whose cells differ, so an
// edit of one track repaints that track (and the tracks that share its setup), not the grid.
// The keyboard track is not part of the song: its edits go to it directly.

#include <QAbstractTableModel>
#include <vector>

#include "apps/cadenzo/tracks/TrackControl.h"
#include "seq/SequenceChange.h"

namespace cadenzo {

class TControlTrack;
class TMidiOutputs;
class TMidiSeq;
class TTransport;

class TTrackGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A role that gives the cell's value (channel, port, controller value, mute and solo 0/1;
    // -1: none).
    static constexpr int ValueRole = Qt::UserRole;
    // The value range of a column: slider ends and spinner limits.
    struct TRange {
        int Low = 0, High = 127;
    };

    TTrackGridModel(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                    QObject* parent = nullptr);

    // The columns; setting them redraws everything.
    const std::vector<TTrackControl>& Columns() const { return columns_; }
    void SetColumns(std::vector<TTrackControl> columns);
    const TTrackControl& Column(int column) const { return columns_[static_cast<size_t>(column)]; }
    void SetColumnWidth(int column, int width) {
        columns_[static_cast<size_t>(column)].ColumnWidth = width;
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits through the sequence: a value (ValueRole or EditRole for numbers) or a name.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The track of a row: the keyboard track for row 0.
    TControlTrack& TrackOfRow(int row) const;
    TRange RangeOf(int column) const;
    int Value(int row, int column) const;
    // Sets the cell's value; false when refused (a channel outside 0..15, a read-only column).
    bool SetValue(int row, int column, int value);
    // Mute, solo, or a controller's on/off: the other state. Solo on plays the row's track
    // alone (it becomes the current track); off plays every track again.
    void Toggle(int row, int column);
    // Whether the column's cells are edited in place by an editor (name, spinner, drop-down).
    bool EditsInPlace(int column) const;

    // Rereads every cell and tells the view of the rows that changed; returns how many did.
    int RefreshRows();
    // Rows repainted because their cells changed, since the model was made (for measuring).
    long RowsRefreshed() const { return rowsRefreshed_; }

    // The activity lights, shown beside the track numbers: the rows of the tracks that sent
    // since the last call light up and stay lit for a few calls; the others fade out. Returns
    // whether any light is on.
    bool ShowActivity(const std::vector<int>& sendingTracks);
    bool Lit(int row) const;

private:
    struct TCell {
        QString Text;
        int Value = -1;
        bool operator==(const TCell&) const = default;
    };
    TCell readCell(int row, int column) const;
    void rebuildCache();
    void sequenceChanged(const TSequenceChange& change);

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TTransport* transport_;
    std::vector<TTrackControl> columns_;
    std::vector<std::vector<TCell>> cells_;  // by row, then column
    long rowsRefreshed_ = 0;
    std::vector<uint8_t> lit_;  // by row: the calls for which the light stays on
    TSubscription subscription_;
    TListenerSubscription soloChanges_;
};

}  // namespace cadenzo
