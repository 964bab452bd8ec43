/*
 * Builds the drum setup window: a note box and a kit box on top, then pitch, mix, filter, envelope
 * and playing groups built from the control table rows. Choosing a note sets the editor state's
 * drum note. Choosing a kit only sets which kit's data counts as default for the selected setup.
 * refreshNotesAndKit rebuilds each note entry from the current kit's voice names and selects the
 * current note and kit. It runs after a memory change to everything or to the whole drum setup
 * block, after a selection or port change, and in AdaptToPort.
 */
#include "apps/cadenzo/xg/XGDrumSetupForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "apps/cadenzo/xg/ADSRControl.h"
#include "apps/cadenzo/xg/XGControls.h"
#include "core/ValueDisplay.h"
#include "xg/XGMemory.h"

namespace cadenzo {

TXGDrumSetupForm::TXGDrumSetupForm(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeDrumSetup, environment, parent),
      noteBox_(new QComboBox),
      kitBox_(new QComboBox) {
    noteBox_->setObjectName("NoteBox");
    noteBox_->setMaxVisibleItems(24);
    kitBox_->setObjectName("KitTypeBox");
    kitBox_->setMaxVisibleItems(24);
    // The kit box index is the kit number passed on to memory.
    for (int kit = 0; kit < XGDrumKitCount; ++kit)
        kitBox_->addItem(QString::fromUtf8(XGDrumKit(kit).Name));
    auto* top = new QHBoxLayout;
    auto* noteLabel = new QLabel("Note:");
    noteLabel->setBuddy(noteBox_);
    auto* kitLabel = new QLabel("Kit Type for Default Data:");
    kitLabel->setBuddy(kitBox_);
    top->addWidget(noteLabel);
    top->addWidget(noteBox_, 1);
    top->addSpacing(16);
    top->addWidget(kitLabel);
    top->addWidget(kitBox_);
    Body()->addLayout(top);
    connect(noteBox_, &QComboBox::activated, this,
            [this](int index) { State().SetDrumNote(XGFirstDrumNote + index); });
    // The kit only changes what counts as the default of each value; nothing is sent.
    connect(kitBox_, &QComboBox::activated, this, [this](int kit) {
        // If the state does not accept this window, nothing is set, and the refresh below puts the
        // kit box back to the stored kit.
        if (State().Accepts(Kind()))
            State().Memory().SetKitTypeForDefaultData(State().Selection(xsDrumSetup), kit);
        refreshNotesAndKit();
    });

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(MakeGroup("Pitch", {"CoarseBar", "FineBar"}));
    auto* mix = MakeGroup("Mix", {"LevelBar", "ChorusBar", "ReverbBar", "VariationBar"});
    // The pan control is inserted at index 1 of the mix group's layout instead of being built by
    // MakeGroup, since it pairs the pan bar with the Random box.
    static_cast<QVBoxLayout*>(mix->layout())
        ->insertWidget(1, new TXGPanControl(Source(), *FindXGControl(xeDrumSetup, "PanBar")));
    left->addWidget(mix);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(MakeGroup("Filter", {"CutoffBar", "ResonanceBar"}));
    auto* envelope = new TADSRControl(Source(), DrumEnvelope(), "Envelope");
    envelope->setObjectName("Envelope");
    right->addWidget(envelope);
    auto* playing = new QGroupBox("Playing");
    auto* playingLayout = new QVBoxLayout(playing);
    playingLayout->addWidget(MakeControl("AlternateBar"));
    auto* switches = new QHBoxLayout;
    switches->addWidget(MakeControl("KeyAssignGroup", Qt::Horizontal));
    auto* receive = new QVBoxLayout;
    receive->addWidget(MakeControl("RcvNoteOffBox"));
    receive->addWidget(MakeControl("RcvNoteOnBox"));
    switches->addLayout(receive);
    playingLayout->addLayout(switches);
    right->addWidget(playing);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    Body()->addLayout(columns, 1);

    memoryChanges_ = State().Memory().Subscribe([this](const TXGChange& change) {
        // A negative position marks a change to the drum setup block as a whole, which can change
        // its kit for default data.
        if (change.Everything() || (change.Block == xtdrumsetup && change.Position < 0))
            refreshNotesAndKit();
    });
    stateChanges_ = State().Subscribe([this](const TXGStateChange& change) {
        if (change.Selection || change.Port) refreshNotesAndKit();
    });
    refreshNotesAndKit();
    resize(1000, 600);
}

// The notes with the voices of the current setup's kit for default data.
void TXGDrumSetupForm::refreshNotesAndKit() {
    const int kit = State().Memory().KitTypeForDefaultData(State().Selection(xsDrumSetup));
    // Without display settings from the source, default settings name the notes.
    const TDisplaySettings display = Source().Display() ? *Source().Display() : TDisplaySettings{};
    // Signals stay blocked so that changing texts and selections triggers neither handler.
    const QSignalBlocker quietNotes(noteBox_), quietKit(kitBox_);
    // The entries are created only when the count differs; after that only their texts are
    // replaced, each as the note number, its note name and the kit's voice for that note.
    if (noteBox_->count() != XGDrumNoteCount)
        for (int note = XGFirstDrumNote; note <= XGLastDrumNote; ++note)
            noteBox_->addItem({});
    for (int note = XGFirstDrumNote; note <= XGLastDrumNote; ++note)
        noteBox_->setItemText(note - XGFirstDrumNote,
                              QString("%1  %2  %3")
                                  .arg(note)
                                  .arg(QString::fromStdString(display.NoteName(note)))
                                  .arg(QString::fromStdString(XGDrumVoiceName(kit, note))));
    // Selects the state's drum note by its offset from the first drum note.
    noteBox_->setCurrentIndex(State().DrumNote() - XGFirstDrumNote);
    kitBox_->setCurrentIndex(kit);
}

void TXGDrumSetupForm::AdaptToPort() {
    TXGEditorWindow::AdaptToPort();
    refreshNotesAndKit();
}

}  // namespace cadenzo
