#pragma once
// The grid of the Events page: every event of the current track that passes the filter, one
// per row, in track order (columns "Time", "Position", "Type", "Ch", "Description", "Data").
// A view over TEventGridModel; it remembers the current event so that a rebuild (another
// filter, an edit, an undo) returns to the same event, or else keeps the cursor on the same
// row within the list. Enter or a double click on an event asks for its properties.

#include <QTableView>
#include <cstdint>
#include <vector>

#include "apps/cadenzo/events/EventFilter.h"

namespace cadenzo {

class TEventGridModel;
class TMidiSeq;
class TTrack;
class TTrackEvent;

class TEventGrid : public QTableView {
    Q_OBJECT
public:
    explicit TEventGrid(TMidiSeq& seq, QWidget* parent = nullptr);

    TEventGridModel& Model() const { return *model_; }

    // Each of these rebuilds the list.
    void SetTrack(int index);
    void SetFilterBit(int bit, bool on);
    // which: 0 for "One", 1 for "Two".
    void SetChosenType(int which, const TChosenType& type);
    void Rebuild();

    int TrackIndex() const;
    TTrack* Track() const;
    bool FilterBit(int bit) const;
    TChosenType ChosenType(int which) const;

    // The event of the current row; nullptr on the empty row.
    TTrackEvent* CurrentEvent() const;
    // The current event's index in the track, -1 without one.
    int CurrentIndex() const;
    // Makes the event's row current when it is shown.
    void SetCurrentEvent(TTrackEvent* event);
    // The events of the selected rows in track order; the current event alone when no row is
    // selected.
    std::vector<TTrackEvent*> SelectedEvents() const;
    void SelectAllRows();

signals:
    void propertiesRequested();
    void currentEventChanged();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The header stretches the last column without telling: the "Data" cell's byte count is
    // fitted here as well.
    void updateGeometries() override;

private:
    void setUpColumns();
    void fitSysExBytes();
    void remember(int row);
    void setCurrentRow(int row);

    TEventGridModel* model_;
    bool rebuilding_ = false;
    // The current event as last seen: compared, never read, once the track may have changed.
    const TTrackEvent* remembered_ = nullptr;
    int32_t rememberedTime_ = 0;
    int rememberedRow_ = 0;
};

}  // namespace cadenzo
