#pragma once
// The main window's "Notes" page: the velocity tool bar (the box, its up/down control and the
// three presets), the snap controls and the view's switches, the piano roll, the velocity lane
// under it and, with "Show Controls", the controller lane, all on one time axis; scroll bars
// for time and rows.

#include <QWidget>

#include "apps/cadenzo/MainPage.h"
#include "seq/SequenceChange.h"

class QComboBox;
class QScrollBar;
class QSplitter;
class QSpinBox;
class QToolBar;
class QAction;

namespace cadenzo {

class TClipboard;
class TControlLanes;
class TMidiOutputs;
class TMidiSeq;
class TSnap;
struct TNoteViewSettings;
class TSqControlEdit;
class TSqNoteEdit;
class TSqTimeControl;
class TSqVelocityLane;
class TTimeRuler;

class TNotesPage : public QWidget, public TMainPage {
    Q_OBJECT
public:
    TNotesPage(TMidiSeq& seq, TMidiOutputs& outputs, TSnap& snap, TClipboard& clipboard,
               QWidget* parent = nullptr);

    void SetTrack(int index);
    TSqNoteEdit& NoteEdit() const { return *notes_; }
    // The first controller lane, and all of them.
    TSqControlEdit& Lane() const;
    TControlLanes& Lanes() const { return *lanes_; }
    TSqVelocityLane& VelocityLane() const { return *velocities_; }
    TTimeRuler& Ruler() const { return *ruler_; }
    bool ShowControls() const;
    void SetShowControls(bool on);
    void SetTopToBottom(bool on);
    // A row for every note, also those the kit has none for (the tool bar's "All Notes").
    bool ShowAllNotes() const { return showAllNotes_->isChecked(); }
    void SetShowAllNotes(bool on);
    // The switches of the "View" drop-down and the lanes beyond the first, kept between runs.
    void ApplyView(const TNoteViewSettings& view);
    TNoteViewSettings View() const;
    // Smooth following of the play position: the notes' own, the lane's (the controller
    // editors' setting).
    void SetSmoothFollow(bool notes, bool lane);
    // The row order of drum kits, which tracks on a drum channel of their port show.
    void SetDrumTopToBottom(bool on);
    // The presets of the three velocity buttons.
    int NominalVelocity = 64;
    int SingleAccentVelocity = 96;
    int DoubleAccentVelocity = 127;
    QSpinBox* VelocityBox() const { return velocityBox_; }
    // Opens the snap settings in a dialog.
    void EditSnap();
    // The snap controls show the snap setting again (after "Note Snap Enabled").
    void SnapChanged();
    void SetPlayPosition(int32_t tick);

    // The main window's page (TMainPage).
    bool TakeSpace() override;
    void FillEditMenu(QMenu* menu) override;
    TViewMode ViewMode() const override { return vmNotes; }
signals:
    void statusText(const QString& text);
    void snapToggled(bool on);
    // A click on the ruler chose a play position (ticks).
    void playPositionChosen(int32_t tick);

private:
    void addViewMenu(QToolBar& bar);
    void offerCommands();
    void applyKits();
    void quantize();
    void selectTimeRange();
    void syncScrollBars();
    // What one view of the time axis shows, the others show too.
    void coupleTimeAxes();
    void coupleTimeAxis(TSqTimeControl& view);

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TSnap& snap_;
    TSqNoteEdit* notes_;
    TControlLanes* lanes_;
    TSqVelocityLane* velocities_;
    TTimeRuler* ruler_;
    QSplitter* splitter_;
    QSpinBox* velocityBox_;
    QAction* snapAction_;
    QComboBox* snapInterval_;
    QAction* showControls_;
    QAction* showAllNotes_;
    QAction* followPlay_;
    QAction* hearNotes_;
    QAction* ghostNotes_;
    QAction* velocityColours_;
    QAction* showVelocities_;
    QScrollBar* hScroll_;
    QScrollBar* vScroll_;
    bool topToBottom_ = true;
    bool drumTopToBottom_ = false;
    bool syncing_ = false;
    TSubscription changes_;
};

}  // namespace cadenzo
