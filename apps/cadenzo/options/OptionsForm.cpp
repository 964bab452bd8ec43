/*
 * Shows the options dialog: a tree of pages selects one widget in a stack, and a port chooser
 * above the stack appears only on the pages that hold one output port's settings. load() copies
 * the current state of the context, the outputs, the editors and the saved settings into the
 * widgets, and loadPort() refills only the per-port pages from the chosen port. Apply() first
 * checks the values it may refuse, then writes every page back, saves the port settings if any
 * changed, and calls load() again so that the dialog shows what is now in effect. Typed values go
 * through the OptionRules functions.
 */
#include "apps/cadenzo/options/OptionsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoSettings.h"
#include "apps/cadenzo/editors/ControlsPage.h"
#include "apps/cadenzo/editors/NotesPage.h"
#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/cadenzo/options/OptionRules.h"
#include "apps/widgets/SnapSyncPage.h"
#include "core/Errors.h"
#include "xg/XGMemory.h"

namespace cadenzo {

namespace {

// Indexed by TOptionsPage. The tree nodes, their user data and the stacked pages are all built in
// this order, so one number names a page in all three. "Controls" appears twice, under Editors and
// under Display, and showPage's caption tells the two apart.
const char* const pageTexts[opPageCount] = {
    "Outputs", "Ports",         "Reset",       "Kits",      "Voice/Patch/Preset...",
    "Delays",  "Drum Channels", "MIDI Mapper", "Editors",   "Measures",
    "Notes",   "Note Snap",     "Controls",    "Metronome", "Keyboard",
    "Display", "Controls",      "Beta Test"};

// These pages hold one port's settings: only they show the port chooser, and loadPort disables
// them when the chosen port does not exist.
bool isPerPortPage(TOptionsPage page) {
    return page == opReset || page == opKits || page == opPatches || page == opDelays ||
           page == opDrumChannels;
}

// One row per delay on the Delays page. The index is also the index into Settings.Delays in
// loadPort and Apply.
const char* const delayNames[9] = {
    "GM Reset",           "Device Reset",  "Short System Exclusive",      "Long System Exclusive",
    "Voice/Patch/Preset", "Other Control", "Note Off/Sustain on Note On", "Thinned Controls",
    "Everything Else"};

// Radio buttons in a column, with ids 0, 1, ...
QButtonGroup* radios(QWidget* owner, QBoxLayout* into, const QStringList& texts) {
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new QRadioButton(texts[i]);
        // Because ids equal positions, checkedId() is the index of the chosen text, or -1 when no
        // button is checked.
        group->addButton(button, i);
        into->addWidget(button);
    }
    return group;
}

QGroupBox* radioBox(QWidget* owner, const QString& title, const QStringList& texts,
                    QButtonGroup*& group) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    group = radios(owner, layout, texts);
    return box;
}

// Checks the button with the given id. The callers' ids come from settings, so the value may have
// no button.
void check(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    } else {  // a value the page has no button for: none checked, and it is kept
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while every button is cleared. With nothing checked, checkedId() is -1, and Apply
        // then leaves the stored value as it was.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
    }
}

QComboBox* valueStyleBox() {
    auto* box = new QComboBox;
    // The item index is the style value stored in the display's ValueStyles.
    box->addItems({"Decimal", "Decimal Plus One", "Hexidecimal"});
    return box;
}

QVBoxLayout* column(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    // Top alignment keeps the widgets together at the top of a tall page instead of spreading them
    // out.
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

}  // namespace

TOptionsForm::TOptionsForm(TOptionsTargets targets, QWidget* parent)
    : QDialog(parent), t_(targets) {
    setObjectName("optionsForm");
    // Apply and testMetronome report problems through ShowError, and Apply switches the keyboard
    // through SetKeyboardEnabled, rather than calling the widgets and the transport directly.
    ShowError = [this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text);
    };
    SetKeyboardEnabled = [this](bool on) { t_.Context.Transport->KeyboardEnabled = on; };

    tree_ = new QTreeWidget;
    tree_->setObjectName("optionsTree");
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(190);
    tree_->setMaximumWidth(230);
    QTreeWidgetItem* parentNode = nullptr;
    for (int page = 0; page < opPageCount; ++page) {
        // Every page that is not top level becomes a child of the last top-level node added. Page
        // 0, opOutputs, is top level, so parentNode is set before the first child needs it.
        const bool topLevel = page == opOutputs || page == opEditors || page == opMetronome ||
                              page == opKeyboard || page == opDisplay || page == opBetaTest;
        auto* node = new QTreeWidgetItem(QStringList{pageTexts[page]});
        // The page number travels with the node; currentItemChanged reads it back to show the
        // page.
        node->setData(0, Qt::UserRole, page);
        if (topLevel) {
            tree_->addTopLevelItem(node);
            parentNode = node;
        } else {
            parentNode->addChild(node);
        }
        // nodes_ lets OpenOn, showPage and Apply reach a page's node by its number.
        nodes_[static_cast<size_t>(page)] = node;
    }
    tree_->expandAll();

    pages_ = new QStackedWidget;
    // Added in TOptionsPage order, so the stack index equals the page number that showPage,
    // CurrentPage and loadPort's pages_->widget(page) rely on.
    for (QWidget* page :
         {makeOutputsPage(), makePortsPage(), makeResetPage(), makeKitsPage(), makePatchesPage(),
          makeDelaysPage(), makeDrumChannelsPage(), makeMapperPage(), makeEditorsPage(),
          makeMeasuresPage(), makeNotesPage(), makeNoteSnapPage(), makeEditorControlsPage(),
          makeMetronomePage(), makeKeyboardPage(), makeDisplayPage(), makeDisplayControlsPage(),
          makeBetaTestPage()})
        pages_->addWidget(page);

    portRow_ = new QWidget;
    auto* portLayout = new QHBoxLayout(portRow_);
    portLayout->setContentsMargins(0, 0, 0, 0);
    port_ = new QComboBox;
    port_->setObjectName("optionsPort");
    port_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    portLayout->addWidget(new QLabel("Port:"));
    portLayout->addWidget(port_, 1);
    // activated fires only on the user's choice, not on setCurrentIndex in load. The per-port
    // widgets then show the newly chosen port, which is also the port Apply writes to.
    connect(port_, &QComboBox::activated, this, [this] { loadPort(); });

    auto* right = new QVBoxLayout;
    right->addWidget(portRow_);
    right->addWidget(pages_, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(tree_);
    body->addLayout(right, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply);
    // OK closes the dialog only when Apply succeeds. A refused value leaves it open on the page
    // that holds the value.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { Apply(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        // The node can be null, for example when the current item goes away. Its user data holds
        // the page number.
        if (node) showPage(static_cast<TOptionsPage>(node->data(0, Qt::UserRole).toInt()));
    });
    resize(640, 470);
}

// edit refers to the caller's member pointer, so the new line edit lands in that field. The lambda
// keeps its own copy of the pointer. Browsing starts at the current text, and cancelling the file
// dialog (empty result) leaves the text unchanged.
QWidget* TOptionsForm::fileChooser(QLineEdit*& edit, const QString& filter) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit;
    edit->setPlaceholderText("(the default)");
    auto* browse = new QPushButton("...");
    browse->setFixedWidth(32);
    QLineEdit* target = edit;
    connect(browse, &QPushButton::clicked, this, [this, target, filter] {
        const QString file =
            QFileDialog::getOpenFileName(this, "Choose a file", target->text(), filter);
        if (!file.isEmpty()) target->setText(file);
    });
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return row;
}

// --- the pages --------------------------------------------------------------------------------

QWidget* TOptionsForm::makeOutputsPage() {
    auto* page = new QWidget;
    outputsInfo_ = new QLabel;
    outputsInfo_->setObjectName("outputsInfo");
    // Rich text because loadOutputsInfo fills the label with an HTML table.
    outputsInfo_->setTextFormat(Qt::RichText);
    outputsInfo_->setWordWrap(true);
    outputsInfo_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    outputsInfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column(page)->addWidget(outputsInfo_);
    return page;
}

QWidget* TOptionsForm::makePortsPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    auto* keep = new QHBoxLayout;
    // Id 1 means keep; Apply compares it with outputs.KeepPorts().
    keepPorts_ = radios(page, keep, {"Yield ports when inactive", "Keep ports when inactive"});
    layout->addLayout(keep);
    auto* numbers = new QHBoxLayout;
    writePortNumbers_ = radios(page, numbers, {"Write Device Names", "Write Port Numbers"});
    layout->addLayout(numbers);
    layout->addWidget(new QLabel("Ports (drag a device name to change the order of the ports):"));
    portOrder_ = new QListWidget;
    portOrder_->setObjectName("portOrder");
    // Each item stores its port's original index as user data. Dragging reorders the items, and
    // Apply finds a new order by comparing the stored index with the row.
    portOrder_->setDragDropMode(QAbstractItemView::InternalMove);
    layout->addWidget(portOrder_, 1);
    return page;
}

QWidget* TOptionsForm::makeResetPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    layout->addWidget(radioBox(
        page, "System Exclusive for Reset",
        {"None", "General Midi System Level 1", "XG (Yamaha)", "User Specified"}, resetType_));
    auto* user = new QGroupBox("User Specified System Exclusive for Reset");
    auto* userLayout = new QHBoxLayout(user);
    customReset_ = new QLineEdit;
    customReset_->setObjectName("customReset");
    // Read-only until Change is pressed; loadPort makes it read-only again for each port it loads.
    customReset_->setReadOnly(true);
    customReset_->setPlaceholderText("F0 ... F7, in hexadecimal");
    auto* change = new QPushButton("&Change");
    // Change also checks "User Specified" (id dtCustom), so the typed message is the one used.
    // Apply refuses that choice when the message is empty.
    connect(change, &QPushButton::clicked, this, [this] {
        customReset_->setReadOnly(false);
        customReset_->setFocus();
        customReset_->selectAll();
        if (QAbstractButton* button = resetType_->button(dtCustom)) button->setChecked(true);
    });
    userLayout->addWidget(customReset_, 1);
    userLayout->addWidget(change);
    layout->addWidget(user);
    layout->addWidget(makeXGCapacityGroup());
    return page;
}

// What the XG module on the port has: the XG editors offer that many parts, A/D parts, drum
// setups and insertion effects, and the parameters of its extension level.
QGroupBox* TOptionsForm::makeXGCapacityGroup() {
    auto* group = new QGroupBox("XG Sound Module");
    auto* form = new QFormLayout(group);
    // The rows must stay in the order of xgCapacity_ and of the capacity arrays in loadPort and
    // Apply: parts, A/D parts, drum setups, effects and extension level. That makes xgCapacity_[4]
    // the extension level.
    const struct {
        const char* label;
        const char* name;
        int highest;
    } rows[] = {
        {"Parts:", "xgParts", TXGMemory::MaxParts},
        {"A/D parts:", "xgADParts", 128},
        {"Drum setups:", "xgDrumSetups", TXGMemory::MaxDrumSetups},
        {"Insertion effects:", "xgEffects", 128},
        {"Extension level:", "xgExtensions", 3},
    };
    for (size_t i = 0; i < xgCapacity_.size(); ++i) {
        xgCapacity_[i] = new QSpinBox;
        xgCapacity_[i]->setObjectName(rows[i].name);
        xgCapacity_[i]->setRange(0, rows[i].highest);
        form->addRow(rows[i].label, xgCapacity_[i]);
    }
    xgCapacity_[4]->setToolTip("1: VL parts; 2 and above: the additional part parameters");
    return group;
}

QWidget* TOptionsForm::makeKitsPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const QString filter = "Kits (*.kit);;All Files (*)";
    // kitFiles_ is indexed by TKitType; Apply loads a kit only when its trimmed path differs from
    // the port's current one.
    form->addRow("Note Kit:", fileChooser(kitFiles_[ktNotes], filter));
    form->addRow("Drum Kit:", fileChooser(kitFiles_[ktDrums], filter));
    form->addRow("Control Kit:", fileChooser(kitFiles_[ktControls], filter));
    return page;
}

QWidget* TOptionsForm::makePatchesPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow("Patch File:",
                 fileChooser(patchFile_, "Patch Lists (*.pmp *.dfl);;All Files (*)"));
    return page;
}

QWidget* TOptionsForm::makeDelaysPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setAlignment(Qt::AlignTop);
    // Nine rows, one per delayNames entry. Unit item 1, "Ticks", is stored as InTicks.
    for (size_t i = 0; i < 9; ++i) {
        delayValues_[i] = new QSpinBox;
        delayValues_[i]->setRange(0, 10000);
        delayUnits_[i] = new QComboBox;
        delayUnits_[i]->addItems({"Milliseconds", "Ticks"});
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(delayNames[i]), row, 0);
        grid->addWidget(delayValues_[i], row, 1);
        grid->addWidget(delayUnits_[i], row, 2);
    }
    return page;
}

QWidget* TOptionsForm::makeDrumChannelsPage() {
    auto* page = new QWidget;
    drumChannels_ = new QListWidget;
    drumChannels_->setObjectName("drumChannels");
    // Row n is bit n of the port's DrumMask, so row 0, "Channel 1", is bit 0.
    for (int channel = 1; channel <= 16; ++channel) {
        auto* item = new QListWidgetItem("Channel " + QString::number(channel), drumChannels_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    column(page)->addWidget(drumChannels_);
    return page;
}

QWidget* TOptionsForm::makeMapperPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    mapperIs_ = new QLabel;
    mapperIs_->setObjectName("mapperIs");
    mapperIs_->setWordWrap(true);
    layout->addWidget(mapperIs_);
    layout->addWidget(radioBox(page, "",
                               {"Don't use the \"MIDI Mapper\"", "Use only the \"MIDI Mapper\"",
                                "Use the \"MIDI Mapper\" instead of the specified device"},
                               mapperMode_));
    auto* replaced = new QFormLayout;
    replacedPort_ = new QComboBox;
    replaced->addRow("Replaced device:", replacedPort_);
    layout->addLayout(replaced);
    streamOut_ = new QCheckBox("Use \"MIDI Mapper\" Stream Out capability for this device");
    layout->addWidget(streamOut_);
    // The replaced device and stream-out matter only for the third choice, id 2. On switching to
    // it with nothing chosen, the first port is preselected.
    auto enable = [this] {
        const bool instead = mapperMode_->checkedId() == 2;
        if (instead && replacedPort_->currentIndex() < 0 && replacedPort_->count() > 0)
            replacedPort_->setCurrentIndex(0);
        replacedPort_->setEnabled(instead);
        streamOut_->setEnabled(instead);
    };
    connect(mapperMode_, &QButtonGroup::idToggled, this, enable);
    return page;
}

QWidget* TOptionsForm::makeEditorsPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const char* const names[3] = {"Nominal Velocity", "Single Accent Velocity",
                                  "Double Accent Velocity"};
    for (size_t i = 0; i < 3; ++i) {
        velocities_[i] = new QSpinBox;
        velocities_[i]->setRange(1, 127);
        form->addRow(QString(names[i]) + ":", velocities_[i]);
    }
    return page;
}

QWidget* TOptionsForm::makeMeasuresPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    tolerance_ = new QCheckBox("Tolerance Enabled");
    redError_ = new QCheckBox("Draw time signature mismatch in red");
    layout->addWidget(tolerance_);
    layout->addWidget(redError_);
    layout->addWidget(
        radioBox(page, "Default Paste Type", {"Replace", "Insert", "Merge"}, measurePaste_));
    return page;
}

QWidget* TOptionsForm::makeNotesPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    auto* off = new QGroupBox("New Note Off");
    auto* offLayout = new QVBoxLayout(off);
    newNoteOff_ = radios(page, offLayout, {"Note On with Zero Velocity", "Note Off"});
    auto* velocityRow = new QFormLayout;
    // A plain text field. At Apply, NoteOffVelocityOf corrects it and the result is written back,
    // so "300" comes back as 64.
    offVelocity_ = new QLineEdit;
    offVelocity_->setObjectName("noteOffVelocity");
    offVelocity_->setMaximumWidth(80);
    velocityRow->addRow("Note Off Velocity:", offVelocity_);
    offLayout->addLayout(velocityRow);
    layout->addWidget(off);
    auto* duty = new QFormLayout;
    dutyCycle_ = new QSpinBox;
    dutyCycle_->setRange(1, 1000);
    dutyCycle_->setSuffix(" %");
    duty->addRow("Quick Note Duty Cycle:", dutyCycle_);
    layout->addLayout(duty);
    noteSmooth_ = new QCheckBox("Always Draw Smooth");
    noteReverse_ = new QCheckBox("Reverse Row Order");
    noteReverse_->setObjectName("noteReverse");
    noteSmooth_->setObjectName("noteSmooth");
    showAllNotes_ = new QCheckBox("Show All Notes");
    showAllNotes_->setObjectName("showAllNotes");
    for (QCheckBox* box : {noteSmooth_, noteReverse_, showAllNotes_})
        layout->addWidget(box);
    layout->addWidget(radioBox(page, "Default Paste Type", {"Normal", "Transpose"}, notePaste_));
    associatePortamento_ = new QCheckBox("Associate Portamento Control");
    associatePitchWheel_ = new QCheckBox("Associate Pitch Wheel");
    associatePitchWheel_->setObjectName("associatePitchWheel");
    layout->addWidget(associatePortamento_);
    layout->addWidget(associatePitchWheel_);
    return page;
}

QWidget* TOptionsForm::makeNoteSnapPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    snapEnabled_ = new QCheckBox("Snap Enabled");
    snapEnabled_->setObjectName("snapEnabled");
    layout->addWidget(snapEnabled_);
    snapPage_ = new TSnapSyncPage(false, false);
    layout->addWidget(snapPage_);
    return page;
}

QWidget* TOptionsForm::makeEditorControlsPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    maximizeView_ = new QCheckBox("Maximize View");
    controlSmooth_ = new QCheckBox("Always Draw Smooth");
    controlReverse_ = new QCheckBox("Reverse Row Order");
    for (QCheckBox* box : {maximizeView_, controlSmooth_, controlReverse_})
        layout->addWidget(box);
    auto* snap = new QGroupBox("Value Snap");
    auto* snapLayout = new QHBoxLayout(snap);
    valueSnap_ = new QCheckBox("Enabled");
    valueSnapInterval_ = new QComboBox;
    valueSnapInterval_->setObjectName("valueSnapInterval");
    // Editable, so any text may be typed. Apply passes it through ValueSnapIntervalOf: "5" stays
    // 5, "300" becomes 128, and "abc" keeps the editor's current interval.
    valueSnapInterval_->setEditable(true);
    valueSnapInterval_->addItems({"2", "4", "8", "16", "32", "64", "128"});
    snapLayout->addWidget(valueSnap_);
    snapLayout->addWidget(new QLabel("Interval:"));
    snapLayout->addWidget(valueSnapInterval_);
    snapLayout->addStretch();
    layout->addWidget(snap);
    auto* thin = new QFormLayout;
    thinThreshold_ = new QSpinBox;
    thinThreshold_->setObjectName("thinThreshold");
    thinThreshold_->setRange(0, 10000);
    thinThreshold_->setSuffix(" ms");
    thin->addRow("Max Thinning Threshold:", thinThreshold_);
    layout->addLayout(thin);
    return page;
}

QWidget* TOptionsForm::makeMetronomePage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    auto* form = new QFormLayout;
    metroPort_ = new QComboBox;
    metroPort_->setObjectName("metronomePort");
    metroNote_ = new QSpinBox;
    metroNote_->setRange(0, 127);
    metroChannel_ = new QSpinBox;
    // Shown as 1 to 16; load adds 1 to the 0-based channel of the click, and Apply and
    // testMetronome subtract it again.
    metroChannel_->setRange(1, 16);
    metroVelocity_ = new QSpinBox;
    metroVelocity_->setObjectName("metronomeVelocity");
    metroVelocity_->setRange(1, 127);
    form->addRow("Metronome Port:", metroPort_);
    form->addRow("Metronome Note:", metroNote_);
    form->addRow("Metronome Channel:", metroChannel_);
    form->addRow("Metronome Velocity:", metroVelocity_);
    layout->addLayout(form);
    auto* test = new QPushButton("Test");
    test->setObjectName("metronomeTest");
    test->setToolTip("Plays four clicks on the chosen port");
    test->setMaximumWidth(100);
    // The test plays the values now in the widgets, even before they are applied.
    connect(test, &QPushButton::clicked, this, [this] { testMetronome(); });
    layout->addWidget(test);
    metroEnabled_ = new QCheckBox("Metronome Enabled");
    metroIntro_ = new QCheckBox("Play metronome introduction when recording");
    metroIntro_->setObjectName("metronomeIntro");
    layout->addWidget(metroEnabled_);
    layout->addWidget(metroIntro_);
    return page;
}

QWidget* TOptionsForm::makeKeyboardPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    keyboardEnabled_ = new QCheckBox("Keyboard Enabled");
    transposeEnabled_ = new QCheckBox("Transpose Enabled");
    channelOverride_ = new QCheckBox("Keyboard Channel Override");
    transposeSync_ = new QCheckBox("Transpose Sync Enabled");
    recordControls_ = new QCheckBox("Record Controls");
    recordControls_->setObjectName("recordControls");
    recordControls_->setToolTip("While recording, controller changes go into the take");
    for (QCheckBox* box :
         {keyboardEnabled_, transposeEnabled_, channelOverride_, transposeSync_, recordControls_})
        layout->addWidget(box);
    auto* keyMap = new QHBoxLayout;
    auto* load = new QPushButton("Load Keymap");
    connect(load, &QPushButton::clicked, this, [this] { chooseKeyMap(); });
    keyMapFile_ = new QLabel;
    keyMapFile_->setObjectName("keyMapFile");
    keyMap->addWidget(load);
    keyMap->addWidget(keyMapFile_, 1);
    layout->addLayout(keyMap);
    auto* record = new QGroupBox("Record from MIDI Inputs");
    auto* recordLayout = new QVBoxLayout(record);
    inputs_ = new QListWidget;
    inputs_->setObjectName("midiInputs");
    recordLayout->addWidget(inputs_);
    layout->addWidget(record, 1);
    return page;
}

QWidget* TOptionsForm::makeDisplayPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    auto* form = new QFormLayout;
    octaveOffset_ = new QSpinBox;
    octaveOffset_->setRange(-9, 9);
    octaveOffset_->setToolTip("The octave number of notes 0 to 11");
    form->addRow("Note Names From:", octaveOffset_);
    noteNumbers_ = valueStyleBox();
    form->addRow("Note Numbers:", noteNumbers_);
    layout->addLayout(form);
    layout->addWidget(
        radioBox(page, "Position Format", {"Measures.Beats.Ticks", "Ticks"}, positionFormat_));
    // Id 0 is "Zero", so load checks 0 when counting from zero, and Apply reads id 0 back as
    // PositionsFromZero.
    layout->addWidget(radioBox(page, "Count Position From", {"Zero", "One"}, countFrom_));
    layout->addWidget(
        radioBox(page, "Note Accidentals", {"Sharps (#)", "Flats (b)"}, accidentals_));
    return page;
}

// The order of the page, and where each kind keeps its style in the display settings.
constexpr std::array<int, 5> styleKinds = {1, 3, 2, 4, 0};

QWidget* TOptionsForm::makeDisplayControlsPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const char* const names[5] = {"Channel ", "Bank Select", "Program Change", "Control Change",
                                  "Other"};
    // Row i's style is stored in ValueStyles at styleKinds[i]. For example, row 0 "Channel " uses
    // slot 1 and row 4 "Other" uses slot 0. Slot 5 belongs to the note numbers on the Display
    // page.
    for (size_t i = 0; i < 5; ++i) {
        valueStyles_[i] = valueStyleBox();
        form->addRow(names[i], valueStyles_[i]);
    }
    return page;
}

QWidget* TOptionsForm::makeBetaTestPage() {
    auto* page = new QWidget;
    auto* layout = column(page);
    betaDrums_ = new QCheckBox("Drum Editor");
    betaXG_ = new QCheckBox("XG Editor");
    betaXG_->setObjectName("betaXG");
    // Drum tracks are edited on the Notes page, in their kit's rows; the switch is kept so
    // that the setting survives, but it has nothing of its own to show.
    betaDrums_->setEnabled(false);
    betaDrums_->setToolTip("Drum tracks show their kit on the Notes page");
    betaXG_->setToolTip("Shows the XG tab of the SysEx page");
    layout->addWidget(betaDrums_);
    layout->addWidget(betaXG_);
    layout->addWidget(new QLabel("Features still being tried out."));
    return page;
}

// --- opening and filling ----------------------------------------------------------------------

void TOptionsForm::OpenOn(TOptionsPage page, int port) {
    // A negative port keeps the port loaded last time.
    if (port >= 0) loadedPort_ = port;
    // load runs before the page is chosen, so each opening shows the current state and drops
    // unapplied edits.
    load();
    tree_->setCurrentItem(nodes_[page]);
    showPage(page);
    // The dialog is shown without blocking; raise and activateWindow bring an already open dialog
    // to the front.
    show();
    raise();
    activateWindow();
}

TOptionsPage TOptionsForm::CurrentPage() const {
    return static_cast<TOptionsPage>(pages_->currentIndex());
}

int TOptionsForm::ChosenPort() const {
    // Returns -1 when there is no port.
    return port_->currentIndex();
}

void TOptionsForm::showPage(TOptionsPage page) {
    pages_->setCurrentIndex(page);
    // Hides the port chooser on every page that does not hold one port's settings.
    portRow_->setVisible(isPerPortPage(page));
    QTreeWidgetItem* node = nodes_[page];
    QString caption = "Options - ";
    // A child page's caption names its parent, for example "Options - Display - Controls" against
    // "Options - Editors - Controls".
    if (node->parent()) caption += node->parent()->text(0) + " - ";
    setWindowTitle(caption + node->text(0));
}

void TOptionsForm::load() {
    TCadenzoContext& c = t_.Context;
    TCadenzoSettings& s = t_.Settings;
    TMidiOutputs& outputs = c.Outputs;
    // A key map chosen but not applied is forgotten on each reload.
    chosenKeyMap_.clear();

    // Ports and the port chooser.
    const std::vector<std::string> names = outputs.PortDisplayNames();
    port_->clear();
    portOrder_->clear();
    replacedPort_->clear();
    metroPort_->clear();
    // All four port lists are filled from the same index i. Only the chooser and the metronome
    // list show the number; the port-order item stores i as user data for Apply.
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromStdString(names[i]);
        port_->addItem(QString::number(i) + ": " + name);
        metroPort_->addItem(QString::number(i) + ": " + name);
        replacedPort_->addItem(
            QString::fromStdString(outputs.Port(static_cast<int>(i)).DriverName()));
        auto* item = new QListWidgetItem(
            QString::fromStdString(outputs.Port(static_cast<int>(i)).DriverName()), portOrder_);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    // A remembered port that no longer exists falls back to 0. For example, with 3 ports a stored
    // 5 becomes 0.
    if (loadedPort_ >= outputs.PortCount() || loadedPort_ < 0) loadedPort_ = 0;
    // With no port the chooser is left without a current item, and loadPort then disables the
    // per-port pages.
    port_->setCurrentIndex(outputs.PortCount() > 0 ? loadedPort_ : -1);
    check(keepPorts_, outputs.KeepPorts() ? 1 : 0);
    check(writePortNumbers_, s.WritePortNumbers ? 1 : 0);
    // Runs only after port_ holds its current index, because loadPort reads it.
    loadPort();
    loadOutputsInfo();

    check(mapperMode_, outputs.MapperMode());
    replacedPort_->setCurrentIndex(outputs.ReplacedPort());
    streamOut_->setChecked(outputs.StreamCapability());
    // Set directly, as well as in the idToggled handler, so the enabled state also matches the
    // loaded mode.
    replacedPort_->setEnabled(outputs.MapperMode() == 2);
    streamOut_->setEnabled(outputs.MapperMode() == 2);
    const int target = outputs.MapperTarget();
    // With no mapper target, the label explains that neither a hardware port nor the synthesizer
    // is present.
    if (target <= 0) {
        mapperIs_->setText(
            "On this system the \"MIDI Mapper\" is the system's default output: "
            "the first hardware port, else the built-in synthesizer. Neither is "
            "present now.");
    } else {
        const TOutDriver& driver = outputs.Driver(target);
        // DeviceOrNull can be null; the synthesizer wording is used only when a device exists and
        // reports the Synthesizer technology.
        const bool synthesizer = driver.DeviceOrNull() && driver.DeviceOrNull()->Technology() ==
                                                              TMidiTechnology::Synthesizer;
        mapperIs_->setText(
            "On this system the \"MIDI Mapper\" is the system's default output: " +
            QString(synthesizer ? "no hardware port is present, so it plays through the built-in "
                                  "synthesizer, "
                                : "the first hardware port, ") +
            QString::fromStdString(driver.DriverName()) + ".");
    }

    // Editors.
    velocities_[0]->setValue(t_.Notes.NominalVelocity);
    velocities_[1]->setValue(t_.Notes.SingleAccentVelocity);
    velocities_[2]->setValue(t_.Notes.DoubleAccentVelocity);
    tolerance_->setChecked(s.UseTolerance);
    redError_->setChecked(s.RedError);
    check(measurePaste_, s.MeasurePasteType);
    const TSqNoteEdit& notes = t_.Notes.NoteEdit();
    check(newNoteOff_, notes.UseNoteOff ? 1 : 0);
    offVelocity_->setText(QString::number(notes.NewOffVelocity));
    dutyCycle_->setValue(notes.NoteOnDutyCycle);
    noteSmooth_->setChecked(s.NoteAlwaysSmooth);
    // The checkbox says "reverse", the setting says top to bottom, so the value is inverted here
    // and again in Apply.
    noteReverse_->setChecked(!s.NoteTopToBottom);
    showAllNotes_->setChecked(s.ShowAllNotes);
    check(notePaste_, notes.PasteType);
    associatePortamento_->setChecked(s.AssociatePortamento);
    associatePitchWheel_->setChecked(s.AssociatePitchWheel);
    snapEnabled_->setChecked(c.Snap.Enabled);
    snapPage_->Load(c.Snap);
    const TSqControlEdit& controls = t_.Controls.Editor();
    maximizeView_->setChecked(t_.Controls.Maximised());
    controlSmooth_->setChecked(s.ControlAlwaysSmooth);
    controlReverse_->setChecked(!s.ControlTopToBottom);
    valueSnap_->setChecked(controls.ValueSnap);
    // On an editable combo this sets the edit text, so an interval that is not in the list, such
    // as 10, is still shown.
    valueSnapInterval_->setCurrentText(QString::number(controls.ValueSnapInterval));
    thinThreshold_->setValue(controls.ThinThresholdMs);

    // Metronome, keyboard and recording.
    const TMetroTrack& metro = c.Seq->MetroTrack();
    // A click port that no longer exists is shown as port 0.
    metroPort_->setCurrentIndex(outputs.PortExists(metro.ClickPort) ? metro.ClickPort : 0);
    const TClick click = ClickOf(metro.ClickMessage);
    metroNote_->setValue(click.Note);
    metroChannel_->setValue(click.Channel + 1);
    metroVelocity_->setValue(click.Velocity);
    metroEnabled_->setChecked(metro.Enabled);
    metroIntro_->setChecked(s.MetronomeIntro);
    keyboardEnabled_->setChecked(c.Transport->KeyboardEnabled);
    transposeEnabled_->setChecked(c.Live.KeyMap.TransposeEnabled);
    channelOverride_->setChecked(c.Seq->KeyboardTrack().ChannelOverride);
    transposeSync_->setChecked(c.Live.KeyboardPlayer.TransposeSync);
    recordControls_->setChecked(c.Transport->RecordControls);
    keyMapFile_->setText(QString::fromStdString(c.Live.KeyMap.FileName()));
    inputs_->clear();
    // Lists the inputs found now, then those open, then those remembered in settings, each once
    // and in that order.
    QStringList available;
    for (const std::string& name : c.Live.Inputs.Find())
        available << QString::fromStdString(name);
    for (const std::string& name : c.Live.Inputs.OpenNames())
        if (!available.contains(QString::fromStdString(name)))
            available << QString::fromStdString(name);
    for (const QString& name : s.InputPorts)
        if (!available.contains(name)) available << name;  // chosen, but not there now
    for (const QString& name : available) {
        auto* item = new QListWidgetItem(name, inputs_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        const bool open = c.Live.Inputs.IsOpen(name.toStdString());
        // An input is checked when it is open now or when the settings remember it.
        item->setCheckState(open || s.InputPorts.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    if (available.isEmpty()) {
        auto* item = new QListWidgetItem("(no MIDI input port is present)", inputs_);
        // The placeholder has no flags, so it cannot be checked and is never collected by Apply.
        item->setFlags(Qt::NoItemFlags);
    }

    // Display.
    const TDisplaySettings& display = c.Env.Display;
    octaveOffset_->setValue(display.NoteOctaveOffset);
    check(positionFormat_, display.PositionFormat == pfTicks ? 1 : 0);
    check(countFrom_, display.CountFromZero ? 0 : 1);
    noteNumbers_->setCurrentIndex(display.ValueStyles[5]);
    check(accidentals_, display.NoteFlats ? 1 : 0);
    for (size_t i = 0; i < 5; ++i)
        valueStyles_[i]->setCurrentIndex(display.ValueStyles[static_cast<size_t>(styleKinds[i])]);

    betaDrums_->setChecked(s.BetaDrums);
    betaXG_->setChecked(s.BetaXG);
}

void TOptionsForm::loadPort() {
    TMidiOutputs& outputs = t_.Context.Outputs;
    const int port = port_->currentIndex();
    const bool exists = outputs.PortExists(port);
    for (int page : {opReset, opKits, opPatches, opDelays, opDrumChannels})
        pages_->widget(page)->setEnabled(exists);
    if (!exists) return;
    loadedPort_ = port;
    const TDeviceSettings& settings = outputs.Port(port).Settings;
    check(resetType_, settings.DeviceType);
    // The stored bytes are shown as upper-case hex, the same form ResetMessageOf reads back.
    customReset_->setText(QString::fromStdString(HexText(settings.CustomReset)).toUpper());
    customReset_->setReadOnly(true);
    kitFiles_[ktNotes]->setText(QString::fromStdString(settings.NoteKit));
    kitFiles_[ktDrums]->setText(QString::fromStdString(settings.DrumKit));
    kitFiles_[ktControls]->setText(QString::fromStdString(settings.ControlKit));
    patchFile_->setText(QString::fromStdString(settings.PatchFile));
    const int capacity[] = {settings.XGParts, settings.XGADParts, settings.XGDrumSetups,
                            settings.XGEffects, settings.XGExtensions};
    for (size_t i = 0; i < xgCapacity_.size(); ++i)
        xgCapacity_[i]->setValue(capacity[i]);
    for (size_t i = 0; i < 9; ++i) {
        delayValues_[i]->setValue(settings.Delays[i].Value);
        delayUnits_[i]->setCurrentIndex(settings.Delays[i].InTicks ? 1 : 0);
    }
    // Bit n checks row n. For example, mask 0x0200 checks only "Channel 10".
    for (int channel = 0; channel < 16; ++channel)
        drumChannels_->item(channel)->setCheckState(
            (settings.DrumMask >> channel) & 1 ? Qt::Checked : Qt::Unchecked);
}

void TOptionsForm::loadOutputsInfo() {
    const TMidiOutputs& outputs = t_.Context.Outputs;
    QString text = "<table cellspacing=0 cellpadding=4>";
    text +=
        "<tr><th align=left>Port</th><th align=left>Device</th><th align=left>Technology</th>"
        "<th align=left>Device id</th><th align=left>State</th></tr>";
    for (int port = 0; port < outputs.PortCount(); ++port) {
        const TMidiOut& out = outputs.Port(port);
        QString state = outputs.PortHandle(port) ? "open" : "closed";
        if (!out.Unavailable().empty())
            state = "unavailable: " + QString::fromStdString(out.Unavailable()).toHtmlEscaped();
        text += "<tr><td>" + QString::number(port) + "</td><td>" +
                QString::fromStdString(out.DriverName()).toHtmlEscaped() + "</td><td>" +
                TechnologyName(out.Device().Technology()) + "</td><td>" +
                QString::number(out.DeviceId()) + "</td><td>" + state + "</td></tr>";
    }
    text += "</table>";
    // With no ports, the table is replaced by a sentence, and the note on the ports' state still
    // follows.
    if (outputs.PortCount() == 0) text = "No output port is present.";
    text += "<p>Output ports are " + QString(outputs.IsOpen() ? "open" : "closed") +
            ". The port settings are kept in midioutputs.ini in the program's folder.</p>";
    outputsInfo_->setText(text);
}

// --- applying ---------------------------------------------------------------------------------

bool TOptionsForm::Apply() {
    TCadenzoContext& c = t_.Context;
    TCadenzoSettings& s = t_.Settings;
    TMidiOutputs& outputs = c.Outputs;

    // Refused values first, so that a refusal writes nothing at all.
    std::optional<std::vector<uint8_t>> customReset;
    // The reset message matters only when a port is chosen, so it is checked only then. The parsed
    // bytes are kept for the write further down, under the same condition.
    if (outputs.PortExists(port_->currentIndex())) {
        customReset = ResetMessageOf(customReset_->text().toStdString());
        if (!customReset) {
            // Shows the Reset page and selects its node before reporting, so the faulty field is
            // in view.
            showPage(opReset);
            tree_->setCurrentItem(nodes_[opReset]);
            ShowError("Options",
                      "The user specified reset is not one system exclusive message: type "
                      "hexadecimal pairs from F0 to F7, for example F0 7E 7F 09 01 F7.");
            return false;
        }
        // A well-formed but empty message is refused only when "User Specified" is chosen;
        // otherwise it simply clears the stored message.
        if (resetType_->checkedId() == dtCustom && customReset->empty()) {
            showPage(opReset);
            tree_->setCurrentItem(nodes_[opReset]);
            ShowError("Options",
                      "\"User Specified\" needs a system exclusive message: press "
                      "\"Change\" and type it.");
            return false;
        }
    }

    s.BetaDrums = betaDrums_->isChecked();
    s.BetaXG = betaXG_->isChecked();
    bool portsChanged = false;
    // Changing whether ports are kept counts as a port change, so the port settings are saved
    // below.
    if (outputs.KeepPorts() != (keepPorts_->checkedId() == 1)) {
        outputs.SetKeepPorts(keepPorts_->checkedId() == 1);
        portsChanged = true;
    }
    s.WritePortNumbers = writePortNumbers_->checkedId() == 1;
    // The choice is stored both in the saved settings and in the environment used at run time.
    c.Env.WritePortNumbers = s.WritePortNumbers;

    // Metronome, keyboard and recording.
    TMetroTrack& metro = c.Seq->MetroTrack();
    // With an empty port list currentIndex is -1, which is stored as port 0.
    s.MetronomePort = std::max(0, metroPort_->currentIndex());
    // The click is packed with the 1-based channel made 0-based. Out-of-range values are pulled
    // into range, and the result is stored as an int in settings and as uint32_t on the metronome
    // track.
    s.MetronomeData = static_cast<int>(
        ClickMessageOf({metroNote_->value(), metroChannel_->value() - 1, metroVelocity_->value()}));
    s.MetronomeEnable = metroEnabled_->isChecked();
    s.MetronomeIntro = metroIntro_->isChecked();
    metro.ClickPort = s.MetronomePort;
    metro.ClickMessage = static_cast<uint32_t>(s.MetronomeData);
    metro.Enabled = s.MetronomeEnable;
    // The keyboard is switched only when its state actually changes.
    if (keyboardEnabled_->isChecked() != c.Transport->KeyboardEnabled)
        SetKeyboardEnabled(keyboardEnabled_->isChecked());
    c.Live.KeyMap.TransposeEnabled = transposeEnabled_->isChecked();
    c.Seq->KeyboardTrack().ChannelOverride = channelOverride_->isChecked();
    c.Live.KeyboardPlayer.TransposeSync = transposeSync_->isChecked();
    s.RecordControls = recordControls_->isChecked();
    s.ApplyRecording(*c.Transport);
    chosenInputs_.clear();
    // Only checked rows are collected; the placeholder row can never be checked.
    for (int i = 0; i < inputs_->count(); ++i)
        if (inputs_->item(i)->checkState() == Qt::Checked)
            chosenInputs_ << inputs_->item(i)->text();
    s.InputPorts = chosenInputs_;

    // Display.
    TDisplaySettings& display = c.Env.Display;
    display.NoteOctaveOffset = octaveOffset_->value();
    s.ShowTicks = positionFormat_->checkedId() == 1;
    s.PositionsFromZero = countFrom_->checkedId() == 0;
    display.PositionFormat = s.ShowTicks ? pfTicks : pfMeasuresBeatsTicks;
    display.CountFromZero = s.PositionsFromZero;
    display.ValueStyles[5] = static_cast<uint8_t>(noteNumbers_->currentIndex());
    display.NoteFlats = accidentals_->checkedId() == 1;
    for (size_t i = 0; i < 5; ++i)
        display.ValueStyles[static_cast<size_t>(styleKinds[i])] =
            static_cast<uint8_t>(valueStyles_[i]->currentIndex());

    // Editors: what the main window keeps in its settings reaches the editors through them.
    s.UseNoteOff = newNoteOff_->checkedId() == 1;
    // The corrected velocity is written back to the field, so the user sees the value that is in
    // effect.
    s.NewOffVelocity = NoteOffVelocityOf(offVelocity_->text().toStdString());
    offVelocity_->setText(QString::number(s.NewOffVelocity));
    s.NoteOnDutyCycle = dutyCycle_->value();
    s.NoteAlwaysSmooth = noteSmooth_->isChecked();
    s.NoteTopToBottom = !noteReverse_->isChecked();
    s.ShowAllNotes = showAllNotes_->isChecked();
    // With no paste type checked, Normal (0) is stored.
    s.NotePasteType = std::max(0, notePaste_->checkedId());
    s.AssociatePortamento = associatePortamento_->isChecked();
    s.AssociatePitchWheel = associatePitchWheel_->isChecked();
    TSqNoteEdit& notes = t_.Notes.NoteEdit();
    notes.UseNoteOff = s.UseNoteOff;
    notes.NewOffVelocity = s.NewOffVelocity;
    notes.NoteOnDutyCycle = s.NoteOnDutyCycle;
    notes.PasteType = s.NotePasteType;
    t_.Notes.SetTopToBottom(s.NoteTopToBottom);

    s.ControlAlwaysSmooth = controlSmooth_->isChecked();
    s.ControlTopToBottom = !controlReverse_->isChecked();
    t_.Controls.SetTopToBottom(s.ControlTopToBottom);
    t_.Controls.SetMaximised(maximizeView_->isChecked());
    // Falls back to the editor's current interval when the text is not a number. The value used is
    // written back into the combo.
    const int interval = ValueSnapIntervalOf(valueSnapInterval_->currentText().toStdString(),
                                             t_.Controls.Editor().ValueSnapInterval);
    valueSnapInterval_->setCurrentText(QString::number(interval));
    t_.Controls.SetValueSnap(valueSnap_->isChecked(), interval);
    t_.Controls.Editor().ThinThresholdMs = thinThreshold_->value();
    t_.Notes.Lane().ThinThresholdMs = thinThreshold_->value();  // the lane thins alike

    s.UseTolerance = tolerance_->isChecked();
    c.Seq->FineGridEnabled = s.UseTolerance;
    s.RedError = redError_->isChecked();
    // With no button checked, for example because the stored value had no button, the old paste
    // type is kept.
    if (measurePaste_->checkedId() >= 0) s.MeasurePasteType = measurePaste_->checkedId();

    t_.Notes.NominalVelocity = velocities_[0]->value();
    t_.Notes.SingleAccentVelocity = velocities_[1]->value();
    t_.Notes.DoubleAccentVelocity = velocities_[2]->value();

    TSnap snap;
    // The Snap tab's values are copied through a temporary TSnap. Enabled is then taken from the
    // separate checkbox, and the notes page is told that the snap changed.
    snap.Assign(snapPage_->Snap());
    snap.Enabled = snapEnabled_->isChecked();
    c.Snap.Assign(snap);
    c.Snap.Enabled = snap.Enabled;
    t_.Notes.SnapChanged();

    // The chosen port, the mapper and the port order.
    if (outputs.PortExists(port_->currentIndex())) {
        TMidiOut& out = outputs.Port(port_->currentIndex());
        // The settings before any edit are kept, so the comparison below can tell whether anything
        // changed.
        const TDeviceSettings before = out.Settings;
        // With no reset type checked, the stored type is kept.
        if (resetType_->checkedId() >= 0)
            out.Settings.DeviceType = static_cast<uint8_t>(resetType_->checkedId());
        // customReset holds a value here because it was filled under the same PortExists test at
        // the top of Apply.
        out.Settings.CustomReset = *customReset;
        out.Settings.PatchFile = patchFile_->text().trimmed().toStdString();
        int* const capacity[] = {&out.Settings.XGParts, &out.Settings.XGADParts,
                                 &out.Settings.XGDrumSetups, &out.Settings.XGEffects,
                                 &out.Settings.XGExtensions};
        for (size_t i = 0; i < xgCapacity_.size(); ++i)
            *capacity[i] = xgCapacity_[i]->value();
        for (size_t i = 0; i < 9; ++i)
            out.Settings.Delays[i] = {delayValues_[i]->value(),
                                      delayUnits_[i]->currentIndex() == 1};
        uint16_t mask = 0;
        // For example, rows 0 and 9 checked give mask 0x0201.
        for (int channel = 0; channel < 16; ++channel)
            if (drumChannels_->item(channel)->checkState() == Qt::Checked)
                mask = static_cast<uint16_t>(mask | 1u << channel);
        out.Settings.DrumMask = mask;
        QStringList problems;
        // A kit is loaded only when its path changed. LoadKit's problem texts are gathered and
        // reported together in one message.
        for (const TKitType type : {ktNotes, ktDrums, ktControls}) {
            const std::string file = kitFiles_[type]->text().trimmed().toStdString();
            const std::string& now = type == ktNotes   ? out.Settings.NoteKit
                                     : type == ktDrums ? out.Settings.DrumKit
                                                       : out.Settings.ControlKit;
            if (file == now) continue;
            if (std::optional<std::string> problem = out.LoadKit(type, file))
                problems << QString::fromStdString(*problem);
        }
        if (!problems.isEmpty()) ShowError("Kits", problems.join('\n'));
        if (!(before == out.Settings)) portsChanged = true;
    }
    const int mode = std::max(0, mapperMode_->checkedId());
    // The mapper is rewritten only when something differs; the replaced port counts only in mode
    // 2.
    if (mode != outputs.MapperMode() || streamOut_->isChecked() != outputs.StreamCapability() ||
        (mode == 2 && replacedPort_->currentIndex() != outputs.ReplacedPort())) {
        outputs.SetMapperMode(mode);
        outputs.SetStreamCapability(streamOut_->isChecked());
        if (mode == 2) outputs.SetReplacedPort(replacedPort_->currentIndex());
        portsChanged = true;
    }
    bool reordered = false;
    // Items carry their original port index, so any item whose index differs from its row means a
    // drag. For example, order 2, 0, 1 gives port 2 the PortNumber 0.
    for (int i = 0; i < portOrder_->count(); ++i)
        if (portOrder_->item(i)->data(Qt::UserRole).toInt() != i) reordered = true;
    if (reordered) {
        std::vector<TMidiOut*> ports;
        // All port pointers are gathered from the original indices before any PortNumber is
        // changed.
        for (int i = 0; i < portOrder_->count(); ++i)
            ports.push_back(&outputs.Port(portOrder_->item(i)->data(Qt::UserRole).toInt()));
        for (size_t i = 0; i < ports.size(); ++i)
            ports[i]->Settings.PortNumber = static_cast<int>(i);
        portsChanged = true;
    }
    // Saved once for all port changes. A failed save is reported, but Apply still goes on and
    // returns true.
    if (portsChanged) {
        try {
            outputs.SaveSettings();
        } catch (const std::exception& e) {
            ShowError("Options", QString("The port settings could not be saved: ") + e.what());
        }
    }
    // Rebuilding happens after the save and only for a new order.
    if (reordered) outputs.Rebuild();

    if (OnApplied) OnApplied();
    chosenKeyMap_.clear();
    load();  // shows what is in effect now (corrected values, the new port order)
    return true;
}

void TOptionsForm::chooseKeyMap() {
    // The file dialog opens in the folder of the key map shown now.
    const QString file =
        QFileDialog::getOpenFileName(this, "Load Keymap", QFileInfo(keyMapFile_->text()).path(),
                                     "Keymap Files (*.kbm);;All Files (*)");
    if (file.isEmpty()) return;
    // The choice is held in chosenKeyMap_ and shown in the label; load and Apply both clear it.
    chosenKeyMap_ = file;
    keyMapFile_->setText(file + "  (loaded at Apply)");
}

// Four clicks, half a second apart, with the click being edited on the chosen port.
void TOptionsForm::testMetronome() {
    TCadenzoContext& c = t_.Context;
    const int port = std::max(0, metroPort_->currentIndex());
    // When the outputs are closed, they are acquired first so that the test can be heard.
    if (!c.Outputs.IsOpen()) c.Live.Sharing.AcquirePorts(true);
    // When the port has no output, the outputs' own reason, if any, is added to the message.
    if (!c.Outputs.PortOutput(port)) {
        const QString why = QString::fromStdString(c.Outputs.UnavailableText());
        ShowError("Metronome", "The clicks cannot be heard: the port " + metroPort_->currentText() +
                                   " is not open." + (why.isEmpty() ? QString() : "\n\n" + why));
        return;
    }
    const uint32_t click =
        ClickMessageOf({metroNote_->value(), metroChannel_->value() - 1, metroVelocity_->value()});
    const uint32_t release = click & 0xFFFFu;  // the same note-on with velocity 0
    for (int i = 0; i < 4; ++i) {
        // Clicks go out at 0, 500, 1000 and 1500 ms, each followed 100 ms later by its release.
        // The timers use this as their context object, so they are dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(i * 500, this, [&c, port, click] { c.Outputs.SendShort(port, click); });
        QTimer::singleShot(i * 500 + 100, this,
                           [&c, port, release] { c.Outputs.SendShort(port, release); });
    }
}

}  // namespace cadenzo
