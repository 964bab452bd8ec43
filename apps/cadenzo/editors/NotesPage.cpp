/*
 * Builds the Notes page: a note editor, a velocity lane and a set of controller lanes stacked in a
 * vertical splitter, with a tool bar, a time ruler and two scroll bars laid out around them. All
 * three kinds of view share one time axis. Any view's viewChanged copies its zoom and origin to
 * the others while syncing_ is set, and the scroll bars are refitted from the note editor under
 * the same flag so that their valueChanged does not feed back. applyKits picks the row kits from
 * the track's port when the page is built, when the track changes, when a row-order or view switch
 * changes, and on song, track or port-binding changes reported by the sequence subscription. The
 * Edit commands go to the focused controller lane while the lanes are visible, else to the notes.
 */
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

#include "apps/cadenzo/CadenzoSettings.h"
#include "apps/cadenzo/editors/ControlLanes.h"
#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/cadenzo/editors/SqVelocityLane.h"
#include "apps/cadenzo/editors/TimeRuler.h"
#include "apps/widgets/SnapSyncPage.h"
#include "core/Snap.h"
#include "play/MidiOutputs.h"
#include "seq/ControlRows.h"
#include "seq/MetroTrack.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

// notes_, lanes_ and velocities_ are created first because addViewMenu reads the note editor's
// current switches and the lambdas below use all three. splitter_ is only used by the Show
// Controls handler, which cannot run before it exists.
TNotesPage::TNotesPage(TMidiSeq& seq, TMidiOutputs& outputs, TSnap& snap, TClipboard& clipboard,
                       QWidget* parent)
    : QWidget(parent), seq_(seq), outputs_(outputs), snap_(snap) {
    setObjectName("notesPage");
    notes_ = new TSqNoteEdit(seq, snap, clipboard);
    lanes_ = new TControlLanes(seq, snap, clipboard);
    velocities_ = new TSqVelocityLane(seq);
    // Auditioned notes are dropped unless the outputs have at least one port and are open.
    notes_->Audition = [this](int port, uint32_t message) {
        if (outputs_.PortCount() > 0 && outputs_.IsOpen()) outputs_.SendShort(port, message);
    };

    auto* bar = new QToolBar("Notes");
    bar->setObjectName("notesBar");
    bar->addWidget(new QLabel(" Velocity "));
    velocityBox_ = new QSpinBox;
    velocityBox_->setObjectName("velocityBox");
    // Zero is left out because a MIDI note-on of velocity 0 counts as a note-off.
    velocityBox_->setRange(1, 127);
    velocityBox_->setValue(notes_->OnVelocity());
    velocityBox_->setToolTip("The velocity of new notes; sets the selected notes' velocity");
    // Typed digits apply when the entry is finished (Enter, leaving the box), not at each one:
    // on the way to 100 the notes would take 1 and 10, each an undo step of its own.
    velocityBox_->setKeyboardTracking(false);
    bar->addWidget(velocityBox_);
    // Nothing is called when the box already shows the editor's velocity.
    connect(velocityBox_, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != notes_->OnVelocity()) notes_->SetOnVelocity(v, true);
    });
    connect(notes_, &TSqNoteEdit::onVelocityChanged, velocityBox_, [this](int v) {
        // Blocking the box keeps this setValue from emitting valueChanged and calling
        // SetOnVelocity again.
        const QSignalBlocker block(velocityBox_);
        velocityBox_->setValue(v);
    });
    // Each preset keeps a pointer to a member and reads the field at click time, so a later change
    // to NominalVelocity and its siblings applies without rebuilding the bar.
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
    // Writes the shared snap setting directly. SnapChanged blocks this action's signals, so only a
    // user's toggle gets here.
    connect(snapAction_, &QAction::toggled, this, [this](bool on) {
        snap_.Enabled = on;
        emit snapToggled(on);
    });
    snapInterval_ = new QComboBox;
    snapInterval_->setObjectName("snapIntervalBox");
    // Each item's data is its interval value, which SnapChanged looks up with findData.
    for (int i = siThirtySecond; i <= siMeasure; ++i)
        snapInterval_->addItem(SnapIntervalName(i), i);
    snapInterval_->setToolTip("Snap interval");
    bar->addWidget(snapInterval_);
    // activated fires only on a user's choice, not on SnapChanged's setCurrentIndex, so showing
    // the setting never writes it back.
    connect(snapInterval_, &QComboBox::activated, this, [this] {
        snap_.Interval = static_cast<uint8_t>(snapInterval_->currentData().toInt());
    });
    bar->addAction("Snap Settings...", this, [this] { EditSnap(); })->setObjectName("snapSettings");
    bar->addSeparator();
    // A smaller shift zooms in and a larger one zooms out.
    bar->addAction("Zoom In", this, [this] { notes_->SetZoomShift(notes_->ZoomShift() - 1); });
    bar->addAction("Zoom Out", this, [this] { notes_->SetZoomShift(notes_->ZoomShift() + 1); });
    bar->addSeparator();
    showControls_ = bar->addAction("Show Controls");
    showControls_->setObjectName("showControls");
    showControls_->setCheckable(true);
    connect(showControls_, &QAction::toggled, this, [this](bool on) {
        lanes_->setVisible(on);
        if (on) {
            // Example: a 400-pixel splitter gets the sizes 300 and 100. Below 200 pixels the split
            // is worked from 200, giving 150 and 50.
            const int total = std::max(200, splitter_->height());
            splitter_->setSizes({total * 3 / 4, total / 4});
        }
    });
    addViewMenu(*bar);

    // Hidden at the start to match the unchecked Show Controls action.
    lanes_->setVisible(false);

    splitter_ = new QSplitter(Qt::Vertical);
    QSplitter* splitter = splitter_;
    splitter->addWidget(notes_);
    splitter->addWidget(velocities_);
    splitter->addWidget(lanes_);
    // When the splitter grows, the notes, the velocity lane and the controller lanes share the
    // extra height 6:1:2.
    splitter->setStretchFactor(0, 6);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 2);
    hScroll_ = new QScrollBar(Qt::Horizontal);
    hScroll_->setObjectName("timeScroll");
    vScroll_ = new QScrollBar(Qt::Vertical);
    vScroll_->setObjectName("rowScroll");
    ruler_ = new TTimeRuler(seq.MetroTrack(), *notes_);
    connect(ruler_, &TTimeRuler::positionChosen, this, &TNotesPage::playPositionChosen);
    LayOutTimePage(*this, bar, ruler_, splitter, vScroll_, hScroll_);

    // Coupled only once every view exists. Lanes added later are coupled through laneAdded.
    coupleTimeAxes();
    connect(notes_, &TSqEditor::rowsChanged, this, [this] { syncScrollBars(); });
    // syncing_ is set while syncScrollBars refits the bars, so the value changes caused by the
    // refit do not move the editor.
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) notes_->SetOrigin(v);
    });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) notes_->SetTopRow(v);
    });
    connect(notes_, &TSqEditor::statusText, this, &TNotesPage::statusText);
    connect(lanes_, &TControlLanes::statusText, this, &TNotesPage::statusText);
    // Kits are chosen again only for song, track or port-binding changes, while the scroll bars
    // are refitted on every change.
    changes_ = seq.Subscribe([this](const TSequenceChange& change) {
        if (change.Song || change.Tracks || change.Has(catPortBinding)) applyKits();
        syncScrollBars();
    });
    // The starting state: kits for the current track, the snap controls matching snap_, and the
    // Edit commands offered.
    applyKits();
    SnapChanged();
    offerCommands();
}

// The view's switches, in a drop-down at the end of the bar so that the bar fits the window.
void TNotesPage::addViewMenu(QToolBar& bar) {
    // The menu is parented to the page so that it is destroyed with it.
    auto* menu = new QMenu(this);
    auto* button = new QToolButton;
    button->setObjectName("notesView");
    button->setText("View");
    button->setToolTip("What the page shows and how it follows play");
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    bar.addWidget(button);
    // setChecked runs before connect, so apply never runs for the starting value. The `on` each
    // caller passes must therefore already be the view's state, which is why most callers read it
    // from the note editor.
    auto addSwitch = [this, menu](const char* name, const QString& text, const QString& tip,
                                  bool on, auto apply) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(on);
        action->setToolTip(tip);
        connect(action, &QAction::toggled, this, apply);
        return action;
    };
    showAllNotes_ = addSwitch("showAllNotes", "&All Notes",
                              "Show a row for every note, also those the kit has no row for", false,
                              [this] { applyKits(); });
    followPlay_ = addSwitch(
        "followPlay", "&Follow Play", "The view turns the page when the play position leaves it",
        true, [this](bool on) {
            notes_->FollowPlay = on;
            // Every view gets the same setting, the lanes one by one.
            lanes_->ForEach([on](TSqControlEdit& lane) { lane.FollowPlay = on; });
            velocities_->FollowPlay = on;
        });
    menu->addSeparator();
    hearNotes_ = addSwitch("hearNotes", "&Hear Notes",
                           "Notes drawn, clicked or moved to another row sound briefly",
                           notes_->HearNotes, [this](bool on) { notes_->HearNotes = on; });
    ghostNotes_ = addSwitch("ghostNotes", "&Ghost Notes",
                            "The other tracks' notes faintly behind this track's",
                            notes_->ShowGhosts(), [this](bool on) { notes_->SetShowGhosts(on); });
    velocityColours_ =
        addSwitch("velocityColours", "&Colours by Velocity", "Notes coloured by their velocity",
                  notes_->ColourByVelocity(), [this](bool on) { notes_->SetColourByVelocity(on); });
    showVelocities_ =
        addSwitch("showVelocities", "&Velocity Lane", "The velocity lane under the notes", true,
                  [this](bool on) { velocities_->setVisible(on); });
}

// setChecked only emits toggled when the state really changes, so unchanged switches cost nothing.
void TNotesPage::ApplyView(const TNoteViewSettings& view) {
    followPlay_->setChecked(view.FollowPlay);  // toggled() applies each
    hearNotes_->setChecked(view.HearNotes);
    ghostNotes_->setChecked(view.GhostNotes);
    velocityColours_->setChecked(view.VelocityColours);
    showVelocities_->setChecked(view.VelocityLane);
    // All lanes except the first are removed, then the saved ones are added again. Controllers
    // that IsControlRow rejects are dropped.
    while (lanes_->Count() > 1)
        lanes_->RemoveLane(lanes_->Count() - 1);
    for (int controller : view.ExtraLanes)
        if (IsControlRow(controller)) lanes_->AddLane(lanes_->Count() - 1, controller);
}

TNoteViewSettings TNotesPage::View() const {
    TNoteViewSettings view;
    view.FollowPlay = followPlay_->isChecked();
    view.HearNotes = hearNotes_->isChecked();
    view.GhostNotes = ghostNotes_->isChecked();
    view.VelocityColours = velocityColours_->isChecked();
    view.VelocityLane = showVelocities_->isChecked();
    // Starts at 1 because the first lane always exists and ApplyView keeps it, so only the extra
    // lanes are stored.
    for (int i = 1; i < lanes_->Count(); ++i)
        view.ExtraLanes.push_back(lanes_->ControllerOf(i));
    return view;
}

void TNotesPage::coupleTimeAxes() {
    coupleTimeAxis(*notes_);
    coupleTimeAxis(*velocities_);
    lanes_->ForEach([this](TSqControlEdit& lane) { coupleTimeAxis(lane); });
    connect(lanes_, &TControlLanes::laneAdded, this,
            [this](TSqControlEdit& lane) { coupleTimeAxis(lane); });
}

void TNotesPage::coupleTimeAxis(TSqTimeControl& from) {
    // The handler refers to `from` by reference. As the signal's sender, its destruction ends the
    // connection.
    connect(&from, &TSqTimeControl::viewChanged, this, [this, &from] {
        // The follow calls below can make the other views emit viewChanged. The flag stops them
        // from broadcasting again and looping.
        if (syncing_) return;
        syncing_ = true;
        auto follow = [&from](TSqTimeControl& to) {
            // The view that changed is skipped. Every other view takes its zoom first and then its
            // origin.
            if (&to == &from) return;
            to.SetZoomShift(from.ZoomShift());
            to.SetOrigin(from.Origin());
        };
        follow(*notes_);
        follow(*velocities_);
        lanes_->ForEach(follow);
        syncing_ = false;
        // Runs after the flag is cleared, because syncScrollBars sets and clears it itself.
        syncScrollBars();
    });
}

// Only the note editor sizes the bars. The flag keeps the bars' valueChanged handlers from pushing
// the refit values back into it.
void TNotesPage::syncScrollBars() {
    syncing_ = true;
    notes_->FitScrollBars(*hScroll_, *vScroll_);
    syncing_ = false;
}

TSqControlEdit& TNotesPage::Lane() const {
    return lanes_->Lane(0);
}

// Every view gets the new track, then the kits are chosen for that track's port and the bars
// refitted.
void TNotesPage::SetTrack(int index) {
    notes_->SetTrack(index);
    lanes_->ForEach([index](TSqControlEdit& lane) { lane.SetTrack(index); });
    velocities_->SetTrack(index);
    applyKits();
    syncScrollBars();
}

void TNotesPage::SetShowAllNotes(bool on) {
    showAllNotes_->setChecked(on);  // toggled() applies it
}

// The velocity lane follows the notes' setting, not the lanes'.
void TNotesPage::SetSmoothFollow(bool notes, bool lane) {
    notes_->SmoothFollow = notes;
    lanes_->ForEach([lane](TSqControlEdit& edit) { edit.SmoothFollow = lane; });
    velocities_->SmoothFollow = notes;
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
    // With no track, port 0 is assumed. A port index outside the outputs' range falls back to the
    // default device settings and the built-in kits.
    const TTrack* track = notes_->Track();
    const int port = track ? track->Port : 0;
    const bool hasPort = port >= 0 && port < outputs_.PortCount();
    const uint16_t drumMask =
        hasPort ? outputs_.Port(port).Settings.DrumMask : TDeviceSettings{}.DrumMask;
    // Drums when the track has a channel whose bit is set in the mask. Example: mask 0x0200 and
    // channel 9 give (0x0200 >> 9) & 1 = 1.
    const bool drums = track && track->HasChannel() && (drumMask >> track->Channel & 1);
    TKit noteKit;
    if (drums) {
        noteKit.CopyFrom(hasPort ? outputs_.Port(port).Kit(ktDrums)
                                 : TDefaultKits::Builtin().Drums);
        noteKit.TopToBottom = drumTopToBottom_;
    } else {
        // A port's note kit is used only if the port has one of its own, unlike the drum kit,
        // which is taken from any valid port.
        noteKit.CopyFrom(hasPort && outputs_.Port(port).HasOwnKit(ktNotes)
                             ? outputs_.Port(port).Kit(ktNotes)
                             : TKit::DefaultNoteKit(seq_.Environment().Display));
        noteKit.TopToBottom = topToBottom_;
    }
    noteKit.SetShowAll(ShowAllNotes(), seq_.Environment().Display);
    const TKit& controls =
        hasPort ? outputs_.Port(port).Kit(ktControls) : TDefaultKits::Builtin().Controls;
    // SetKit is called only when the rows, their order or the show-all switch differ, so a
    // repeated change notice with the same kit makes no call.
    if (noteKit.StoredRows() != notes_->Kit().StoredRows() ||
        noteKit.TopToBottom != notes_->Kit().TopToBottom ||
        noteKit.ShowAll() != notes_->Kit().ShowAll())
        notes_->SetKit(noteKit);
    // The lanes and the velocity lane take the note editor's left margin, so that all of them
    // start their time axis at the same x.
    lanes_->SetControls(controls, notes_->LeftMargin());
    velocities_->SetLeftMargin(notes_->LeftMargin());
    ruler_->Sync();
}

bool TNotesPage::ShowControls() const {
    return showControls_->isChecked();
}

void TNotesPage::SetShowControls(bool on) {
    showControls_->setChecked(on);
}

void TNotesPage::SnapChanged() {
    // Blocking keeps setChecked from running the toggled handler, which would emit snapToggled.
    const QSignalBlocker block(snapAction_);
    snapAction_->setChecked(snap_.Enabled);
    const int at = snapInterval_->findData(int(snap_.Interval));
    // An interval missing from the list leaves the box as it was.
    if (at >= 0) snapInterval_->setCurrentIndex(at);
}

void TNotesPage::EditSnap() {
    // A modal dialog on the stack. The snap page and the buttons are owned by it through its
    // layout.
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
    // Saved before Assign and restored after it, so the dialog cannot change whether snapping is
    // on.
    const bool enabled = snap_.Enabled;
    snap_.Assign(page->Snap());
    snap_.Enabled = enabled;  // switched by the Snap button and the Options menu only
    SnapChanged();
}

// The play position goes to every view and to the ruler.
void TNotesPage::SetPlayPosition(int32_t tick) {
    notes_->SetPlayPosition(tick);
    lanes_->ForEach([tick](TSqControlEdit& lane) { lane.SetPlayPosition(tick); });
    velocities_->SetPlayPosition(tick);
    ruler_->SetPlayPosition(tick);
}

// --- the main window's commands -------------------------------------------------------------

// Space over the notes inserts a note there, over the lane's rows a value.
bool TNotesPage::TakeSpace() {
    if (notes_->PointerOverRows()) {
        notes_->InsertAtPointer();
        return true;
    }
    // Only the active lane is tried, and false leaves the key to the caller.
    TSqControlEdit& lane = lanes_->ActiveLane();
    if (lane.PointerOverRows()) {
        lane.DrawAtPointer();
        return true;
    }
    return false;
}

// These entries always act on the notes. Only Thin and Add Controller Lane act on the lanes.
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
    add("notesSelectRange", "Select &Time Range...", [this] { selectTimeRange(); });
    add("notesInvertSelection", "&Invert Selection", [this] { notes_->InvertSelection(); });
    menu->addSeparator();
    add("notesTallerRows", "Taller Rows\tCtrl+Shift+Wheel", [this] { notes_->ZoomRows(1); });
    add("notesShorterRows", "Shorter Rows", [this] { notes_->ZoomRows(-1); });
    menu->addSeparator();
    add("notesFlatten", "&Flatten Notes", [this] { notes_->Flatten(); });
    add("notesQuantize", "Quantize Notes", [this] { quantize(); });
    add("notesThin", "Thin Controls", [this] { lanes_->ActiveLane().Thin(); });
    add("notesAddLane", "Add Controller Lane", [this] {
        // The lanes are shown first so that the new lane is visible.
        SetShowControls(true);
        lanes_->AddLane(lanes_->Count() - 1);
    });
    // The Paste entry's state is worked out each time the menu opens, since the clipboard can
    // change at any time in between.
    connect(menu, &QMenu::aboutToShow, this,
            [this, paste] { paste->setEnabled(notes_->CanPaste()); });
}

// The measures (1-based, both included) whose notes become the selection.
void TNotesPage::selectTimeRange() {
    QDialog dialog(window());
    dialog.setObjectName("selectTimeRange");
    dialog.setWindowTitle("Select Time Range");
    auto* form = new QFormLayout(&dialog);
    const TMetroTrack& map = seq_.MetroTrack();
    // PositionOf counts measures from 0, and the dialog counts them from 1.
    const int caretMeasure = map.PositionOf(notes_->Caret()).Measure + 1;
    auto measureBox = [&](const char* name) {
        auto* box = new QSpinBox;
        box->setObjectName(name);
        box->setRange(1, 99999);
        box->setValue(caretMeasure);
        return box;
    };
    QSpinBox* from = measureBox("fromMeasure");
    QSpinBox* to = measureBox("toMeasure");
    form->addRow("From measure", from);
    form->addRow("To measure", to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    // The order of the two boxes does not matter. Example: from 5 to 3 gives first 2 and last 4,
    // so the range runs from MeasureStart(2) to MeasureStart(5), which is measures 3 to 5
    // inclusive.
    const int first = std::min(from->value(), to->value()) - 1;
    const int last = std::max(from->value(), to->value()) - 1;
    notes_->SelectTimeRange(map.MeasureStart(first), map.MeasureStart(last + 1));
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
    // The grid is only shown here, taken from the snap setting. It is changed in the snap
    // settings.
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

// The Edit menu's commands go to the controller lane that has the focus, else to the notes.
void TNotesPage::offerCommands() {
    // The lane is looked up at each call, so focus changes apply at once. A hidden set of lanes
    // always routes to the notes.
    const auto lane = [this] { return lanes_->isVisible() ? lanes_->FocusedLane() : nullptr; };
    Offer(TEditCommand::Cut, [this, lane] { lane() ? lane()->Cut() : notes_->Cut(); });
    Offer(TEditCommand::Copy, [this, lane] { lane() ? lane()->Copy() : notes_->Copy(); });
    // Paste and Properties also pass an enabling test that follows the same routing as the
    // command.
    Offer(
        TEditCommand::Paste, [this, lane] { lane() ? lane()->Paste() : notes_->Paste(); },
        [this, lane] { return lane() ? lane()->CanPaste() : notes_->CanPaste(); });
    Offer(TEditCommand::Delete,
          [this, lane] { lane() ? lane()->DeleteSelected() : notes_->Delete(); });
    Offer(TEditCommand::SelectAll,
          [this, lane] { lane() ? lane()->SelectAll() : notes_->SelectAll(); });
    Offer(
        TEditCommand::Properties,
        [this, lane] { lane() ? lane()->EditProperties() : notes_->EditCurrent(); },
        [this, lane] { return lane() ? lane()->CanEditProperties() : notes_->CanEditCurrent(); });
}

}  // namespace cadenzo
