/*
 * Runs the key-map editor's window over the live session's key map. Selecting keys fills the page
 * from the first selected key in showSelection, and each change of its fields goes through
 * applyDataChange to every selected key; the showing_ flag stops the widgets' signals from writing
 * back while they are filled. Each edit that changes the map ends in mapChanged, which redraws the
 * keyboard, refills the page and marks the document modified. Clips are imported from MIDI files,
 * edited through a borrowed song, or exported to a working folder for the sequencer and read back
 * when the application is active again.
 */
#include "apps/brindle/KeyMapForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cassert>

#include "apps/brindle/BrindleContext.h"
#include "apps/brindle/ClipSong.h"
#include "apps/brindle/KeyboardCtrl.h"
#include "apps/seqwidgets/ComputerKeyboard.h"
#include "apps/seqwidgets/OutputStatusPanel.h"
#include "apps/seqwidgets/PatchDlg.h"
#include "apps/seqwidgets/TrackPropertyDlg.h"
#include "apps/widgets/HelpWindow.h"
#include "apps/widgets/KeyboardSwitchItems.h"
#include "apps/widgets/MidiDataEdit.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "seq/Track.h"

namespace cadenzo {

namespace {

constexpr const char* Title = "Key Map Editor";

// Modification time in milliseconds since the epoch, or 0 for a missing file; EditClip stores it,
// and ReadBackEditedClip reads the clip back only when it differs.
qint64 fileAge(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

// "KME" and the time of day in milliseconds as five hexadecimal digits, in the temporary folder;
// the next free name when that one is taken.
QString makeWorkingFolder() {
    // The low 20 bits of the milliseconds since midnight fill the five digits and wrap many times
    // a day: 13:00:00 is 46,800,000 ms, which keeps 0xA1C80 and gives KMEA1C80. Up to 1000 names
    // are tried, each one above the last; an empty result leaves EditClip unable to export.
    const QDir temp = QDir::temp();
    uint32_t stamp = uint32_t(QTime::currentTime().msecsSinceStartOfDay()) & 0xFFFFF;
    for (int attempt = 0; attempt < 1000; ++attempt, stamp = (stamp + 1) & 0xFFFFF) {
        const QString name = QString("KME%1").arg(stamp, 5, 16, QChar('0')).toUpper();
        if (!temp.exists(name) && temp.mkdir(name)) return temp.filePath(name);
    }
    return {};
}

// A file name part made safe: no folder separators.
QString safeName(QString name) {
    // Only '/' and NUL characters become underscores; every other character of the clip's name
    // stays in the file name.
    name.replace('/', '_');
    name.replace(QChar(0), '_');
    return name;
}

// Step 2 of importing a clip: which track, and whether to strip its controls and remove its
// empty measures.
class TImportTrackDlg : public QDialog {
public:
    // Lists only the tracks that hold events and keeps each one's song index as the item's data,
    // so a combo row and a track number can differ; both options start checked.
    TImportTrackDlg(QWidget* parent, const QString& file, const TMidiSeq& seq) : QDialog(parent) {
        setWindowTitle("Import Track Step 2 - Select Track and Options");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Filename: " + QFileInfo(file).fileName()));
        tracks_ = new QComboBox;
        for (int index = 0; index < seq.TrackCount(); ++index) {
            const TTrack& track = seq.Track(index);
            if (track.Empty()) continue;
            tracks_->addItem(QString("%1 - %2").arg(index).arg(QString::fromStdString(track.Name)),
                             index);
        }
        // The first track that plays notes is the likely choice.
        for (int item = 0; item < tracks_->count(); ++item) {
            // Preselects the first listed track with a note-on; when none plays a note, the combo
            // stays on its first item.
            const TTrack& track = seq.Track(tracks_->itemData(item).toInt());
            if (std::any_of(track.begin(), track.end(),
                            [](const TTrackEvent* e) { return e->IsNoteOn(); })) {
                tracks_->setCurrentIndex(item);
                break;
            }
        }
        layout->addWidget(tracks_);
        strip_ = new QCheckBox("Strip Controls");
        strip_->setChecked(true);
        removeEmpty_ = new QCheckBox("Remove Empty Measures");
        removeEmpty_->setChecked(true);
        layout->addWidget(strip_);
        layout->addWidget(removeEmpty_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    // The song index of the chosen track; callers check HasTracks first, since an empty combo has
    // no data to give.
    int Track() const { return tracks_->currentData().toInt(); }
    bool HasTracks() const { return tracks_->count() > 0; }
    bool Strip() const { return strip_->isChecked(); }
    bool RemoveEmpty() const { return removeEmpty_->isChecked(); }

private:
    QComboBox* tracks_;
    QCheckBox* strip_;
    QCheckBox* removeEmpty_;
};

// A number that only its arrows change.
class TStepOnlySpin : public QSpinBox {
public:
    // Typing is refused, so the value moves only in whole steps, each reported by valueChanged.
    TStepOnlySpin() { lineEdit()->setReadOnly(true); }
};

}  // namespace

// --- the window ---------------------------------------------------------------------------------

namespace {

// The document window's settings for key maps: *.kbm files and the save questions it asks.
TDocumentWindow::TDocumentType keyMapType() {
    TDocumentWindow::TDocumentType type;
    type.Caption = Title;
    type.TypeName = "Keyboard Map Files";
    type.Extensions = {"kbm"};
    type.OpenFilter = "Keyboard Map files (*.kbm)";
    type.SaveQuestion = "Save changes to %1";
    type.UntitledSaveQuestion = "Save changes to untitled file";
    return type;
}

}  // namespace

// Order matters here: the keyboard and pages must exist before the menus and tool bar that drive
// them, and the closing refreshes read widgets that every builder made.
TKeyMapForm::TKeyMapForm(TBrindleContext& context, const QString& programFolder, QWidget* parent)
    : TDocumentWindow(keyMapType(), parent), context_(context), programFolder_(programFolder) {
    setObjectName("keyMapForm");
    workingFolder_ = makeWorkingFolder();

    // AskSemitones, StartProgram and RunPropertiesDialog are function members that the commands
    // call instead of opening dialogs or processes themselves, so their behaviour is set here and
    // can be set anew.
    AskSemitones = [this]() -> std::optional<int> {
        bool ok = false;
        // Offers 12 semitones by default, within -127..127; a cancelled dialog gives no value and
        // transposes nothing.
        const int semitones = QInputDialog::getInt(this, "Transpose Keyboard Notes",
                                                   "Number of Semitones", 12, -127, 127, 1, &ok);
        if (!ok) return std::nullopt;
        return semitones;
    };
    StartProgram = [this](const QString& program, const QStringList& arguments) {
        // The program is looked for beside this application's own executable and started detached,
        // in the program folder; false when it is not executable there or fails to start.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(program);
        return QFileInfo(path).isExecutable() &&
               QProcess::startDetached(path, arguments, programFolder_);
    };
    RunPropertiesDialog = [](TTrackPropertyDlg& dialog) { return dialog.exec(); };

    keyboard_ = new TKeyboardCtrl(context_.Env.Display);
    // The keyboard starts on the press table, as the Down button starts checked.
    keyboard_->ShowMap(&context_.Live.KeyMap, true);
    // Click notes need a single key to step from, so selecting a second key switches them off
    // before the page is refilled.
    connect(keyboard_, &TKeyboardCtrl::selectionChanged, this, [this] {
        // Several keys at once lay out no ascending notes.
        if (keyboard_->SelectionCount() > 1 && Action("optionsClickNotes")->isChecked())
            SetClickNotes(false);
        showSelection();
        updateCommands();
    });
    connect(keyboard_, &TKeyboardCtrl::keyClicked, this, &TKeyMapForm::keyClicked);

    auto* keyGroup = new QGroupBox("Key");
    auto* keyLayout = new QVBoxLayout(keyGroup);
    downButton_ = new QRadioButton("Down");
    upButton_ = new QRadioButton("Up");
    downButton_->setChecked(true);
    keyLayout->addWidget(downButton_);
    keyLayout->addWidget(upButton_);
    keyLayout->addStretch();
    // toggled fires on checking and on unchecking, so this one connection also follows a click on
    // Up; the keyboard and page switch to the table then chosen.
    connect(downButton_, &QRadioButton::toggled, this, [this] {
        keyboard_->ShowMap(&context_.Live.KeyMap, EditingPress());
        showSelection();
    });

    pages_ = new QTabWidget;
    pages_->addTab(buildMessagePage(), "MIDI Message");
    pages_->addTab(buildTracksPage(), "Tracks");
    // Delete and Properties act on keys or clips depending on the page, so the commands are
    // reconsidered on every page change.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { updateCommands(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(keyGroup);
    bottom->addWidget(pages_, 1);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(keyboard_, 1);
    layout->addLayout(bottom);
    setCentralWidget(central);

    // The menus come first because the tool bar reuses their actions by object name.
    buildMenus();
    buildToolBar();
    // The keyboard plays while this window is active; the keys it holds show on the keyboard.
    new TComputerKeyboard(
        context_.Live,
        [this](QWidget* window, QObject*, const QKeyEvent&) { return window == this; }, nullptr,
        this);
    // The session reports each held or released key, which the keyboard control shows as held.
    keyHeld_ = context_.Live.KeyHeld.Subscribe(
        [this](int key, bool held) { keyboard_->SetHeld(key, held); });
    // A key that cannot play shows the session's reason for five seconds, and the port status is
    // shown afresh.
    cannotPlay_ = context_.Live.CannotPlay.Subscribe([this](const std::string& text) {
        statusBar()->showMessage(QString::fromStdString(text), 5000);
        refreshOutputStatus();
    });
    // Activation reads back a clip edited in the sequencer and takes the ports again; deactivation
    // lets them go.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TKeyMapForm::applicationStateChanged);
    resize(1000, 560);
    refreshClipList();
    showSelection();
    updateCommands();
    refreshOutputStatus();
}

TKeyMapForm::~TKeyMapForm() {
    // The working folder goes together with every clip file still exported into it.
    if (!workingFolder_.isEmpty()) QDir(workingFolder_).removeRecursively();
}

QWidget* TKeyMapForm::buildMessagePage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    dataEdit_ = new TMidiDataEdit(context_.Env.Display);
    layout->addWidget(dataEdit_, 1);
    auto* typeLayout = new QVBoxLayout;
    typeLayout->addWidget(new QLabel("Entry"));
    entryType_ = new QComboBox;
    entryType_->setObjectName("entryType");
    entryType_->addItems({"MIDI Message", "Clip Selector", "Clip Trigger"});
    entryType_->setToolTip(
        "What the key does when pressed: send its message, choose its clip for the note keys "
        "(with Transpose Enabled), or play its clip");
    typeLayout->addWidget(entryType_);
    typeLayout->addStretch();
    layout->addLayout(typeLayout);
    // activated fires only for the user's choice, and showing_ also stops it; the combo's row is
    // passed as the entry type: 0 message, 1 clip selector, 2 clip trigger.
    connect(entryType_, &QComboBox::activated, this, [this](int type) {
        if (showing_) return;
        if (SetEntryType(context_.Live.KeyMap, keyboard_->SelectedCodes(), type)) mapChanged();
    });
    connect(dataEdit_, &TMidiDataEdit::statusChanged, this, [this] {
        // Example: with 0x93 shown, choosing Control Change in the function box gives 0xB3; the
        // channel nibble matches and both are channel statuses, so StatusFunction keeps each
        // selected key's own channel. Typing 0xF8 instead sets the whole status byte of every key.
        const uint8_t status = dataEdit_->Status();
        // The function box keeps each key's channel; a status typed whole sets the byte.
        const bool function = (status & 0x0F) == (shownStatus_ & 0x0F) && status >= 0x80 &&
                              status <= 0xEF && shownStatus_ >= 0x80 && shownStatus_ <= 0xEF;
        applyDataChange(function ? TEntryField::StatusFunction : TEntryField::Status, status);
    });
    // Only the channel nibble is passed; EditEntries ignores it for keys whose status is not a
    // channel message.
    connect(dataEdit_, &TMidiDataEdit::channelChanged, this,
            [this] { applyDataChange(TEntryField::Channel, dataEdit_->Status() & 0x0F); });
    connect(dataEdit_, &TMidiDataEdit::data1Changed, this,
            [this] { applyDataChange(TEntryField::Data1, dataEdit_->Data1()); });
    connect(dataEdit_, &TMidiDataEdit::data2Changed, this,
            [this] { applyDataChange(TEntryField::Data2, dataEdit_->Data2()); });
    return page;
}

QWidget* TKeyMapForm::buildTracksPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    clipList_ = new TReorderList({"Number", "Name"}, QAbstractItemView::SingleSelection);
    clipList_->setObjectName("clipList");
    // Single selection makes rows a single element. The exported clip's index follows the move, so
    // a clip being edited in the sequencer comes back to the same clip, and the moved row is
    // selected again after the list is rebuilt.
    clipList_->OnMove = [this](const std::vector<int>& rows, int to) {
        const int from = rows.front();
        if (from == to || from < 0 || to < 0) return;
        context_.Live.KeyMap.MoveClip(from, to);
        if (exported_) exported_->Clip = ClipIndexAfterMove(exported_->Clip, from, to);
        refreshClipList();
        clipList_->setCurrentItem(clipList_->topLevelItem(to));
        mapChanged();
    };
    connect(clipList_, &QTreeWidget::itemSelectionChanged, this, [this] { updateCommands(); });
    // A double click exports the clip to the sequencer, as Edit does.
    connect(clipList_, &QTreeWidget::itemDoubleClicked, this, [this] { EditClip(); });
    layout->addWidget(clipList_, 1);

    auto* buttons = new QVBoxLayout;
    auto* import = new QPushButton("Import");
    import->setObjectName("importButton");
    connect(import, &QPushButton::clicked, this, &TKeyMapForm::importCommand);
    auto* edit = new QPushButton("Edit");
    edit->setObjectName("editButton");
    connect(edit, &QPushButton::clicked, this, [this] { EditClip(); });
    buttons->addWidget(import);
    buttons->addWidget(edit);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* trackNo = new QGroupBox("Track No");
    auto* trackLayout = new QVBoxLayout(trackNo);
    changeTrack_ = new QCheckBox("Change Track");
    trackNumber_ = new TStepOnlySpin;
    trackNumber_->setObjectName("trackNumber");
    // The range is -1 (no clip) to 0 here; showSelection raises the maximum to the last clip
    // index.
    trackNumber_->setMinimum(-1);
    trackNumber_->setMaximum(0);
    trackLayout->addWidget(changeTrack_);
    trackLayout->addWidget(trackNumber_);
    trackLayout->addStretch();
    layout->addWidget(trackNo);
    // Checking gives the selected keys clip 0 and unchecking takes their clip away (-1); the page
    // is refilled either way, so the box shows what the keys now hold.
    connect(changeTrack_, &QCheckBox::clicked, this, [this](bool on) {
        if (showing_) return;
        if (SetClipIndex(context_.Live.KeyMap, keyboard_->SelectedCodes(), on ? 0 : -1))
            mapChanged();
        showSelection();
    });
    // Setting the value in showSelection also emits valueChanged, and showing_ keeps that from
    // writing back; SetClipIndex refuses an index past the last clip.
    connect(trackNumber_, &QSpinBox::valueChanged, this, [this](int index) {
        if (showing_) return;
        if (SetClipIndex(context_.Live.KeyMap, keyboard_->SelectedCodes(), index)) mapChanged();
        showSelection();
    });
    return page;
}

void TKeyMapForm::buildMenus() {
    const auto add = [this](QMenu* menu, const QString& name, const QString& text,
                            std::function<void()> run) {
        // Every action gets an object name, so that Action() can find it again; an empty run
        // leaves the action unconnected.
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        if (run) connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    QMenu* file = menuBar()->addMenu("&File");
    QMenu* newMenu = file->addMenu("&New");
    // The new map replaces the current one only when AskToSave returns true.
    add(newMenu, "fileNewEmpty", "Empty", [this] {
        if (AskToSave()) NewEmpty();
    });
    add(newMenu, "fileNewDefault", "Default", [this] {
        if (AskToSave()) NewDefault();
    });
    add(file, "fileOpen", "&Open...", [this] { OpenCommand(); })->setShortcut(QKeySequence::Open);
    add(file, "fileSave", "&Save", [this] { Save(); })->setShortcut(QKeySequence::Save);
    add(file, "fileSaveAs", "Save &As...", [this] { SaveAs(); });
    add(file, "fileSaveAsCurrent", "Save As &Current", [this] { SaveAsCurrent(); });
    file->addSeparator();
    QAction* exit = add(file, "fileExit", "E&xit", [this] { close(); });
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setToolTipsVisible(true);
    // No Del shortcut: Del is a key of the keyboard being played.
    add(edit, "editDelete", "&Delete", [this] { DeleteSelection(); });
    add(edit, "editSelectNotes", "Select Notes", [this] { SelectNotes(); });
    add(edit, "editTransposeNotes", "&Transpose Notes", [this] { transposeCommand(); });
    add(edit, "editClearSelected", "Clear Selected", [this] { ClearSelected(); });
    edit->addSeparator();
    add(edit, "editKeyboardProperties", "Keyboard Properties", [this] { KeyboardProperties(); });
    add(edit, "editProperties", "&Properties", [this] { Properties(); });

    QMenu* track = menuBar()->addMenu("&Track");
    track->setToolTipsVisible(true);
    add(track, "trackEdit", "&Edit Track", [this] { EditClip(); });
    add(track, "trackProperties", "&Track Properties", [this] { ClipProperties(SelectedClip()); });
    add(track, "trackStripControls", "&Strip Controls", [this] { StripClipControls(); });

    QMenu* options = menuBar()->addMenu("&Options");
    options->setToolTipsVisible(true);
    // Ties the Options switches to the transport's keyboard switch, the keyboard track's channel
    // override, and the map's and player's transpose flags; turning the keyboard on or off goes
    // through SetKeyboardEnabled.
    keyboardItems_ = new TKeyboardSwitchItems(
        options,
        {&context_.Transport.KeyboardEnabled, &context_.Seq.KeyboardTrack().ChannelOverride,
         &context_.Live.KeyMap.TransposeEnabled, &context_.Live.KeyboardPlayer.TransposeSync},
        [this](bool on) { SetKeyboardEnabled(on); }, "&Transpose Enabled");
    // triggered comes after the checkable action has toggled, so isChecked reads the new state.
    QAction* clickNotes = add(options, "optionsClickNotes", "&Click Notes Enabled",
                              [this] { SetClickNotes(Action("optionsClickNotes")->isChecked()); });
    clickNotes->setCheckable(true);

    QMenu* help = menuBar()->addMenu("&Help");
    add(help, "helpContents", "&Contents", [this] {
        THelpWindow::Show(this, help_, "Key Map Editor Help",
                          QCoreApplication::applicationDirPath(), "keymap-editor",
                          Action("fileExit"));
    })->setShortcut(QKeySequence::HelpContents);
}

// "Voice/Patch/Preset... : " and the keyboard track's voice, by the patch list of its port.
QString TKeyMapForm::voiceHint() const {
    // The port index is clamped into the outputs' range: Port 5 with three ports reads port 2, and
    // with no ports at all the name is empty.
    const TKeyboardTrack& keyboard = context_.Seq.KeyboardTrack();
    const int port = std::clamp(keyboard.Port, 0, std::max(0, context_.Outputs.PortCount() - 1));
    const std::string name =
        context_.Outputs.PortCount() > 0
            ? context_.Outputs.Port(port).PatchName(keyboard.Program, keyboard.BankMsb,
                                                    keyboard.BankLsb, keyboard.Channel)
            : std::string();
    return "Voice/Patch/Preset... : " + QString::fromStdString(name);
}

void TKeyMapForm::buildToolBar() {
    QToolBar* bar = addToolBar("Tools");
    bar->setObjectName("toolBar");
    bar->setMovable(false);
    // These are the File menu's actions, found by name, which is why buildMenus runs before this.
    bar->addAction(Action("fileNewEmpty"));
    bar->addAction(Action("fileOpen"));
    bar->addAction(Action("fileSave"));
    bar->addSeparator();
    deleteButton_ = new QToolButton;
    deleteButton_->setObjectName("deleteButton");
    deleteButton_->setText("Delete");
    connect(deleteButton_, &QToolButton::clicked, this, [this] { DeleteSelection(); });
    bar->addWidget(deleteButton_);
    propertiesButton_ = new QToolButton;
    propertiesButton_->setObjectName("propertiesButton");
    propertiesButton_->setText("Properties");
    connect(propertiesButton_, &QToolButton::clicked, this, [this] { Properties(); });
    bar->addWidget(propertiesButton_);
    bar->addSeparator();
    bar->addWidget(new QLabel(" Tempo "));
    tempoBox_ = new QSpinBox;
    tempoBox_->setObjectName("tempoBox");
    tempoBox_->setRange(MinClipTempo, MaxClipTempo);
    tempoBox_->setValue(DefaultClipTempo);
    tempoBox_->setToolTip("The tempo clips play at, in beats per minute");
    // The song gets the box's starting tempo before valueChanged is connected, so clips play at
    // the shown value from the start.
    SetClipTempo(DefaultClipTempo);
    connect(tempoBox_, &QSpinBox::valueChanged, this, [this](int bpm) { SetClipTempo(bpm); });
    bar->addWidget(tempoBox_);
    voiceButton_ = new QToolButton;
    voiceButton_->setObjectName("voiceButton");
    voiceButton_->setText("Voice");
    // The tooltip is rebuilt after the chooser closes, as the keyboard track's voice may have
    // changed.
    connect(voiceButton_, &QToolButton::clicked, this, [this] {
        TPatchDlg chooser(context_.Outputs, this);
        chooser.ForKeyboardTrack(context_.Seq.KeyboardTrack());
        chooser.exec();
        voiceButton_->setToolTip(voiceHint());
    });
    voiceButton_->setToolTip(voiceHint());
    bar->addWidget(voiceButton_);
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    outputStatus_ = new TOutputStatusPanel;
    outputStatus_->Follow(context_.Outputs);
    connect(outputStatus_, &TOutputStatusPanel::clicked, this, [this] {
        // A click on the status panel asks for the ports only while they are closed.
        if (!context_.Outputs.IsOpen()) context_.Live.Sharing.AcquirePorts(true);
        refreshOutputStatus();
    });
    bar->addWidget(outputStatus_);
}

QAction* TKeyMapForm::Action(const QString& name) const {
    // Finds a child action by object name; null when no action has that name.
    return findChild<QAction*>(name);
}

const TKeyMap& TKeyMapForm::Map() const {
    return context_.Live.KeyMap;
}

bool TKeyMapForm::EditingPress() const {
    return downButton_->isChecked();
}

QString TKeyMapForm::mapBaseName() const {
    // Clips of an untitled map are exported under the name Untitled.
    return FileName().isEmpty() ? QString("Untitled") : QFileInfo(FileName()).completeBaseName();
}

int TKeyMapForm::SelectedClip() const {
    // The list holds the clips in order, so the row of the first selected item is the clip index;
    // -1 when nothing is selected.
    const QList<QTreeWidgetItem*> items = clipList_->selectedItems();
    return items.isEmpty() ? -1 : clipList_->indexOfTopLevelItem(items.front());
}

void TKeyMapForm::updateCommands() {
    // Page 1 is Tracks: there, Delete needs a selected clip; on the message page it needs a
    // selected key.
    const bool tracksPage = pages_->currentIndex() == 1;
    const bool keys = keyboard_->SelectionCount() > 0;
    const bool clip = SelectedClip() >= 0;
    deleteButton_->setToolTip(tracksPage ? "Delete track" : "Delete message");
    deleteButton_->setEnabled(tracksPage ? clip : keys);
    propertiesButton_->setToolTip(tracksPage ? "Track properties" : "Keyboard properties");
    Action("editDelete")->setEnabled(tracksPage ? clip : keys);
    Action("editClearSelected")->setEnabled(keys);
    Action("trackEdit")->setEnabled(clip);
    Action("trackProperties")->setEnabled(clip);
    Action("trackStripControls")->setEnabled(clip);
    // The Edit button is found by object name, since no member holds it.
    if (auto* edit = findChild<QPushButton*>("editButton")) edit->setEnabled(clip);
}

// The page shows the chosen table's entry of the first selected key; its changes go to all.
void TKeyMapForm::showSelection() {
    // showing_ stays set while the widgets are filled, so their change signals return without
    // editing the map.
    showing_ = true;
    const std::vector<int> codes = keyboard_->SelectedCodes();
    const bool any = !codes.empty();
    dataEdit_->setEnabled(any);
    entryType_->setEnabled(any && EditingPress());
    // Without clips there is none to give a key.
    const bool clips = context_.Live.KeyMap.ClipCount() > 0;
    changeTrack_->setEnabled(any && clips);
    changeTrack_->setToolTip(clips ? QString() : "Import a track first: there are no clips");
    trackNumber_->setMaximum(std::max(0, context_.Live.KeyMap.ClipCount() - 1));
    if (any) {
        const int code = codes.front();
        const uint32_t entry = (EditingPress() ? context_.Live.KeyMap.Press
                                               : context_.Live.KeyMap.Release)[size_t(code)];
        // An empty entry shows a note to start from (it stays empty until it is changed).
        const uint32_t start = EditingPress() ? KeyEntry(0x90, 60, 100)
                               : ReleaseStyle.UseNoteOff
                                   ? KeyEntry(0x80, 60, uint8_t(ReleaseStyle.OffVelocity & 0x7F))
                                   : KeyEntry(0x90, 60, 0);
        // An entry with a status byte shows its low three bytes; one whose status byte is 0 shows
        // the start: a note-on of note 60 at velocity 100 for Down, or for Up a note-off at the
        // off velocity or a note-on at 0.
        dataEdit_->SetPacked(entry & 0xFF ? entry & 0x00FFFFFF : start);
        // The entry type always comes from the press table, even while Up is shown, clamped into
        // the combo's three rows.
        entryType_->setCurrentIndex(
            std::clamp(KeyEntryType(context_.Live.KeyMap.Press[size_t(code)]), 0, 2));
        const int clip = context_.Live.KeyMap.ClipIndex[size_t(code)];
        changeTrack_->setChecked(clip >= 0);
        trackNumber_->setEnabled(clip >= 0);
        // The maximum is raised to the key's own index before setValue, so the spin box cannot
        // clamp the index it shows.
        trackNumber_->setMaximum(std::max(trackNumber_->maximum(), clip));
        trackNumber_->setValue(clip);
    } else {
        changeTrack_->setChecked(false);
        trackNumber_->setEnabled(false);
        trackNumber_->setValue(-1);
    }
    // The status now shown is kept so that the next statusChanged can tell a function change from
    // a whole new status byte.
    shownStatus_ = dataEdit_->Status();
    showing_ = false;
}

void TKeyMapForm::refreshClipList() {
    // The selection is remembered by row and restored after the rebuild when that row still
    // exists.
    const int selected = SelectedClip();
    clipList_->clear();
    for (int index = 0; index < context_.Live.KeyMap.ClipCount(); ++index) {
        auto* item =
            new QTreeWidgetItem({QString::number(index),
                                 QString::fromStdString(context_.Live.KeyMap.Clip(index).Name)});
        // Items take no drops onto themselves, so a dragged row can only land between rows.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        clipList_->addTopLevelItem(item);
    }
    if (selected >= 0 && selected < clipList_->topLevelItemCount())
        clipList_->setCurrentItem(clipList_->topLevelItem(selected));
    updateCommands();
}

void TKeyMapForm::mapChanged() {
    // Every edit that changed the map ends here: the keyboard redraws it, the page shows the new
    // entries, and the document is marked modified.
    keyboard_->MapChanged();
    showSelection();
    SetModified(true);
    updateCommands();
}

void TKeyMapForm::applyDataChange(TEntryField field, int value) {
    // When EditEntries reports no change, showSelection puts the control back to the stored entry,
    // for example after a channel change on keys that hold system messages.
    if (showing_) return;
    // An empty key takes the whole message shown, as changed now.
    if (EditEntries(context_.Live.KeyMap, EditingPress(), keyboard_->SelectedCodes(), field, value,
                    ReleaseStyle, dataEdit_->Packed()))
        mapChanged();
    else
        showSelection();  // nothing could change: show the entry as it is
}

// With click notes on, each newly clicked key gets the notes after the last one.
void TKeyMapForm::keyClicked(int number) {
    if (!Action("optionsClickNotes")->isChecked()) return;
    // Clicked again, the key keeps the note it was just given.
    if (number == lastClickedKey_) return;
    lastClickedKey_ = number;
    // number is the key's 1-based place in KeyboardLayout; its Code is the virtual-key code that
    // indexes the tables.
    const int code = KeyboardLayout()[size_t(number - 1)].Code;
    uint32_t& press = context_.Live.KeyMap.Press[size_t(code)];
    uint32_t& release = context_.Live.KeyMap.Release[size_t(code)];
    // Example: after press 0x90 note 60 velocity 100 and release 0x80 note 60 velocity 64, the
    // next newly clicked key gets note 61 in both. Past note 127, the key is left alone, though it
    // still counts as last clicked.
    if (clickNote_) {
        const uint32_t nextPress = NextNote(clickNote_->first);
        if (nextPress == 0) return;  // past the highest note
        press = nextPress;
        // Without a release to raise, the note ends as the press's derived release ends it.
        release = NextNote(clickNote_->second);
        // A release of 0, or one already at note 127, gives no raised release, so the press's
        // derived release stands in.
        if (release == 0) release = DerivedRelease(press, 0, ReleaseStyle);
        clickNote_ = {press, release};
        mapChanged();
    } else if (IsNoteOnEntry(press)) {
        // The first clicked key that already plays a note becomes the start and is not changed; a
        // key without one changes nothing.
        clickNote_ = {press, release};
    }
}

void TKeyMapForm::SetClickNotes(bool on) {
    // Every switch, on or off, restarts stepping: the start note and the last key are forgotten.
    Action("optionsClickNotes")->setChecked(on);
    clickNote_.reset();
    lastClickedKey_ = 0;
    if (!on) return;
    const std::vector<int> codes = keyboard_->SelectedCodes();
    // With one key selected, that key counts as already clicked, so its first click leaves it as
    // it is, and its note, if it has one, is the start.
    if (keyboard_->SelectionCount() == 1) lastClickedKey_ = keyboard_->Selected().front();
    if (codes.size() == 1 && IsNoteOnEntry(context_.Live.KeyMap.Press[size_t(codes.front())]))
        clickNote_ = {context_.Live.KeyMap.Press[size_t(codes.front())],
                      context_.Live.KeyMap.Release[size_t(codes.front())]};
}

// --- files --------------------------------------------------------------------------------------

void TKeyMapForm::Start(const QString& fileArgument) {
    // Without a file argument, the map comes from current.kbm in the program folder, falling back
    // to the default map when that file is missing or unreadable; either way it starts untitled
    // and unmodified.
    if (fileArgument.isEmpty()) {
        const QString current = QDir(programFolder_).filePath("current.kbm");
        // The current map is read, not opened: it stays untitled and out of the recent files.
        bool read = false;
        if (QFileInfo::exists(current)) {
            try {
                ReadDocument(current);
                read = true;
            } catch (const std::exception& e) {
                Prompts().ShowError(Title, QString::fromUtf8(e.what()));
            }
        }
        if (!read) NewDefault();
        SetFileName({});
        SetModified(false);
    } else if (!QFileInfo::exists(fileArgument)) {
        // A new map: it is saved under the name given.
        NewEmpty();
        SetFileName(fileArgument);
        statusBar()->showMessage(fileArgument + " does not exist yet: a new key map.", 8000);
    } else {
        OpenFile(fileArgument);
    }
    // The keyboard is switched on, whichever way the map was found.
    SetKeyboardEnabled(true);
}

void TKeyMapForm::NewEmpty() {
    // The export is forgotten and every clip stopped before the map is cleared, so that no edited
    // file comes back over a clip of the new map.
    forgetExportedClip();
    context_.Live.KeyMap.StopAllClips(context_.Live.KeyboardPlayer);
    context_.Live.KeyMap.Clear();
    SetFileName({});
    clickNote_.reset();
    keyboard_->ClearSelection();
    refreshClipList();
    keyboard_->MapChanged();
    showSelection();
    SetModified(false);
}

bool TKeyMapForm::NewDefault() {
    // keymap.dfl in the program folder is the default; when it is missing, it is made from the
    // built-in default and written there, and a failed write shows only in the status bar.
    const QString path = QDir(programFolder_).filePath("keymap.dfl");
    TKeyMap shipped(context_.Env);
    if (!QFileInfo::exists(path)) {
        TKeyMap::MakeDefault(shipped);
        try {
            shipped.SaveKeyMap(path.toStdString());
        } catch (const ECadenzoError& e) {
            // Not fatal: the shipped map is used as it is.
            statusBar()->showMessage(QString("The default key map could not be written to %1 "
                                             "(%2).")
                                         .arg(path, e.what()),
                                     8000);
        }
    }
    // NewEmpty runs first, so the default loads into an empty map; if the file is still missing,
    // the built-in default is made directly. Problems are reported, but whatever loaded is kept,
    // and the result is always true.
    NewEmpty();
    if (QFileInfo::exists(path)) {
        if (!context_.Live.KeyMap.LoadKeyMap(path.toStdString()) ||
            !context_.Live.KeyMap.LoadProblems().empty())
            Prompts().ShowError(
                Title,
                "The default key map " + path + " was not read completely: " +
                    QString::fromStdString(context_.Live.KeyMap.LoadProblems().empty()
                                               ? std::string("it cannot be read")
                                               : context_.Live.KeyMap.LoadProblems().front()));
    } else {
        TKeyMap::MakeDefault(context_.Live.KeyMap);
    }
    refreshClipList();
    keyboard_->MapChanged();
    showSelection();
    return true;
}

void TKeyMapForm::ReadDocument(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw ECadenzoError(("The key map " + path + " does not exist.").toStdString());
    // Read into a map of its own first: a file that cannot be read leaves the map as it was.
    TKeyMap read(context_.Env);
    // The trial load decides before anything is touched; only then is the export dropped, the
    // clips stopped and the same file loaded into the live map, whose result is not checked again.
    if (!read.LoadKeyMap(path.toStdString()))
        throw ECadenzoError(
            ("The key map " + path + " cannot be read: " +
             QString::fromStdString(read.LoadProblems().empty() ? std::string("unknown reason")
                                                                : read.LoadProblems().front()))
                .toStdString());
    forgetExportedClip();
    context_.Live.KeyMap.StopAllClips(context_.Live.KeyboardPlayer);
    context_.Live.KeyMap.LoadKeyMap(path.toStdString());
    // The problems the live load reports are listed together, one per line, and the map keeps what
    // was read.
    if (!context_.Live.KeyMap.LoadProblems().empty()) {
        QStringList problems;
        for (const std::string& problem : context_.Live.KeyMap.LoadProblems())
            problems << QString::fromStdString(problem);
        Prompts().ShowError(
            Title, "The key map " + path + " was not read completely:\n" + problems.join("\n"));
    }
    clickNote_.reset();
    refreshClipList();
    keyboard_->MapChanged();
    showSelection();
}

void TKeyMapForm::WriteDocument(const QString& path) {
    context_.Live.KeyMap.SaveKeyMap(path.toStdString());
}

// Writes current.kbm, the map Start reads when given no file; the document's name and modified
// state stay as they are.
bool TKeyMapForm::SaveAsCurrent() {
    const QString path = QDir(programFolder_).filePath("current.kbm");
    try {
        context_.Live.KeyMap.SaveKeyMap(path.toStdString());
    } catch (const ECadenzoError& e) {
        Prompts().ShowError("Save As Current", QString("The key map could not be saved as %1: %2")
                                                   .arg(path, QString::fromUtf8(e.what())));
        return false;
    }
    statusBar()->showMessage("Saved as " + path, 5000);
    return true;
}

void TKeyMapForm::Closing() {
    // Held keys are released before the transport shuts down.
    context_.Live.ReleaseHeldKeys();
    context_.Transport.Shutdown();
    if (help_) help_->close();
}

// --- edits --------------------------------------------------------------------------------------

void TKeyMapForm::DeleteSelection() {
    // On the Tracks page, Delete removes the selected clip: clips stop first, the exported clip's
    // index is shifted past the removed one, and when it comes back below 0 the export is
    // forgotten. On the message page, the selected keys' entries are emptied.
    if (pages_->currentIndex() == 1) {
        const int clip = SelectedClip();
        if (clip < 0) return;
        context_.Live.KeyMap.StopAllClips(context_.Live.KeyboardPlayer);
        context_.Live.KeyMap.TakeClip(clip);
        if (exported_) exported_->Clip = ClipIndexAfterTake(exported_->Clip, clip);
        if (exported_ && exported_->Clip < 0) forgetExportedClip();
        refreshClipList();
        mapChanged();
        return;
    }
    if (ClearEntries(context_.Live.KeyMap, keyboard_->SelectedCodes())) mapChanged();
}

void TKeyMapForm::SelectNotes() {
    // Keys are selected by layout number, so a note key whose code has no place in KeyboardLayout
    // stays unselected.
    const std::vector<int> codes = NoteKeys(context_.Live.KeyMap);
    keyboard_->ClearSelection();
    for (const TKeyboardKey& key : KeyboardLayout())
        if (std::find(codes.begin(), codes.end(), key.Code) != codes.end())
            keyboard_->SetSelected(key.Number, true);
}

void TKeyMapForm::transposeCommand() {
    // Cancel and 0 both do nothing.
    const std::optional<int> semitones = AskSemitones();
    if (semitones && *semitones != 0) TransposeNotes(*semitones);
}

void TKeyMapForm::TransposeNotes(int semitones) {
    // Only a transpose that moved at least one key marks the map changed.
    if (semitones != 0 && cadenzo::TransposeNotes(context_.Live.KeyMap, semitones) > 0)
        mapChanged();
}

void TKeyMapForm::ClearSelected() {
    // Only the selection goes; the keys' entries stay.
    keyboard_->ClearSelection();
}

void TKeyMapForm::importCommand() {
    const QString path =
        Prompts().AskOpenFileName("Import Track Step 1 - Select Midi File", "Midi Files (*.mid)");
    if (path.isEmpty()) return;
    // The song is lent until this function returns, covering the dialog and ImportClip, which is
    // passed no file and so uses the song loaded here; the song then comes back new and empty.
    const TBorrowedSong borrowed(context_.Seq, context_.Transport.RealPlayer());
    if (!context_.Seq.LoadFile(path.toStdString())) {
        Prompts().ShowError("Import", "The file " + path + " cannot be read: " +
                                          QString::fromStdString(context_.Seq.LastLoadError));
        return;
    }
    TImportTrackDlg dialog(this, path, context_.Seq);
    // A file whose tracks are all empty offers nothing to choose.
    if (!dialog.HasTracks()) {
        Prompts().ShowError("Import", "The file " + path + " holds no track with events.");
        return;
    }
    if (dialog.exec() == QDialog::Accepted)
        ImportClip(QString(), dialog.Track(), dialog.Strip(), dialog.RemoveEmpty());
}

bool TKeyMapForm::ImportClip(const QString& midiFile, int trackIndex, bool stripControls,
                             bool removeEmptyMeasures) {
    // Without a file the song was loaded (and borrowed) by the caller.
    std::optional<TBorrowedSong> borrowed;
    // Given a file, the song is borrowed and loaded here; an index outside the song's tracks
    // returns false with no message.
    if (!midiFile.isEmpty()) borrowed.emplace(context_.Seq, context_.Transport.RealPlayer());
    if (!midiFile.isEmpty() && !context_.Seq.LoadFile(midiFile.toStdString())) {
        Prompts().ShowError("Import", "The file " + midiFile + " cannot be read: " +
                                          QString::fromStdString(context_.Seq.LastLoadError));
        return false;
    }
    if (trackIndex < 0 || trackIndex >= context_.Seq.TrackCount()) return false;
    auto clip = MakeClip(context_.Seq, trackIndex, stripControls, removeEmptyMeasures);
    // The new clip is added to the map and selected in the rebuilt list at the index AddClip gave.
    const int index = context_.Live.KeyMap.AddClip(std::move(clip));
    refreshClipList();
    clipList_->setCurrentItem(clipList_->topLevelItem(index));
    mapChanged();
    return true;
}

void TKeyMapForm::StripClipControls() {
    const int clip = SelectedClip();
    if (clip < 0) return;
    // The event count tells whether anything was stripped, so an unchanged clip does not mark the
    // map modified.
    const int before = context_.Live.KeyMap.Clip(clip).Count();
    cadenzo::StripClipControls(context_.Live.KeyMap.Clip(clip));
    if (context_.Live.KeyMap.Clip(clip).Count() != before) mapChanged();
}

bool TKeyMapForm::EditClip() {
    const int clip = SelectedClip();
    if (clip < 0 || workingFolder_.isEmpty()) return false;
    const TTrack& track = context_.Live.KeyMap.Clip(clip);
    // Example: clip 2, named Bass, of an untitled map goes to Untitled Keymap Track 2 Bass.mid in
    // the working folder.
    QString name = mapBaseName() + " Keymap Track " + QString::number(clip);
    if (!track.Name.empty()) name += " " + QString::fromStdString(track.Name);
    const QString path = QDir(workingFolder_).filePath(safeName(name) + ".mid");
    // Only one clip is out for editing at a time.
    if (exported_ && exported_->Path != path) forgetExportedClip();
    // An export of a different clip is forgotten first, deleting its file; editing the same clip
    // again overwrites its file. The file is written at the map's time base, and its age and clip
    // index are recorded before the sequencer starts.
    try {
        WriteFileAtomically(path.toStdString(),
                            ClipFileBytes(track, context_.Live.KeyMap.TimeBase));
    } catch (const ECadenzoError& e) {
        Prompts().ShowError("Edit Track", QString("The track could not be written to %1: %2")
                                              .arg(path, QString::fromUtf8(e.what())));
        return false;
    }
    exported_ = TExportedClip{path, fileAge(path), clip};
    if (!StartProgram("cadenzo", {path})) {
        Prompts().ShowError("Edit Track",
                            QString("The sequencer could not be started: \"cadenzo\" is "
                                    "not installed beside the key-map editor (%1).")
                                .arg(QCoreApplication::applicationDirPath()));
        return false;
    }
    return true;
}

bool TKeyMapForm::ReadBackEditedClip() {
    // Nothing is read unless the exported file still exists with a new modification time, so
    // activating the window without an edit leaves the clip as it was.
    if (!exported_ || !QFileInfo::exists(exported_->Path) ||
        fileAge(exported_->Path) == exported_->Age)
        return false;
    std::unique_ptr<TTrack> clip;
    try {
        clip = ReadClipFile(ReadWholeFile(exported_->Path.toStdString()), context_.Env);
    } catch (const ECadenzoError& e) {
        // The file stays, so that nothing of the edit is lost.
        Prompts().ShowError("Edit Track", QString("The edited track %1 cannot be read back: %2")
                                              .arg(exported_->Path, QString::fromUtf8(e.what())));
        // The new age is stored so that the same unreadable file is not reported again at each
        // activation; a later save in the sequencer changes the age again.
        exported_->Age = fileAge(exported_->Path);
        return false;
    }
    // The export follows its clip through every change of the list, and is forgotten with it.
    assert(exported_->Clip >= 0 && exported_->Clip < context_.Live.KeyMap.ClipCount());
    // Clips stop before the replacement; the export is then forgotten, which deletes its file.
    context_.Live.KeyMap.StopAllClips(context_.Live.KeyboardPlayer);
    context_.Live.KeyMap.ReplaceClip(exported_->Clip, std::move(clip));
    forgetExportedClip();
    refreshClipList();
    mapChanged();
    return true;
}

// Done with the clip out for editing: read back, replaced by another, or gone with its map or
// by itself, so that nothing comes back over another clip. Its file goes too; the sequencer
// keeps the copy it has open.
void TKeyMapForm::forgetExportedClip() {
    if (!exported_) return;
    QFile::remove(exported_->Path);
    exported_.reset();
}

// --- properties
// -----------------------------------------------------------------------------------

void TKeyMapForm::KeyboardProperties() {
    // The dialog takes the keys: nothing held may be left sounding.
    context_.Live.ReleaseHeldKeys();
    // The dialog gets the same transpose flags and keyboard switch that the Options menu uses.
    TTrackPropertyDlg dialog(context_.Seq, context_.Outputs, &context_.Transport, 0, {}, this);
    // The dialog switches the keyboard as the Options menu does, and sends a voice it changed.
    dialog.SetKeyboardSwitches({&context_.Live.KeyMap.TransposeEnabled,
                                &context_.Live.KeyboardPlayer.TransposeSync,
                                [this](bool on) { SetKeyboardEnabled(on); }});
    // Only an accepted dialog refreshes the Options items and the voice tooltip.
    if (RunPropertiesDialog(dialog) != QDialog::Accepted) return;
    keyboardItems_->Show();
    voiceButton_->setToolTip(voiceHint());
}

bool TKeyMapForm::ClipProperties(int clip) {
    if (clip < 0 || clip >= context_.Live.KeyMap.ClipCount()) return false;
    // The clips' players hold the clip tracks, and the dialog takes the keys.
    context_.Live.ReleaseHeldKeys();
    // The clip is copied into the borrowed song as its track 1, at the map's time base; lent gives
    // the song back when the function returns, on every path.
    TClipInSong lent(context_.Seq, context_.Transport.RealPlayer(), context_.Live.KeyMap.Clip(clip),
                     context_.Live.KeyMap.TimeBase);
    if (!lent.Loaded()) {
        Prompts().ShowError("Track Properties",
                            QString("The properties of track %1 cannot be shown: %2")
                                .arg(clip)
                                .arg(QString::fromStdString(lent.Error())));
        return false;
    }
    std::unique_ptr<TTrack> edited;
    {
        // The dialog lives in its own block so that it is gone before TakeEdited reads the song; a
        // cancel returns with the clip untouched.
        TTrackPropertyDlg dialog(context_.Seq, context_.Outputs, &context_.Transport,
                                 TClipInSong::TrackIndex, TTrackPropertyDlg::RealTimePage, this);
        dialog.setWindowTitle(QString("Keymap Track %1 Properties").arg(clip));
        if (RunPropertiesDialog(dialog) != QDialog::Accepted) return false;
    }
    try {
        // Reading the copy's chunk back may throw, and then the error is shown and the clip kept;
        // a null result means nothing changed.
        edited = lent.TakeEdited();
    } catch (const ECadenzoError& e) {
        Prompts().ShowError("Track Properties",
                            QString("The changes to track %1 cannot be taken: %2")
                                .arg(clip)
                                .arg(QString::fromUtf8(e.what())));
        return false;
    }
    if (!edited) return false;
    context_.Live.KeyMap.ReplaceClip(clip, std::move(edited));
    refreshClipList();
    mapChanged();
    return true;
}

void TKeyMapForm::Properties() {
    // On the Tracks page with a clip selected, Properties edits that clip; otherwise it edits the
    // keyboard.
    if (pages_->currentIndex() == 1 && SelectedClip() >= 0)
        ClipProperties(SelectedClip());
    else
        KeyboardProperties();
}

void TKeyMapForm::SetClipTempo(int bpm) {
    // Clamped here as well, so the box shows what plays: 300 plays and shows 240. The box is set
    // only when its value differs.
    bpm = std::clamp(bpm, MinClipTempo, MaxClipTempo);
    cadenzo::SetClipTempo(context_.Seq, context_.Transport.RealPlayer(), bpm);
    if (tempoBox_ && tempoBox_->value() != bpm) tempoBox_->setValue(bpm);
}

// --- playing ------------------------------------------------------------------------------------

void TKeyMapForm::SetKeyboardEnabled(bool on) {
    // The menu item then follows the state the session reports, not the one asked for, so a
    // refused switch shows as it really is.
    if (!context_.Live.SetKeyboardEnabled(on))
        statusBar()->showMessage("The keyboard plays nothing: the output ports cannot be opened.",
                                 8000);
    Action("optionsKeyboard")->setChecked(context_.Live.KeyboardEnabled());
    refreshOutputStatus();
}

// Back from the sequencer: the clip edited there is read back, and the ports taken again;
// leaving, the ports go to whoever needs them.
void TKeyMapForm::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        // The edited clip is read back before the session takes the ports again.
        ReadBackEditedClip();
        context_.Live.Activated();
    } else {
        context_.Live.Deactivated();
    }
    refreshOutputStatus();
}

void TKeyMapForm::refreshOutputStatus() {
    if (outputStatus_) outputStatus_->Refresh(context_.Outputs);
}

}  // namespace cadenzo
