/*
 * Builds the Controls page: one controller editor laid out with a time ruler and two scroll bars,
 * under a tool bar of value, snap, PKP-note, thinning, line, maximise, note-display and zoom
 * controls. The editor drives the page through signals: view and row changes resync the scroll
 * bars, and caret changes reset the value box's range. A subscription to the sequence re-applies
 * the control kit of the track's port when the song, tracks or port bindings change. applyKit
 * decides which rows the editor shows: the whole port kit or, while maximised, one row.
 */
#include "apps/cadenzo/editors/ControlsPage.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/TimeRuler.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TControlsPage::TControlsPage(TMidiSeq& seq, TMidiOutputs& outputs, TSnap& snap,
                             TClipboard& clipboard, QWidget* parent)
    : QWidget(parent), seq_(seq), outputs_(outputs) {
    setObjectName("controlsPage");
    editor_ = new TSqControlEdit(seq, snap);
    editor_->Clipboard = &clipboard;

    auto* bar = new QToolBar("Controls");
    bar->setObjectName("controlsBar");
    bar->addAction("Minimum", this, [this] { editor_->SetValue(0); })
        ->setObjectName("valueMinimum");
    // Center and Maximum take the caret row's own centre and range; with a caret range of 128,
    // Maximum sets 127.
    bar->addAction("Center", this, [this] { editor_->SetValue(editor_->CaretCentre()); })
        ->setObjectName("valueCenter");
    bar->addAction("Maximum", this, [this] { editor_->SetValue(editor_->CaretRange() - 1); })
        ->setObjectName("valueMaximum");
    bar->addWidget(new QLabel(" Value "));
    valueBox_ = new QSpinBox;
    valueBox_->setObjectName("valueBox");
    // The widest range is set first; showCaretRow lowers the maximum to the caret row's range
    // minus one.
    valueBox_->setRange(0, 16383);
    valueBox_->setToolTip("The value of the caret row");
    bar->addWidget(valueBox_);
    connect(valueBox_, &QSpinBox::valueChanged, this, [this](int v) { editor_->SetValue(v); });
    connect(editor_, &TSqControlEdit::valueChanged, valueBox_, [this](int v) {
        // Blocked so that showing the editor's value does not send it back through valueChanged to
        // SetValue.
        const QSignalBlocker block(valueBox_);
        valueBox_->setValue(v);
    });
    bar->addSeparator();
    valueSnap_ = bar->addAction("Value Snap");
    valueSnap_->setObjectName("valueSnap");
    valueSnap_->setCheckable(true);
    snapInterval_ = new QComboBox;
    snapInterval_->setObjectName("valueSnapInterval");
    for (int interval = 2; interval <= 128; interval *= 2)
        snapInterval_->addItem(QString::number(interval), interval);
    // The items are 2, 4, 8, ... 128, so index 2 starts the interval at 8.
    snapInterval_->setCurrentIndex(2);
    bar->addWidget(snapInterval_);
    // The check state and the interval are read together, so changing either one passes both to
    // SetValueSnap.
    auto snapChanged = [this] {
        SetValueSnap(valueSnap_->isChecked(), snapInterval_->currentData().toInt());
    };
    connect(valueSnap_, &QAction::toggled, this, snapChanged);
    connect(snapInterval_, &QComboBox::activated, this, snapChanged);
    bar->addSeparator();
    bar->addWidget(new QLabel(" PKP Note "));
    pkpNote_ = new QSpinBox;
    pkpNote_->setObjectName("pkpNote");
    pkpNote_->setRange(0, 127);
    pkpNote_->setValue(seq.PKPNote());
    pkpNote_->setToolTip("The key whose polyphonic pressure the editor shows and draws");
    bar->addWidget(pkpNote_);
    // The note lives in the sequence. The box only sets it, and the subscription below updates the
    // box with its signals blocked, so the two cannot loop.
    connect(pkpNote_, &QSpinBox::valueChanged, this, [this](int note) { seq_.SetPKPNote(note); });
    bar->addSeparator();
    bar->addAction("&Thin", this, [this] { editor_->Thin(); })->setObjectName("thinButton");
    QAction* line = bar->addAction("Line");
    line->setObjectName("lineTool");
    line->setCheckable(true);
    line->setToolTip("Draw a straight ramp between two points");
    connect(line, &QAction::toggled, this, [this](bool on) { editor_->LineTool = on; });
    bar->addSeparator();
    maximise_ = bar->addAction("Maximize");
    maximise_->setObjectName("maximizeRow");
    maximise_->setCheckable(true);
    maximise_->setToolTip("Show only the caret row, as high as the page");
    connect(maximise_, &QAction::toggled, this, [this](bool on) { SetMaximised(on); });
    noteDisplay_ = bar->addAction("Notes");
    noteDisplay_->setObjectName("noteDisplay");
    noteDisplay_->setCheckable(true);
    noteDisplay_->setToolTip("Note Display: mark where the track's notes start");
    connect(noteDisplay_, &QAction::toggled, this, [this](bool on) { SetNoteDisplay(on); });
    bar->addSeparator();
    // A smaller zoom shift zooms in, a larger one out.
    bar->addAction("Zoom In", this, [this] { editor_->SetZoomShift(editor_->ZoomShift() - 1); });
    bar->addAction("Zoom Out", this, [this] { editor_->SetZoomShift(editor_->ZoomShift() + 1); });

    hScroll_ = new QScrollBar(Qt::Horizontal);
    vScroll_ = new QScrollBar(Qt::Vertical);
    ruler_ = new TTimeRuler(seq.MetroTrack(), *editor_);
    connect(ruler_, &TTimeRuler::positionChosen, this, &TControlsPage::playPositionChosen);
    LayOutTimePage(*this, bar, ruler_, editor_, vScroll_, hScroll_);

    connect(editor_, &TSqControlEdit::viewChanged, this, [this] { syncScrollBars(); });
    connect(editor_, &TSqControlEdit::rowsChanged, this, [this] {
        ruler_->Sync();
        syncScrollBars();
    });
    connect(editor_, &TSqControlEdit::caretRowChanged, this, [this] { showCaretRow(); });
    connect(editor_, &TSqControlEdit::statusText, this, &TControlsPage::statusText);
    // syncing_ is set while the page itself moves the scroll bars, so their valueChanged does not
    // push the editor's view back at it.
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) editor_->SetOrigin(v);
    });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) editor_->SetTopRow(v);
    });
    // Any sequence change resyncs the scroll bars; only song, track or port-binding changes
    // re-apply the kit.
    changes_ = seq.Subscribe([this](const TSequenceChange& change) {
        if (change.Song || change.Tracks || change.Has(catPortBinding)) applyKit();
        if (change.PKPNote) {
            const QSignalBlocker block(pkpNote_);
            pkpNote_->setValue(seq_.PKPNote());
        }
        syncScrollBars();
    });
    applyKit();
    offerCommands();
}

void TControlsPage::SetValueSnap(bool on, int interval) {
    // Coupled may be null, in which case only this page's editor changes. The action is then set
    // with its signals blocked so the toggle does not call back here.
    for (TSqControlEdit* editor : {editor_, Coupled}) {
        if (!editor) continue;
        editor->ValueSnap = on;
        editor->ValueSnapInterval = interval;
    }
    const QSignalBlocker block(valueSnap_);
    valueSnap_->setChecked(on);
}

void TControlsPage::SetTrack(int index) {
    editor_->SetTrack(index);
    applyKit();
}

void TControlsPage::SetTopToBottom(bool on) {
    topToBottom_ = on;
    applyKit();
}

void TControlsPage::SetSmoothFollow(bool on) {
    editor_->SmoothFollow = on;
}

void TControlsPage::SetMaximised(bool on) {
    // Asking for the state the page is already in does nothing.
    if (on == Maximised()) return;
    const int index = editor_->CaretIndex();
    // The caret's control index is remembered as the value to show alone; a negative index (no
    // caret) maximises control 0.
    maximisedIndex_ = on ? std::max(0, index) : -1;
    {
        const QSignalBlocker block(maximise_);
        maximise_->setChecked(on);
    }
    // Fill height makes the single row as high as the page; applyKit then swaps the kit between
    // one row and all rows.
    editor_->SetFillHeight(on);
    applyKit();
    // Back among all rows, the row that was shown alone is the caret row, in view.
    const int row = editor_->Kit().RowOfValue(index);
    if (!on && row >= 0) {
        editor_->SetCaretRow(row);
        editor_->SetTopRow(row);
    }
}

bool TControlsPage::NoteDisplay() const {
    return editor_->NoteDisplay();
}

void TControlsPage::SetNoteDisplay(bool on) {
    editor_->SetNoteDisplay(on);
    const QSignalBlocker block(noteDisplay_);
    noteDisplay_->setChecked(on);
}

// The port's control kit, or its one maximised row.
void TControlsPage::applyKit() {
    const TTrack* track = editor_->Track();
    const int port = track ? track->Port : 0;
    // A track whose port is out of range falls back to the built-in default controls; no track at
    // all counts as port 0.
    const TKit& controls = port >= 0 && port < outputs_.PortCount()
                               ? outputs_.Port(port).Kit(ktControls)
                               : TDefaultKits::Builtin().Controls;
    TKit kit;
    if (Maximised()) {
        // A control index missing from the port's kit still gets a row from TKit::ControlRow.
        const int row = controls.RowOfValue(maximisedIndex_);
        kit.Type = ktControls;
        kit.AddRow(row >= 0 ? controls.Row(row) : TKit::ControlRow(maximisedIndex_));
    } else {
        kit.CopyFrom(controls);
    }
    kit.TopToBottom = topToBottom_;
    // SetKit runs only when the stored rows or their order differ, so repeated calls after
    // unrelated changes do not set the same kit again.
    if (kit.StoredRows() != editor_->Kit().StoredRows() ||
        kit.TopToBottom != editor_->Kit().TopToBottom)
        editor_->SetKit(kit);
    syncScrollBars();
}

void TControlsPage::showCaretRow() {
    const QSignalBlocker block(valueBox_);
    // Blocked because lowering the maximum can clamp the box's value, and that clamped value must
    // not be written into the editor.
    valueBox_->setMaximum(editor_->CaretRange() - 1);
}

void TControlsPage::syncScrollBars() {
    syncing_ = true;
    editor_->FitScrollBars(*hScroll_, *vScroll_);
    syncing_ = false;
}

void TControlsPage::SetPlayPosition(int32_t tick) {
    editor_->SetPlayPosition(tick);
    ruler_->SetPlayPosition(tick);
}

// --- the main window's commands -------------------------------------------------------------

// Space over the rows draws a value at the pointer.
bool TControlsPage::TakeSpace() {
    // Returning false leaves the Space key to the main window when the pointer is not over the
    // rows.
    if (!editor_->PointerOverRows()) return false;
    editor_->DrawAtPointer();
    return true;
}

void TControlsPage::FillEditMenu(QMenu* menu) {
    auto add = [this, menu](const char* name, const QString& caption, auto run) {
        connect(menu->addAction(caption), &QAction::triggered, this, run);
        // actions().back() is the action addAction just appended, which is how it gets its object
        // name.
        menu->actions().back()->setObjectName(name);
    };
    add("controlsCut", "Cu&t", [this] { editor_->Cut(); });
    add("controlsCopy", "&Copy", [this] { editor_->Copy(); });
    add("controlsPaste", "&Paste", [this] { editor_->Paste(); });
    add("controlsDelete", "&Delete", [this] { editor_->DeleteSelected(); });
    add("controlsSelectRow", "Select &Row", [this] { editor_->SelectAllOfRow(); });
    menu->addSeparator();
    add("controlsThin", "&Thin", [this] { editor_->Thin(); });
}

void TControlsPage::offerCommands() {
    Offer(TEditCommand::Cut, [this] { editor_->Cut(); });
    Offer(TEditCommand::Copy, [this] { editor_->Copy(); });
    // Paste and Properties also pass a predicate, the editor's CanPaste and CanEditProperties,
    // alongside the command itself.
    Offer(
        TEditCommand::Paste, [this] { editor_->Paste(); }, [this] { return editor_->CanPaste(); });
    Offer(TEditCommand::Delete, [this] { editor_->DeleteSelected(); });
    Offer(TEditCommand::SelectAll, [this] { editor_->SelectAll(); });
    Offer(
        TEditCommand::Properties, [this] { editor_->EditProperties(); },
        [this] { return editor_->CanEditProperties(); });
}

}  // namespace cadenzo
