#pragma once
// The main window's "Controls" page: the value tool bar ("Minimum", "Center", "Maximum", the
// value box, "Value Snap" with its interval, "PKP Note", "&Thin", the line tool) over the ruler
// and the controller editor, with scroll bars for time and rows. The page can show one row alone,
// as high as the page, and the starts of the track's notes behind the rows.

#include <QWidget>

#include "apps/cadenzo/MainPage.h"
#include "seq/SequenceChange.h"

class QAction;
class QComboBox;
class QScrollBar;
class QSpinBox;

namespace cadenzo {

class TClipboard;
class TMidiOutputs;
class TMidiSeq;
class TSnap;
class TSqControlEdit;
class TTimeRuler;

class TControlsPage : public QWidget, public TMainPage {
    Q_OBJECT
public:
    TControlsPage(TMidiSeq& seq, TMidiOutputs& outputs, TSnap& snap, TClipboard& clipboard,
                  QWidget* parent = nullptr);

    void SetTrack(int index);
    TSqControlEdit& Editor() const { return *editor_; }
    void SetTopToBottom(bool on);
    void SetSmoothFollow(bool on);
    void SetPlayPosition(int32_t tick);
    TTimeRuler& Ruler() const { return *ruler_; }
    QSpinBox* ValueBox() const { return valueBox_; }
    // "Value Snap" in both controller editors at once.
    void SetValueSnap(bool on, int interval);
    // "Maximize": only the caret row, as high as the page.
    bool Maximised() const { return maximisedIndex_ >= 0; }
    void SetMaximised(bool on);
    // "Note Display" (see TSqControlEdit).
    bool NoteDisplay() const;
    void SetNoteDisplay(bool on);
    // The other controller editor whose value snap follows this page's (the notes' lane).
    TSqControlEdit* Coupled = nullptr;

    // The main window's page (TMainPage).
    bool TakeSpace() override;
    void FillEditMenu(QMenu* menu) override;
    TViewMode ViewMode() const override { return vmControls; }
signals:
    void statusText(const QString& text);
    // A click on the ruler chose a play position (ticks).
    void playPositionChosen(int32_t tick);

private:
    void offerCommands();
    void applyKit();
    void syncScrollBars();
    void showCaretRow();

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TSqControlEdit* editor_;
    TTimeRuler* ruler_;
    QSpinBox* valueBox_;
    QAction* valueSnap_;
    QComboBox* snapInterval_;
    QSpinBox* pkpNote_;
    QAction* maximise_;
    QAction* noteDisplay_;
    int maximisedIndex_ = -1;  // the control index shown alone, -1 for every row
    QScrollBar* hScroll_;
    QScrollBar* vScroll_;
    bool topToBottom_ = true;
    bool syncing_ = false;
    TSubscription changes_;
};

}  // namespace cadenzo
