#pragma once
// The grid of the Measures page: one row per track (the conductor first), one column per
// measure, each cell the number of events the track holds in the measure; the conductor row
// also shows where time signatures start and fills a measure cut short by the next signature
// in red. A rectangle of cells is the range the measure operations of the sequence work on;
// time signatures are typed straight into the conductor row. The counts are recounted once
// per change of the song, never while painting or scrolling.

#include <QAbstractTableModel>
#include <QTableView>

class QAbstractButton;
#include <string>

#include "apps/cadenzo/measures/MeasureCounts.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

class TClipboard;

class TMeasureGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnStep = 100;

    TMeasureGridModel(const TMidiSeq& seq, QObject* parent = nullptr);

    void Recount();
    const TMeasureCounts& Counts() const { return counts_; }
    // Columns: at least ColumnStep and a whole number of steps beyond the song's measures.
    void GrowTo(int column);
    void SetPositionsFromZero(bool on);
    bool PositionsFromZero() const { return fromZero_; }
    void SetRedError(bool on);
    // The column whose header shows the play position (-1: none).
    void SetPlayMeasure(int measure);
    int PlayMeasure() const { return playMeasure_; }
    // The text being typed into the conductor cell of the measure (-1: none).
    void SetTyped(int measure, const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TMidiSeq& seq_;
    TMeasureCounts counts_;
    std::vector<QString> trackNames_;
    int columns_ = ColumnStep;
    bool fromZero_ = false;
    bool redError_ = true;
    int playMeasure_ = -1;
    int typedMeasure_ = -1;
    QString typed_;
};

class TMeasureEdit : public QTableView {
    Q_OBJECT
public:
    TMeasureEdit(TMidiSeq& seq, TClipboard& clipboard, QWidget* parent = nullptr);
    static constexpr const char* CornerText = "Track\\Measure";

    TMeasureGridModel& Grid() const { return *model_; }
    // "Replace", "Insert" or "Merge": how Paste puts measures in.
    TMidiSeq::TPasteMode PasteType = TMidiSeq::pmReplace;

    // The selected measures and tracks (the current cell when nothing is selected).
    TMeasureRange SelectedRange() const;
    // The first measure of the selection, where pastes and inserts go.
    int CurrentMeasure() const;
    int CurrentTrack() const;
    // Selects measures first..last of tracks firstTrack..lastTrack and makes the first cell
    // current; the grid scrolls so that the first selected measure shows.
    void Select(const TMeasureRange& range);
    void SetCurrentMeasure(int measure);
    void SelectAllCells();
    // Shows the play position: the header of the measure that holds the tick (negative: none).
    void SetPlayPosition(int32_t tick);

    // The measure operations on the selection.
    bool Copy();
    bool Cut();
    bool Paste() { return PasteAs(PasteType); }
    bool PasteAs(TMidiSeq::TPasteMode mode);
    bool CanPaste() const;
    void Delete();
    void RemoveSelected();
    void InsertMeasures(int start, int count, int numerator, int denominatorPower);

    // The time signature being typed into the conductor row, not yet applied.
    const QString& TypedText() const { return typed_; }
    // Applies the typed signature to the selected measures; a text that is not a signature
    // changes nothing and is reported through signatureRefused. Clears the typed text.
    bool ApplyTyped();

signals:
    void trackSelected(int track);
    void signatureRefused(const QString& message);
    void statusText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Draws "Track\Measure" on the corner button, which has no text of its own.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void songChanged(const TSequenceChange& change);
    bool conductorOnly() const;
    void setTyped(const QString& text);

    TMidiSeq& seq_;
    TClipboard& clipboard_;
    TMeasureGridModel* model_;
    QAbstractButton* corner_ = nullptr;
    QString typed_;
    int typedMeasure_ = -1;
    // The selected measures when typing began: leaving the cell with the keyboard moves the
    // selection before the text is applied.
    int typedFirst_ = -1, typedLast_ = -1;
    bool applying_ = false;
    bool restoring_ = false;
    TSubscription changes_;
};

}  // namespace cadenzo
