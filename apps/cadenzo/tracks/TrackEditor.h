#pragma once
// The grid of the "Tracks" page: every track of the song in a row, every TTrackControl a
// column. Cells are edited in place (a name, a spinner, a drop-down list of the ports), by a
// click (on/off buttons), by dragging a slider, or, for the voice, in the voice chooser. A row
// dragged onto another moves its track there; with Ctrl held it is merged into that track. The
// column set can be changed in the column dialogs, and loaded from and saved to column-set
// files.

#include <QTableView>
#include <functional>

#include "apps/cadenzo/tracks/TrackControl.h"

namespace cadenzo {

class TMidiOutputs;
class TMidiSeq;
class TTrackGridModel;
class TTransport;

class TTrackEditor : public QTableView {
    Q_OBJECT
public:
    TTrackEditor(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                 QWidget* parent = nullptr);

    TTrackGridModel& Model() const { return *model_; }
    const std::vector<TTrackControl>& Columns() const;

    // --- the column set -----------------------------------------------------------------------
    void SetColumns(std::vector<TTrackControl> columns);
    void DefaultColumns();
    // Reads a column-set file; a file that breaks off keeps the columns read before the fault
    // and throws EColumnSetReadError. A file without a single column (not a column set) throws
    // it too and leaves the columns unchanged, as does one that cannot be read at all
    // (ECadenzoError).
    void LoadColumnSet(const std::string& path);
    // Throws ECadenzoError when the file cannot be written.
    void SaveColumnSet(const std::string& path) const;
    // The width a column takes when its ColumnWidth is 0.
    int ContentWidth(const TTrackControl& column) const;

    // --- commands -----------------------------------------------------------------------------
    // The track of the current row (0 is the keyboard track).
    int CurrentTrack() const;
    void SetCurrentTrack(int track);
    // Deletes the current row's track ("Delete Track"); refused for the keyboard track, while
    // a cell is being edited and while another control has the focus. True when deleted.
    bool DeleteCurrentTrack();
    // Moves (or with merge, merges) the track of row from to row to: the keyboard track neither
    // moves nor takes a track.
    bool DropRow(int from, int to, bool merge);
    // The column dialogs: a new column at the current column (at least column 1, before the
    // last), the current column's properties, deleting the current column.
    void NewColumn();
    void ColumnProperties(int column);
    void DeleteColumn(int column);
    // Opens the voice chooser for the row's track.
    void ChooseVoice(int row);

    // Asks for a column in a dialog; tests answer it themselves.
    std::function<bool(TTrackControl& column, bool isNew)> AskColumn;
    // Shows the voice chooser for a row; tests answer it themselves.
    std::function<void(int row)> ShowVoiceChooser;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool isSlider(int column) const;
    bool isButton(int column) const;
    void setSliderFromX(int row, int column, int x);
    void applyColumnWidths();

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TTrackGridModel* model_;
    bool applyingWidths_ = false;
    // A slider being dragged, or a row being dragged (-1: none).
    int sliderRow_ = -1, sliderColumn_ = -1;
    int dragRow_ = -1;
    QPoint dragStart_;
    bool dragging_ = false;
};

}  // namespace cadenzo
