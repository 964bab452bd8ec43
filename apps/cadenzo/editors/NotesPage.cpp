#include "apps/cadenzo/editors/NotesPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/widgets/SnapSyncPage.h"
#include "core/Snap.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TNotesPage::TNotesPage(TMidiSeq& seq, TMidiOutputs& outputs, TSnap& snap, TClipboard& clipboard,
                       QWidget* parent)
    : QWidget(parent), seq_(seq), outputs_(outputs), snap_(snap) {
    setObjectName("notesPage");
    notes_ = new TSqNoteEdit(seq, snap, clipboard);
    lane_ = new TSqControlEdit(seq, snap);
    lane_->setObjectName("controlLane");
    lane_->SetFillHeight(true);
    lane_->ShowRowNames = false;
    notes_->Audition = [this](int port, uint32_t message) {
        if (outputs_.PortCount() > 0 && outputs_.IsOpen()) outputs_.SendShort(port, message);
    };

    auto* bar = new QToolBar("Notes");
    bar->setObjectName("notesBar");
    bar->addWidget(new QLabel(" Velocity "));
    velocityBox_ = new QSpinBox;
    velocityBox_->setObjectName("velocityBox");
    velocityBox_->setRange(1, 127);
    velocityBox_->setValue(notes_->OnVelocity());
    velocityBox_->setToolTip("The velocity of new notes; sets the selected notes' velocity");
    // Typed digits apply when the entry is finished (Enter, leaving the box), not at each one:
    // on the way to 100 the notes would take 1 and 10, each an undo step of its own.
    velocityBox_->setKeyboardTracking(false);
    bar->addWidget(velocityBox_);
    connect(velocityBox_, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != notes_->OnVelocity()) notes_->SetOnVelocity(v, true);
    });
    connect(notes_, &TSqNoteEdit::onVelocityChanged, velocityBox_, [this](int v) {
        const QSignalBlocker block(velocityBox_);
        velocityBox_->setValue(v);
    });
    auto preset = [&](const QString& name, const QString& text, int TNotesPage::*value) {
        QAction* action = bar->addAction(
            text, this, [this, value] { notes_->SetOnVelocity(this->*value, true); });
        action->setObjectName(name);
        action->setToolTip(text == "N"   ? "Nominal Velocity"
                           : text == "A" ? "Single Accent Velocity"
                                         : "Double Accent Velocity");
    };
    preset("nominalVelocity", "N", &TNotesPage::NominalVelocity);
    preset("singleAccentVelocity", "A", &TNotesPage::SingleAccentVelocity);
    preset("doubleAccentVelocity", "AA", &TNotesPage::DoubleAccentVelocity);
    bar->addSeparator();
    snapAction_ = bar->addAction("Snap");
    snapAction_->setObjectName("noteSnapButton");
    snapAction_->setCheckable(true);
    snapAction_->setToolTip("Note Snap Enabled");
    connect(snapAction_, &QAction::toggled, this, [this](bool on) {
        snap_.Enabled = on;
        emit snapToggled(on);
    });
    snapInterval_ = new QComboBox;
    snapInterval_->setObjectName("snapIntervalBox");
    for (int i = siThirtySecond; i <= siMeasure; ++i)
        snapInterval_->addItem(SnapIntervalName(i), i);
    snapInterval_->setToolTip("Snap interval");
    bar->addWidget(snapInterval_);
    connect(snapInterval_, &QComboBox::activated, this, [this] {
        snap_.Interval = static_cast<uint8_t>(snapInterval_->currentData().toInt());
    });
    bar->addAction("Snap Settings...", this, [this] { EditSnap(); })->setObjectName("snapSettings");
    bar->addSeparator();
    bar->addAction("Zoom In", this, [this] { notes_->SetZoomShift(notes_->ZoomShift() - 1); });
    bar->addAction("Zoom Out", this, [this] { notes_->SetZoomShift(notes_->ZoomShift() + 1); });
    showAllNotes_ = bar->addAction("All Notes");
    showAllNotes_->setObjectName("showAllNotes");
    showAllNotes_->setCheckable(true);
    showAllNotes_->setToolTip("Show a row for every note, also those the kit has no row for");
    connect(showAllNotes_, &QAction::toggled, this, [this] { applyKits(); });
    QAction* follow = bar->addAction("Follow Play");
    follow->setObjectName("followPlay");
    follow->setCheckable(true);
    follow->setChecked(true);
    follow->setToolTip("The view turns the page when the play position leaves it");
    connect(follow, &QAction::toggled, this, [this](bool on) {
        notes_->FollowPlay = on;
        lane_->FollowPlay = on;
    });
    bar->addSeparator();
    showControls_ = bar->addAction("Show Controls");
    showControls_->setObjectName("showControls");
    showControls_->setCheckable(true);
    connect(showControls_, &QAction::toggled, this, [this](bool on) {
        laneBox_->setVisible(on);
        if (on) {
            const int total = std::max(200, splitter_->height());
            splitter_->setSizes({total * 3 / 4, total / 4});
        }
    });

    // The lane: which controller it shows, then the editor.
    laneBox_ = new QWidget;
    auto* laneLayout = new QVBoxLayout(laneBox_);
    laneLayout->setContentsMargins(0, 0, 0, 0);
    laneLayout->setSpacing(0);
    laneRow_ = new QComboBox;
    laneRow_->setObjectName("laneRow");
    laneRow_->setToolTip("The controller the lane shows");
    laneLayout->addWidget(laneRow_);
    laneLayout->addWidget(lane_);
    connect(laneRow_, &QComboBox::activated, this, [this](int i) { chooseLaneRow(i); });
    laneBox_->setVisible(false);
    lane_->setMinimumHeight(60);

    splitter_ = new QSplitter(Qt::Vertical);
    QSplitter* splitter = splitter_;
    splitter->addWidget(notes_);
    splitter->addWidget(laneBox_);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    hScroll_ = new QScrollBar(Qt::Horizontal);
    hScroll_->setObjectName("timeScroll");
    vScroll_ = new QScrollBar(Qt::Vertical);
    vScroll_->setObjectName("rowScroll");
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(splitter, 0, 0);
    grid->addWidget(vScroll_, 0, 1);
    grid->addWidget(hScroll_, 1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(grid, 1);

    couple(*notes_, *lane_);
    couple(*lane_, *notes_);
    connect(notes_, &TSqEditor::rowsChanged, this, [this] { syncScrollBars(); });
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) notes_->SetOrigin(v);
    });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) notes_->SetTopRow(v);
    });
    connect(notes_, &TSqEditor::statusText, this, &TNotesPage::statusText);
    connect(lane_, &TSqEditor::statusText, this, &TNotesPage::statusText);
    changes_ = seq.Subscribe([this](const TSequenceChange& change) {
        if (change.Song || change.Tracks || change.Has(catPortBinding)) applyKits();
        syncScrollBars();
    });
    applyKits();
    SnapChanged();
    offerCommands();
}

// The time axis is one: what one editor shows, the other shows too.
void TNotesPage::couple(TSqEditor& from, TSqEditor& to) {
    connect(&from, &TSqEditor::viewChanged, this, [this, &from, &to] {
        if (syncing_) return;
        syncing_ = true;
        to.SetZoomShift(from.ZoomShift());
        to.SetOrigin(from.Origin());
        syncing_ = false;
        syncScrollBars();
    });
}

void TNotesPage::syncScrollBars() {
    syncing_ = true;
    notes_->FitScrollBars(*hScroll_, *vScroll_);
    syncing_ = false;
}

void TNotesPage::SetTrack(int index) {
    notes_->SetTrack(index);
    lane_->SetTrack(index);
    applyKits();
    syncScrollBars();
}

void TNotesPage::SetShowAllNotes(bool on) {
    showAllNotes_->setChecked(on);  // toggled() applies it
}

void TNotesPage::SetSmoothFollow(bool notes, bool lane) {
    notes_->SmoothFollow = notes;
    lane_->SmoothFollow = lane;
}

void TNotesPage::SetTopToBottom(bool on) {
    topToBottom_ = on;
    applyKits();
}

void TNotesPage::SetDrumTopToBottom(bool on) {
    drumTopToBottom_ = on;
    applyKits();
}

// The kits of the track's port: its drum kit for a track on one of the port's drum channels,
// else its note kit, for the rows; its control kit for the lane.
void TNotesPage::applyKits() {
    const TTrack* track = notes_->Track();
    const int port = track ? track->Port : 0;
    const bool hasPort = port >= 0 && port < outputs_.PortCount();
    const uint16_t drumMask =
        hasPort ? outputs_.Port(port).Settings.DrumMask : TDeviceSettings{}.DrumMask;
    const bool drums = track && track->HasChannel() && (drumMask >> track->Channel & 1);
    TKit noteKit;
    if (drums) {
        noteKit.CopyFrom(hasPort ? outputs_.Port(port).Kit(ktDrums)
                                 : TDefaultKits::Builtin().Drums);
        noteKit.TopToBottom = drumTopToBottom_;
    } else {
        noteKit.CopyFrom(hasPort && outputs_.Port(port).HasOwnKit(ktNotes)
                             ? outputs_.Port(port).Kit(ktNotes)
                             : TKit::DefaultNoteKit(seq_.Environment().Display));
        noteKit.TopToBottom = topToBottom_;
    }
    noteKit.SetShowAll(ShowAllNotes(), seq_.Environment().Display);
    const TKit& controls =
        hasPort ? outputs_.Port(port).Kit(ktControls) : TDefaultKits::Builtin().Controls;
    if (noteKit.StoredRows() != notes_->Kit().StoredRows() ||
        noteKit.TopToBottom != notes_->Kit().TopToBottom ||
        noteKit.ShowAll() != notes_->Kit().ShowAll())
        notes_->SetKit(noteKit);
    // The lane's choices: every row of the control kit.
    const int keep = lane_->Kit().RowCount() > 0 ? lane_->Kit().RowValue(0) : 1;
    laneRow_->clear();
    for (int row = 0; row < controls.RowCount(); ++row)
        laneRow_->addItem(QString::fromStdString(controls.RowName(row)), controls.RowValue(row));
    // The lane keeps its controller while the track has events of it; else it shows the
    // controller the track uses most.
    int at = lane_->EventsOf(keep).empty() ? -1 : laneRow_->findData(keep);
    size_t most = 0;
    for (int i = 0; at < 0 && i < laneRow_->count(); ++i)
        most = std::max(most, lane_->EventsOf(laneRow_->itemData(i).toInt()).size());
    for (int i = 0; at < 0 && most > 0 && i < laneRow_->count(); ++i)
        if (lane_->EventsOf(laneRow_->itemData(i).toInt()).size() == most) at = i;
    if (at < 0) at = laneRow_->findData(keep);
    laneRow_->setCurrentIndex(std::max(0, at));
    chooseLaneRow(laneRow_->currentIndex());
}

void TNotesPage::chooseLaneRow(int comboIndex) {
    if (comboIndex < 0) return;
    const int index = laneRow_->itemData(comboIndex).toInt();
    const TTrack* track = notes_->Track();
    const int port = track ? track->Port : 0;
    const TKit& controls = port >= 0 && port < outputs_.PortCount()
                               ? outputs_.Port(port).Kit(ktControls)
                               : TDefaultKits::Builtin().Controls;
    TKit one;
    one.Type = ktControls;
    const int row = controls.RowOfValue(index);
    one.AddRow(row >= 0 ? controls.Row(row) : TKit::ControlRow(index));
    lane_->SetKit(one);
    lane_->SetLeftMargin(notes_->LeftMargin());
}

bool TNotesPage::ShowControls() const {
    return showControls_->isChecked();
}

void TNotesPage::SetShowControls(bool on) {
    showControls_->setChecked(on);
}

void TNotesPage::SnapChanged() {
    const QSignalBlocker block(snapAction_);
    snapAction_->setChecked(snap_.Enabled);
    const int at = snapInterval_->findData(int(snap_.Interval));
    if (at >= 0) snapInterval_->setCurrentIndex(at);
}

void TNotesPage::EditSnap() {
    QDialog dialog(this);
    dialog.setWindowTitle("Note Snap");
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new TSnapSyncPage(false, false);
    page->Load(snap_);
    layout->addWidget(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    const bool enabled = snap_.Enabled;
    snap_.Assign(page->Snap());
    snap_.Enabled = enabled;  // switched by the Snap button and the Options menu only
    SnapChanged();
}

void TNotesPage::SetPlayPosition(int32_t tick) {
    notes_->SetPlayPosition(tick);
    lane_->SetPlayPosition(tick);
}

// --- the main window's commands -------------------------------------------------------------

// Space over the notes inserts a note there, over the lane's rows a value.
bool TNotesPage::TakeSpace() {
    if (notes_->PointerOverRows()) {
        notes_->InsertAtPointer();
        return true;
    }
    if (lane_->PointerOverRows()) {
        lane_->DrawAtPointer();
        return true;
    }
    return false;
}

void TNotesPage::FillEditMenu(QMenu* menu) {
    auto add = [this, menu](const char* name, const QString& caption, auto run) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    add("notesCut", "Cu&t", [this] { notes_->Cut(); });
    add("notesCopy", "&Copy", [this] { notes_->Copy(); });
    QAction* paste = add("notesPaste", "&Paste", [this] { notes_->Paste(); });
    add("notesDelete", "&Delete", [this] { notes_->Delete(); });
    add("notesSelectRow", "Select &Row", [this] { notes_->SelectAllOfRow(); });
    menu->addSeparator();
    add("notesFlatten", "&Flatten Notes", [this] { notes_->Flatten(); });
    add("notesQuantize", "Quantize Notes", [this] { quantize(); });
    add("notesThin", "Thin Controls", [this] { lane_->Thin(); });
    connect(menu, &QMenu::aboutToShow, this,
            [this, paste] { paste->setEnabled(notes_->CanPaste()); });
}

// The strength in percent and whether the ends move too, asked in a small dialog.
void TNotesPage::quantize() {
    QDialog dialog(window());
    dialog.setWindowTitle("Quantize Notes");
    auto* form = new QFormLayout(&dialog);
    auto* strength = new QSpinBox;
    strength->setRange(1, 100);
    strength->setValue(100);
    strength->setSuffix(" %");
    auto* ends = new QCheckBox("Quantize the ends too");
    form->addRow("Strength", strength);
    form->addRow(ends);
    form->addRow(
        new QLabel(QString("Grid: %1%2")
                       .arg(SnapIntervalName(snap_.Interval), snap_.Triplets ? " triplets" : "")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    notes_->Quantize(strength->value(), ends->isChecked());
}

void TNotesPage::offerCommands() {
    Offer(TEditCommand::Cut, [this] { notes_->Cut(); });
    Offer(TEditCommand::Copy, [this] { notes_->Copy(); });
    Offer(
        TEditCommand::Paste, [this] { notes_->Paste(); }, [this] { return notes_->CanPaste(); });
    Offer(TEditCommand::Delete, [this] { notes_->Delete(); });
    Offer(TEditCommand::SelectAll, [this] { notes_->SelectAll(); });
}

}  // namespace cadenzo
