#pragma once
// The main window's "Events" page: the filter tool bar over the event grid of one track, and
// the edits the Edit and Events menus call on it (delete, cut, copy, paste normal, before or
// after the current row, insert an event from a dialog, replace the current event by an edited
// copy). Each edit is one undoable command of the sequence. The page redraws its grid whenever
// the sequence announces a change of events, whoever made it.

#include <QWidget>
#include <memory>

#include "apps/cadenzo/MainPage.h"
#include "apps/cadenzo/events/EventFilter.h"
#include "seq/MidiSeq.h"
#include "seq/SequenceChange.h"

class QAction;
class QComboBox;
class QToolBar;

namespace cadenzo {

enum class TNewEventKind;

class TClipboard;
class TEventGrid;
class TMidiSeq;
class TTrackEvent;

class TEventsPage : public QWidget, public TMainPage {
    Q_OBJECT
public:
    TEventsPage(TMidiSeq& seq, TClipboard& clipboard, QWidget* parent = nullptr);

    // The track shown (0 is the conductor); out-of-range indexes are clamped.
    void SetTrack(int index);
    int TrackIndex() const;

    TTrackEvent* CurrentEvent() const;
    void SelectAll();

    void DeleteSelected();
    void CutSelected();
    void CopySelected();
    // A clipboard that cannot be read is reported in a message box; the track stays as it was.
    void Paste(TMidiSeq::TEventPasteMode mode);
    bool CanPaste() const;

    // Adds the event at its time ("Create Event") and makes it current.
    void InsertEvent(std::unique_ptr<TTrackEvent> event);
    // Gives the current event the content of edited ("Set Event Properties"); without a
    // current event the edited one is inserted instead.
    void ReplaceCurrent(std::unique_ptr<TTrackEvent> edited);
    // A new event of the kind from its dialog (textType: the meta type of a text), inserted.
    void NewEvent(TNewEventKind kind, int textType = 0);
    // The current event's dialog; on OK the edited copy takes its place.
    void EditCurrent();

    TEventGrid& Grid() const { return *grid_; }
    // The tool-bar button of a filter bit (0..11).
    QAction* FilterAction(int bit) const;
    // The chosen-type list of "One" (0) or "Two" (1).
    QComboBox* ChosenTypeBox(int which) const;

    // The main window's page (TMainPage).
    void FillEditMenu(QMenu* menu) override;
    TViewMode ViewMode() const override { return vmEventList; }
signals:
    void propertiesRequested();
    void currentEventChanged();

private:
    void offerCommands();
    QToolBar* buildToolBar();
    QComboBox* buildChosenTypeBox(int which);
    void filterButtonTriggered(int bit, bool on);
    void chosenTypePicked(int which, int choice);
    void syncToolBar();
    void showError(const QString& title, const QString& text);

    TMidiSeq& seq_;
    TClipboard& clipboard_;
    TEventGrid* grid_;
    QAction* filterActions_[EventFilterBitCount] = {};
    QComboBox* chosenBoxes_[2] = {};
    TSubscription seqChanges_;
};

}  // namespace cadenzo
