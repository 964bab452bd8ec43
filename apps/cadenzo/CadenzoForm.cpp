/*
 * Builds and runs the sequencer's main window. It sets up the tab pages over the shared sequence,
 * plus the menus, transport tool bar, track chooser and status bar. Commands reach the page in
 * front through TMainPage, and most menu items are later found again by their object name through
 * Action. The window follows the model through subscriptions that it keeps as members, and
 * sequenceChanged and refreshPlayState bring the controls into line. Start must run once after
 * construction: it reads the settings, applies them, opens a new or given song, and loads the key
 * map and MIDI inputs.
 */
#include "apps/cadenzo/CadenzoForm.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/dialogs/CantUndoForm.h"
#include "apps/cadenzo/dialogs/EventDialogs.h"
#include "apps/cadenzo/dialogs/FileProperties.h"
#include "apps/cadenzo/dialogs/RenderSong.h"
#include "apps/cadenzo/editors/ControlsPage.h"
#include "apps/cadenzo/editors/NotesPage.h"
#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/cadenzo/events/EventGrid.h"
#include "apps/cadenzo/events/EventsPage.h"
#include "apps/cadenzo/measures/MeasureEdit.h"
#include "apps/cadenzo/measures/MeasuresPage.h"
#include "apps/cadenzo/options/OptionsForm.h"
#include "apps/cadenzo/sysex/SysExPage.h"
#include "apps/cadenzo/sysex/XGPopUp.h"
#include "apps/cadenzo/tempo/SqTempoEdit.h"
#include "apps/cadenzo/tempo/TempoPage.h"
#include "apps/cadenzo/tracks/TrackCommands.h"
#include "apps/cadenzo/tracks/TrackEditor.h"
#include "apps/cadenzo/tracks/TracksPage.h"
#include "apps/cadenzo/xg/QS300Form.h"
#include "apps/cadenzo/xg/XGEditors.h"
#include "apps/seqwidgets/ComputerKeyboard.h"
#include "apps/seqwidgets/MidiTimeEdit.h"
#include "apps/seqwidgets/OutputStatusPanel.h"
#include "apps/seqwidgets/PatchDlg.h"
#include "apps/seqwidgets/PlayPositionFollower.h"
#include "apps/widgets/HelpWindow.h"
#include "apps/widgets/KeyboardSwitchItems.h"
#include "apps/widgets/WindowPlace.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "platform/ProgramFolder.h"
#include "xg/SysExFile.h"
#include "xg/XGMemory.h"

namespace cadenzo {

namespace {

// Where the program keeps its own files (the key map, the drum kits): beside the executable
// when that can be written, else the user's data folder, as an installed program needs.
QString programFolder() {
    return QString::fromStdString(ProgramFolder().string());
}

// A tool button that shows a state of the transport (paused, recording, looping). A click
// only asks for the change: the button goes down or up when the state does, never by itself.
class TStateButton final : public QToolButton {
protected:
    // Leaving this empty stops a click from toggling the check. refreshPlayState sets it through
    // setChecked from the transport's actual state.
    void nextCheckState() override {}
};

}  // namespace

namespace {

// The file type the document window uses for its captions, open filter and save prompts. Files
// open as .mid, .midi or .kar, but are saved with only the "mid" extension.
TDocumentWindow::TDocumentType songType() {
    TDocumentWindow::TDocumentType type;
    type.Caption = "Cadenzo";
    type.TypeName = "Standard Midi File";
    type.Extensions = {"mid"};
    type.OpenFilter = "Midi Files (*.mid *.midi *.kar);;All Files (*)";
    type.SaveQuestion = "Save changes to %1";
    type.UntitledSaveQuestion = "Save changes to untitled file";
    return type;
}

}  // namespace

// The build order matters. buildPages must run before the XG editors, which follow the SysEx
// page's port chooser. The menus must exist before connectModel, whose first refresh enables
// actions looked up by name.
TCadenzoForm::TCadenzoForm(TCadenzoContext& context, QSettings& settings, QWidget* parent)
    : TDocumentWindow(songType(), parent), context_(context), store_(settings) {
    setAcceptDrops(true);
    resize(767, 484);
    // The int question is cast to the form's question type. skip is passed by reference so that
    // the form can set the "don't ask again" flag for that question.
    ConfirmCantUndo = [this](int question, bool& skip) {
        return TCantUndoForm::Confirm(static_cast<TCantUndoForm::TQuestion>(question), skip, this);
    };
    windTimer_ = new QTimer(this);
    windTimer_->setSingleShot(true);
    // Ports are handed over and taken back as the application becomes inactive or active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TCadenzoForm::applicationStateChanged);
    // The keyboard plays while this window is active, while the voice chooser is open over it
    // (so that a voice can be tried from the keyboard; its letters play then), and in the XG
    // editors when they let it.
    const auto isChooser = [](QWidget* window) {
        // The voice chooser dialog is recognised by its type.
        return qobject_cast<TPatchDlg*>(window) != nullptr;
    };
    new TComputerKeyboard(
        context_.Live,
        [this, isChooser](QWidget* window, QObject* receiver, const QKeyEvent& key) {
            // xgEditors_ is still null while the constructor runs, until buildPages has finished.
            // The test guards key events that arrive before that.
            return window == this || isChooser(window) ||
                   (xgEditors_ && xgEditors_->KeyboardPlays(receiver, &key));
        },
        isChooser, this);
    // The subscription lives in a member, so it ends with the window. The message shows for 5 s,
    // and the output status is refreshed alongside.
    cannotPlay_ = context_.Live.CannotPlay.Subscribe([this](const std::string& text) {
        statusBar()->showMessage(QString::fromStdString(text), 5000);
        refreshOutputStatus();
    });
    buildPages();
    xgEditors_ = std::make_unique<TXGEditors>(context_, this);
    xgEditors_->FollowPortChooser(&sysExPage_->PortChooser(),
                                  [this](int port) { sysExPage_->SetPort(port); });
    buildToolBar();
    buildMenus();
    buildStatusBar();
    connectModel();
}

// The model outlives the window; the window's subscriptions end with it.
TCadenzoForm::~TCadenzoForm() = default;

// --- pages ----------------------------------------------------------------------------------

void TCadenzoForm::buildPages() {
    // The tab widget gets its parent through setCentralWidget below.
    pages_ = new QTabWidget;
    tracksPage_ =
        new TTracksPage(*context_.Seq, context_.Outputs, context_.Transport, ProgramFolder());
    // The two flags and the setter the Tracks page uses to switch the keyboard and its
    // transposition. Switching goes through setKeyboardEnabled, so the menu check follows the
    // outcome.
    tracksPage_->KeyboardSwitches = {&context_.Live.KeyMap.TransposeEnabled,
                                     &context_.Live.KeyboardPlayer.TransposeSync,
                                     [this](bool on) { setKeyboardEnabled(on); }};
    pages_->addTab(tracksPage_, "Tracks");
    connect(tracksPage_, &TTracksPage::statusText, this, &TCadenzoForm::showStatusText);
    // The guard skips indices the chooser does not hold yet. Setting the chooser index then runs
    // its handler, which moves every page and the transport to that track.
    connect(tracksPage_, &TTracksPage::currentTrackChanged, this, [this](int track) {
        if (track < trackChooser_->count()) trackChooser_->setCurrentIndex(track);
    });
    eventsPage_ = new TEventsPage(*context_.Seq, *context_.Clipboard);
    pages_->addTab(eventsPage_, "Events");
    tempoPage_ = new TTempoPage(*context_.Seq, context_.Snap);
    pages_->addTab(tempoPage_, "Tempo");
    connect(tempoPage_, &TTempoPage::statusText, this, &TCadenzoForm::showStatusText);
    measuresPage_ = new TMeasuresPage(*context_.Seq, *context_.Clipboard);
    pages_->addTab(measuresPage_, "Measures");
    connect(measuresPage_, &TMeasuresPage::statusText, this, &TCadenzoForm::showStatusText);
    connect(&measuresPage_->Editor(), &TMeasureEdit::trackSelected, this,
            [this](int track) { trackChooser_->setCurrentIndex(track); });
    notesPage_ =
        new TNotesPage(*context_.Seq, context_.Outputs, context_.Snap, *context_.Clipboard);
    pages_->addTab(notesPage_, "Notes");
    // Called by the note editor. It gives the live position only while playing or looping live,
    // and -1 otherwise.
    notesPage_->NoteEdit().PlayingTick = [this] {
        const TTransport& transport = *context_.Transport;
        const TPlayState state = transport.PlayState();
        return state == psPlaying || state == psLive ? transport.LivePosition() : -1;
    };
    controlsPage_ =
        new TControlsPage(*context_.Seq, context_.Outputs, context_.Snap, *context_.Clipboard);
    controlsPage_->Coupled = &notesPage_->Lane();
    pages_->addTab(controlsPage_, "Controls");
    sysExPage_ = new TSysExPage(*context_.Seq, context_.Outputs, *context_.Clipboard);
    pages_->addTab(sysExPage_, "SysEx");
    // The Events page is in front at start. It is also the only page a pure song shows.
    pages_->setCurrentWidget(eventsPage_);
    setCentralWidget(pages_);
    connect(eventsPage_, &TEventsPage::propertiesRequested, this,
            [this] { eventsPage_->Run(TEditCommand::Properties); });
    connect(measuresPage_, &TMeasuresPage::trackPropertiesRequested, this,
            [this](int track) { tracksPage_->TrackProperties({}, track); });
    // String-based connections are used because the pages are handled here as plain QWidgets. The
    // signal is matched by its name when the connection is made.
    for (QWidget* page : {static_cast<QWidget*>(notesPage_), static_cast<QWidget*>(controlsPage_)})
        connect(page, SIGNAL(statusText(QString)), this, SLOT(showStatusText(QString)));
    // Keeps the Options menu's check in step when the Notes page switches snap itself.
    connect(notesPage_, &TNotesPage::snapToggled, this,
            [this](bool on) { Action("optionsNoteSnap")->setChecked(on); });
    // The rulers over the pages of the time axis move the play position.
    const auto moveTo = [this](int32_t tick) { context_.Transport->SetPosition(tick); };
    connect(notesPage_, &TNotesPage::playPositionChosen, this, moveTo);
    connect(controlsPage_, &TControlsPage::playPositionChosen, this, moveTo);
    connect(tempoPage_, &TTempoPage::playPositionChosen, this, moveTo);
    // Runs pageChanged every time the tab in front changes.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
}

// The order must match the order in which buildPages adds the tabs, because ShowPage uses the
// position in this list as the tab index.
QStringList TCadenzoForm::PageNames() {
    return {"tracks", "events", "tempo", "measures", "notes", "controls", "sysex"};
}

// Compares the name exactly as given, whereas ShowPage lower-cases it first.
bool TCadenzoForm::PageAvailable(const QString& name) const {
    return name == "tracks" || name == "events" || name == "tempo" || name == "measures" ||
           name == "notes" || name == "controls" || name == "sysex";
}

// An unknown name returns false and leaves the page in front unchanged.
bool TCadenzoForm::ShowPage(const QString& name) {
    const int at = PageNames().indexOf(name.toLower());
    if (at < 0) return false;
    pages_->setCurrentIndex(at);
    return true;
}

void TCadenzoForm::showStatusText(const QString& text) {
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

// The sequence keeps the view mode of the page in front (a pure song only ever shows its
// events).
void TCadenzoForm::pageChanged() {
    // The sequence's view mode is both stored as the user's choice and applied, so the model shows
    // what the page in front edits.
    refreshEditCommands();
    TMidiSeq& seq = *context_.Seq;
    seq.UserViewMode = currentPage().ViewMode();
    seq.SetViewMode(seq.UserViewMode);
}

// Moves the pages to the track but leaves the chooser and the transport alone. The chooser's
// handler and refreshTrackChooser take care of those.
void TCadenzoForm::selectTrack(int index) {
    tracksPage_->Editor().SetCurrentTrack(index);
    eventsPage_->SetTrack(index);
    notesPage_->SetTrack(index);
    controlsPage_->SetTrack(index);
}

// --- menus ----------------------------------------------------------------------------------

QAction* TCadenzoForm::addCommand(QMenu* menu, const QString& name, const QString& caption,
                                  std::function<void()> run, const QKeySequence& shortcut) {
    // The object name is how Action finds the item later. A command with no function stays
    // disabled until something else enables it.
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (run)
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    else
        action->setEnabled(false);  // its view comes later
    return action;
}

// Searches every child of the window by name and returns null when nothing matches. Callers that
// dereference the result rely on the name having been registered.
QAction* TCadenzoForm::Action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void TCadenzoForm::buildMenus() {
    // The edit menu must be built after the pages, which fill its submenus, and after nothing
    // else. The Options menu registers optionsNoteSnap, which the notes page's signal looks up.
    buildFileMenu();
    buildEditMenu();
    buildPlayMenu();
    buildOutputsMenu();
    buildOptionsAndToolsMenus();
}

void TCadenzoForm::buildFileMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    addCommand(
        file, "fileNew", "&New",
        [this] {
            if (AskToSave()) NewSong();
        },
        QKeySequence::New);
    addCommand(
        file, "fileOpen", "&Open...",
        [this] {
            if (!AskToSave()) return;
            // Set by the open dialog's "Pure" check box, and passed on so that ReadDocument loads
            // the song pure.
            bool pure = false;
            const QString path =
                Prompts().AskOpenFileName("Open", DocumentType().OpenFilter, "Pure", pure);
            if (!path.isEmpty()) OpenFile(path, pure);
        },
        QKeySequence::Open);
    file->addMenu(ReopenMenu())->setObjectName("fileReopen");
    addCommand(
        file, "fileSave", "&Save", [this] { Save(); }, QKeySequence::Save);
    addCommand(
        file, "fileSaveAs", "Save &As...", [this] { SaveAs(); }, QKeySequence::SaveAs);
    addCommand(file, "fileAppend", "Append...", [this] {
        const QString path = Prompts().AskOpenFileName("Append", "Midi Files (*.mid)");
        if (path.isEmpty()) return;
        try {
            // A false return from AppendFile means the file could not be read. Exceptions, such as
            // those from reading the file, are shown under the same title.
            if (!context_.Seq->AppendFile(ReadWholeFile(path.toStdString())))
                Prompts().ShowError("Append", "The file could not be read: " + path);
        } catch (const std::exception& e) {
            Prompts().ShowError("Append", e.what());
        }
    });
    addCommand(file, "fileProperties", "&Properties",
               [this] { ShowFileProperties(this, *context_.Seq); });
    file->addSeparator();
    addCommand(file, "fileExport0", "&Export To Format 0", [this] { ExportFormat0(); });
    addCommand(file, "fileRender", "&Render...", [this] {
        TRenderRequest request;
        // Rendering uses the SoundFont stored in the settings. The file name is offered as the
        // suggested output.
        request.SoundFont = store_.value("Synthesizer/SoundFont").toString();
        request.Suggested = FileName();
        RenderSong(this, Prompts(), *context_.Seq, request);
    });
    addCommand(file, "fileConvert0", "Convert to Format &0", [this] {
        // Both conversions share one skip flag, so "don't ask again" for one also covers the
        // other. The transport stops before the song is restructured.
        if (!ConfirmCantUndo(TCantUndoForm::cqFormat0, settings_.SkipConvertUndo)) return;
        context_.Transport->Stop();
        context_.Seq->ConvertToFormat0();
    });
    addCommand(file, "fileConvert1", "Convert to Format &1", [this] {
        if (!ConfirmCantUndo(TCantUndoForm::cqFormat1, settings_.SkipConvertUndo)) return;
        context_.Transport->Stop();
        context_.Seq->ConvertToFormat1();
    });
    file->addSeparator();
    // Closes the window in front; never the main window itself, which a stray Esc would quit.
    addCommand(
        file, "fileEscape", "Escape",
        [this] {
            QWidget* active = QApplication::activeWindow();
            if (active && active != this) active->close();
        },
        QKeySequence(Qt::Key_Escape));
    // Ctrl+Q on every platform theme (the standard Quit key is unset on some).
    addCommand(
        file, "fileExit", "E&xit", [this] { close(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

// The common commands act on the page in front; the pages fill their own submenus.
void TCadenzoForm::buildEditMenu() {
    QMenu* edit = menuBar()->addMenu("&Edit");
    addCommand(
        edit, "editUndo", "&Undo", [this] { context_.Seq->Undo(); }, QKeySequence::Undo);
    // Ctrl+Shift+Z and Ctrl+Y on every platform theme.
    addCommand(edit, "editRedo", "&Redo", [this] { context_.Seq->Redo(); })
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    // The page is looked up when the command runs, not when the menu is built, so each command
    // always acts on the tab in front.
    const auto common = [this, edit](const char* name, const QString& caption, TEditCommand command,
                                     const QKeySequence& shortcut = {}) {
        addCommand(
            edit, name, caption, [this, command] { currentPage().Run(command); }, shortcut);
    };
    common("editCut", "Cu&t", TEditCommand::Cut, QKeySequence::Cut);
    common("editCopy", "&Copy", TEditCommand::Copy, QKeySequence::Copy);
    common("editPaste", "&Paste", TEditCommand::Paste, QKeySequence::Paste);
    common("editDelete", "&Delete", TEditCommand::Delete, QKeySequence::Delete);
    common("editProperties", "&Properties", TEditCommand::Properties);
    // The track of the page in front: the grid's current track, else the chosen track (the
    // conductor has none of these properties).
    addCommand(edit, "editTrackProperties", "Track Properties...", [this] {
        // On other pages, index 0 of the chooser, the conductor, is skipped because it has none of
        // these properties.
        if (pages_->currentWidget() == tracksPage_)
            tracksPage_->TrackProperties();
        else if (trackChooser_->currentIndex() > 0)
            tracksPage_->TrackProperties({}, trackChooser_->currentIndex());
    });
    common("editSelectAll", "Select &All", TEditCommand::SelectAll, QKeySequence::SelectAll);

    // Submenus fill first, because the right-click menu below and refreshEditCommands look up
    // their actions by name.
    eventsPage_->FillEditMenu(edit->addMenu("E&vents"));
    QMenu* tracksMenu = edit->addMenu("&Tracks");
    tracksMenu->menuAction()->setObjectName("editTracks");
    tracksPage_->FillEditMenu(tracksMenu);
    // Parented to the window. The object name lets it be found again like the actions.
    auto* trackCommands =
        new TTrackCommands(*context_.Seq, context_.Outputs, context_.Transport, this);
    trackCommands->setObjectName("trackCommands");
    // The grid's row on the Tracks page (its first row is the keyboard track), else the chosen
    // track.
    trackCommands->CurrentTrack = [this] {
        // -1 means no track. Row 0 on the Tracks page is the keyboard track, which these commands
        // do not act on.
        if (pages_->currentWidget() != tracksPage_) return trackChooser_->currentIndex();
        const int row = tracksPage_->Editor().CurrentTrack();
        return row > 0 ? row : -1;
    };
    // Breaking a track up cannot be undone, so it asks first, with its own skip flag.
    trackCommands->ConfirmBreakUp = [this] {
        return ConfirmCantUndo(TCantUndoForm::cqBreakUp, settings_.SkipBreakUpUndo);
    };
    connect(trackCommands, &TTrackCommands::statusText, this, &TCadenzoForm::showStatusText);
    trackCommands->FillMenu(tracksMenu);
    const auto pageMenu = [edit](const QString& caption, const char* name, TMainPage& page) {
        QMenu* menu = edit->addMenu(caption);
        menu->menuAction()->setObjectName(name);
        page.FillEditMenu(menu);
    };
    pageMenu("&Measures", "editMeasures", *measuresPage_);
    pageMenu("&Notes", "editNotes", *notesPage_);
    pageMenu("&Controls", "editControls", *controlsPage_);
    pageMenu("&SysEx", "editSysEx", *sysExPage_);
    connect(edit, &QMenu::aboutToShow, this, [this] { refreshEditCommands(); });

    // The same commands on the event list's right-click menu.
    QWidget& grid = eventsPage_->Grid();
    // ActionsContextMenu turns the widget's actions into its right-click menu. The items are the
    // same QAction objects as in the Edit menu, so their enabled state and shortcuts are shared.
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    grid.addAction(Action("editProperties"));
    grid.addAction(Action("eventsNew"));
    auto* separator = new QAction(&grid);
    separator->setSeparator(true);
    grid.addAction(separator);
    for (const char* name : {"editCut", "editCopy", "editPaste", "eventsPasteBefore",
                             "eventsPasteAfter", "editDelete", "editSelectAll"})
        grid.addAction(Action(name));
    // The Edit commands are re-enabled as the current event changes, so the right-click menu stays
    // current even though the Edit menu itself is not being opened.
    connect(eventsPage_, &TEventsPage::currentEventChanged, this,
            [this] { refreshEditCommands(); });
}

TMainPage& TCadenzoForm::currentPage() const {
    // Every tab widget must be a TMainPage. The cast result is dereferenced without a check.
    return *dynamic_cast<TMainPage*>(pages_->currentWidget());
}

// What the page in front can do now.
void TCadenzoForm::refreshEditCommands() {
    // Each name here must belong to an existing action, because the loop below calls setEnabled on
    // the lookup result directly.
    static const std::pair<const char*, TEditCommand> commands[] = {
        {"editCut", TEditCommand::Cut},
        {"editCopy", TEditCommand::Copy},
        {"editPaste", TEditCommand::Paste},
        {"eventsPasteBefore", TEditCommand::PasteBefore},
        {"eventsPasteAfter", TEditCommand::PasteAfter},
        {"editDelete", TEditCommand::Delete},
        {"editSelectAll", TEditCommand::SelectAll},
        {"editProperties", TEditCommand::Properties},
    };
    const TMainPage& page = currentPage();
    for (const auto& [name, command] : commands)
        Action(name)->setEnabled(page.CanRun(command));
}

void TCadenzoForm::buildPlayMenu() {
    // The lambdas below keep a reference to the transport. It lives in the context, which outlasts
    // the window.
    TTransport& transport = *context_.Transport;
    QMenu* play = menuBar()->addMenu("&Play");
    addCommand(
        play, "playPlay", "&Play",
        [this] {
            // Space over the notes or the controller rows inserts there; elsewhere it plays.
            if (!currentPage().TakeSpace()) playPause();
        },
        QKeySequence(Qt::Key_Space));
    // Recording goes through startPlaying like play, so a failure to open the ports is reported
    // the same way.
    addCommand(play, "playRecord", "&Record",
               [this, &transport] { startPlaying([&transport] { transport.Record(); }); });
    addCommand(
        play, "playStop", "&Stop", [&transport] { transport.Stop(); }, QKeySequence(Qt::Key_End));
    addCommand(
        play, "playRewind", "Rewind to &start",
        [this, &transport] {
            transport.Rewind();
            refreshPlayState();
        },
        QKeySequence(Qt::Key_Home));
    addCommand(play, "playForward", "Fast forward to &end", [this, &transport] {
        transport.FastForwardToEnd();
        refreshPlayState();
    });
    addCommand(play, "playLoop", "&Loop", [this, &transport] {
        // While looping live, Loop acts as a toggle and stops the transport.
        if (transport.PlayState() == psLive) {
            transport.Stop();
            return;
        }
        // Loops the measure that contains the play position, from its start to the start of the
        // next one. With the position in measure 3, it loops from MeasureStart(3) up to
        // MeasureStart(4).
        const int32_t start = transport.Position();
        const TMetroTrack& metro = context_.Seq->MetroTrack();
        const int32_t measure = metro.MeasureOf(start);
        startPlaying([&transport, &metro, measure] {
            transport.Loop(metro.MeasureStart(measure), metro.MeasureStart(measure + 1));
        });
    });
    addCommand(play, "playLoopSelected", "Loop Selected &Measures", [this, &transport] {
        if (transport.PlayState() == psLive) {
            transport.Stop();
            return;
        }
        // The range is copied into the lambda and its last measure is included, which is why the
        // end is the start of LastMeasure + 1.
        const TMeasureRange range = measuresPage_->Editor().SelectedRange();
        const TMetroTrack& metro = context_.Seq->MetroTrack();
        startPlaying([&transport, &metro, range] {
            transport.Loop(metro.MeasureStart(range.FirstMeasure),
                           metro.MeasureStart(range.LastMeasure + 1));
        });
    });
    QAction* solo = addCommand(play, "playSolo", "S&olo", [&transport] {
        transport.SetPlayMode(transport.PlayMode() == pmSolo ? pmNormal : pmSolo);
    });
    // Qt flips the check on each click. The SoloChanged subscription in connectModel then sets it
    // to the transport's actual mode.
    solo->setCheckable(true);
}

void TCadenzoForm::buildOutputsMenu() {
    TMidiOutputs& outputs = context_.Outputs;
    outputsMenu_ = menuBar()->addMenu("O&utputs");
    addCommand(outputsMenu_, "outputsReset", "&Reset Now",
               [this] { context_.Transport->ResetNow(false); });
    addCommand(outputsMenu_, "outputsGMReset", "&GM Reset Now",
               [this] { context_.Transport->ResetNow(true); });
    // The change is saved at once. If saving fails, the error is shown but the toggled setting
    // stays.
    QAction* keep = addCommand(outputsMenu_, "outputsKeepPorts", "Keep Ports", [this, &outputs] {
        outputs.SetKeepPorts(!outputs.KeepPorts());
        try {
            outputs.SaveSettings();
        } catch (const std::exception& e) {
            Prompts().ShowError("Keep Ports", e.what());
        }
    });
    keep->setCheckable(true);
    addCommand(outputsMenu_, "outputsDriverInfo", "Driver Info...",
               [this] { OpenOptions(opOutputs); });
    addCommand(outputsMenu_, "outputsPorts", "&Ports...", [this] { OpenOptions(opPorts); });
    outputsMenu_->addSeparator();
    // The last fixed item. refreshOutputsMenu rebuilds everything after it each time the menu
    // opens.
    firstPortItem_ = addCommand(outputsMenu_, "outputsMapper", "The \"MIDI Mapper\"...",
                                [this] { OpenOptions(opMapper); });
    outputsMenu_->setToolTipsVisible(true);  // an unavailable driver says why
    connect(outputsMenu_, &QMenu::aboutToShow, this, [this] { refreshOutputsMenu(); });
}

void TCadenzoForm::refreshOutputsMenu() {
    TMidiOutputs& outputs = context_.Outputs;
    Action("outputsKeepPorts")->setChecked(outputs.KeepPorts());
    // The action list is copied first, so removing items in the loop does not disturb the
    // iteration. deleteLater defers deletion until after the menu's own handling of them.
    const QList<QAction*> items = outputsMenu_->actions();
    bool after = false;
    for (QAction* item : items) {
        if (after) outputsMenu_->removeAction(item), item->deleteLater();
        if (item == firstPortItem_) after = true;
    }
    for (const auto& driver : outputs.DriverMenu()) {
        QAction* item = outputsMenu_->addAction(QString::fromStdString(driver.Caption));
        item->setCheckable(true);
        item->setChecked(driver.Checked);
        if (!driver.Unavailable.empty())
            item->setToolTip("Unavailable: " + QString::fromStdString(driver.Unavailable));
        int port = 0;  // the port that plays through the driver
        // Finds the first port whose output object is this driver. When no port uses it, port ends
        // up equal to PortCount().
        while (port < outputs.PortCount() && &outputs.Port(port) != &outputs.Driver(driver.Driver))
            ++port;
        connect(item, &QAction::triggered, this, [this, port] {
            refreshOutputsMenu();  // the check mark stays as the driver is
            OpenOptions(opReset, port);
        });
    }
}

void TCadenzoForm::buildOptionsAndToolsMenus() {
    QMenu* options = menuBar()->addMenu("&Options");
    // Record Controls is also set in the options dialog.
    connect(options, &QMenu::aboutToShow, this, [this] {
        // Re-read from the transport each time the menu opens, because the options dialog can also
        // change it.
        Action("optionsRecordControls")->setChecked(context_.Transport->RecordControls);
    });
    keyboardItems_ = new TKeyboardSwitchItems(
        options,
        {&context_.Transport->KeyboardEnabled, &context_.Seq->KeyboardTrack().ChannelOverride,
         &context_.Live.KeyMap.TransposeEnabled, &context_.Live.KeyboardPlayer.TransposeSync},
        [this](bool on) { setKeyboardEnabled(on); }, "Transpose Enabled");
    QAction* recordControls =
        addCommand(options, "optionsRecordControls", "Record Controls Enabled", [this] {
            // The item is checkable, so isChecked already holds the new state when triggered runs.
            settings_.RecordControls = Action("optionsRecordControls")->isChecked();
            settings_.ApplyRecording(*context_.Transport);
        });
    recordControls->setCheckable(true);
    QAction* noteSnap = addCommand(options, "optionsNoteSnap", "Note Snap &Enabled", [this] {
        context_.Snap.Enabled = Action("optionsNoteSnap")->isChecked();
        notesPage_->SnapChanged();
    });
    noteSnap->setCheckable(true);
    noteSnap->setChecked(context_.Snap.Enabled);
    QAction* metronome = addCommand(options, "optionsMetronome", "Metronome Enabled", [this] {
        // This flips the flag rather than reading the check. The two stay equal because Start and
        // optionsApplied set the check from this flag.
        settings_.MetronomeEnable = !settings_.MetronomeEnable;
        context_.Seq->MetroTrack().Enabled = settings_.MetronomeEnable;
    });
    metronome->setCheckable(true);
    options->addSeparator();
    addCommand(options, "optionsEditors", "&Editor Options...", [this] { OpenOptions(opEditors); });
    addCommand(options, "optionsMetronomeOptions", "&Metronome Options...",
               [this] { OpenOptions(opMetronome); });
    addCommand(options, "optionsKeyboardOptions", "Keyboard and &Inputs...",
               [this] { OpenOptions(opKeyboard); });
    addCommand(options, "optionsDisplay", "&Display Options...",
               [this] { OpenOptions(opDisplay); });

    QMenu* tools = menuBar()->addMenu("&Tools");
    addCommand(tools, "toolsKeymap", "&Keymap Editor", [this] {
        // The ports are released before the key-map editor starts, so it can take them. It
        // receives the path of the program folder's current.kbm.
        context_.Live.Sharing.ReleasePorts();
        startCompanion("brindle", {QDir(programFolder()).filePath("current.kbm")});
    });
    addCommand(tools, "toolsKit", "&Kit Editor", [this] { startCompanion("quorra", {}); });
    addCommand(tools, "toolsVoice", "&Voice/Patch/Preset Editor",
               [this] { startCompanion("velmont", {}); });

    QMenu* help = menuBar()->addMenu("&Help");
    addCommand(
        help, "helpContents", "&Contents", [this] { showHelp(); }, QKeySequence::HelpContents);
    addCommand(help, "helpAbout", "&About Cadenzo", [this] {
        QMessageBox::about(
            this, "About Cadenzo",
            "Cadenzo " + QCoreApplication::applicationVersion() + "\nA MIDI sequencer for Linux.");
    });
}

// --- tool bar and status bar ------------------------------------------------------------------

void TCadenzoForm::buildToolBar() {
    QToolBar* bar = addToolBar("Transport");
    bar->setObjectName("transportBar");
    bar->setMovable(false);
    TTransport& transport = *context_.Transport;
    // State buttons are checkable TStateButtons, whose check only refreshPlayState sets. The other
    // buttons are plain.
    auto button = [&](const QString& text, const QString& tip, bool showsState = false) {
        QToolButton* b = showsState ? new TStateButton : new QToolButton;
        b->setText(text);
        b->setToolTip(tip);
        b->setCheckable(showsState);
        bar->addWidget(b);
        return b;
    };
    connect(button("|◀", "Rewind to start"), &QToolButton::clicked, this, [this, &transport] {
        transport.Rewind();
        refreshPlayState();
    });
    QToolButton* back = button("◀◀", "Fast rewind (hold)");
    // Winding runs while the button is held: pressed starts it, and released ends it.
    connect(back, &QToolButton::pressed, this, [this] { holdWind(false, true); });
    connect(back, &QToolButton::released, this, [this] { holdWind(false, false); });
    playButton_ = button("▶", "Play / Pause", true);
    playButton_->setObjectName("playButton");
    connect(playButton_, &QToolButton::clicked, this, [this] { playPause(); });
    QToolButton* stop = button("■", "Stop (End)");
    stop->setObjectName("stopButton");
    connect(stop, &QToolButton::clicked, this, [&transport] { transport.Stop(); });
    QToolButton* forward = button("▶▶", "Fast forward (hold)");
    connect(forward, &QToolButton::pressed, this, [this] { holdWind(true, true); });
    connect(forward, &QToolButton::released, this, [this] { holdWind(true, false); });
    connect(button("▶|", "Fast forward to end"), &QToolButton::clicked, this, [this, &transport] {
        transport.FastForwardToEnd();
        refreshPlayState();
    });
    QToolButton* record = button("●", "Record", true);
    record->setObjectName("recordButton");
    // The toolbar's Record and Loop trigger the menu actions, so both paths share one
    // implementation.
    connect(record, &QToolButton::clicked, this, [this] { Action("playRecord")->trigger(); });
    QToolButton* loop = button("⟳", "Loop the measure at the position", true);
    loop->setObjectName("loopButton");
    connect(loop, &QToolButton::clicked, this, [this] { Action("playLoop")->trigger(); });
    bar->addSeparator();

    positionBox_ = new TMidiTimeEdit;
    positionBox_->setToolTip("Play position");
    positionBox_->SetSequence(context_.Seq);
    connect(positionBox_, &TMidiTimeEdit::timeChanged, this,
            [&transport](int32_t tick) { transport.SetPosition(tick); });
    bar->addWidget(positionBox_);
    bar->addSeparator();
    trackChooser_ = new QComboBox;
    trackChooser_->setObjectName("trackChooser");
    trackChooser_->setMinimumContentsLength(24);
    trackChooser_->setToolTip("The track the pages show");
    // clear() and addItem() during a refill also fire this signal. fillingTracks_ and the index <
    // 0 test keep those changes from moving the pages and transport.
    connect(trackChooser_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (fillingTracks_ || index < 0) return;
        selectTrack(index);
        context_.Transport->SetCurrentTrack(index);
    });
    bar->addWidget(trackChooser_);
    bar->addSeparator();
    QToolButton* xgButton =
        MakeXGPopUp([this] { Action("fileEscape")->trigger(); },
                    [this](int tag) { xgEditors_->ShowEditor(static_cast<TXGEditorKind>(tag)); });
    bar->addWidget(xgButton);
    connectXGSetup(xgButton->menu());
    // "Save Voices to Library" belongs to the voice editor: offered while it is the editor shown.
    if (QAction* saveVoices = xgButton->menu()->findChild<QAction*>("xgSaveVoices")) {
        connect(xgButton->menu(), &QMenu::aboutToShow, this, [this, saveVoices] {
            TXGEditorWindow* shown = xgEditors_->Shown();
            saveVoices->setVisible(shown && shown->Kind() == xeQS300);
        });
        connect(saveVoices, &QAction::triggered, this, [this] {
            if (auto* voices = qobject_cast<TQS300Form*>(xgEditors_->Editor(xeQS300)))
                voices->SaveVoicesToLibrary();
        });
    }
    bar->addSeparator();
    tempoPanel_ = new QLabel;
    tempoPanel_->setObjectName("tempoPanel");
    tempoPanel_->setMinimumWidth(90);
    tempoPanel_->setToolTip("Tempo at the position");
    bar->addWidget(tempoPanel_);
}

void TCadenzoForm::connectXGSetup(QMenu* menu) {
    // Both actions are looked up in the pop-up menu by name. A failed send shows the outputs' last
    // error.
    connect(menu->findChild<QAction*>("xgSendSetup"), &QAction::triggered, this, [this] {
        TXGEditorState& state = xgEditors_->State();
        if (!context_.Transport->SendSetup(state.Port(), state.SetupToSend()))
            Prompts().ShowError(
                "Send XG Set-up",
                QString::fromStdString(context_.Outputs.ErrorText(context_.Outputs.LastError())));
    });
    connect(menu->findChild<QAction*>("xgLoadSetup"), &QAction::triggered, this, [this] {
        const QString path =
            Prompts().AskOpenFileName("Load XG Set-up", "System Exclusive (*.syx)");
        if (!path.isEmpty()) loadXGSetup(path);
    });
}

void TCadenzoForm::loadXGSetup(const QString& path) {
    try {
        const auto messages = ReadSysExFile(path.toStdString());
        // Raw pointers into messages, which owns the events and stays alive until ReadSetup has
        // returned.
        std::vector<const TSysExEvent*> read;
        for (const auto& message : messages)
            read.push_back(message.get());
        const TXGReadReport report = xgEditors_->State().ReadSetup(read);
        // Dumps with bad checksums are skipped and counted. The rest of the file is still read.
        if (!report.BadChecksums.empty())
            Prompts().ShowError(
                "Load XG Set-up",
                QString("%1 bulk dump(s) of %2 were skipped: their checksum is wrong.")
                    .arg(report.BadChecksums.size())
                    .arg(path));
    } catch (const std::exception& e) {
        Prompts().ShowError("Load XG Set-up", e.what());
    }
}

void TCadenzoForm::holdWind(bool forward, bool down) {
    TTransport& transport = *context_.Transport;
    // Drops the timeout connection of any earlier hold, so a press never leaves two lambdas
    // ticking.
    windTimer_->disconnect();
    if (!down) {
        windTimer_->stop();
        transport.FastWindRelease();
        refreshPlayState();
        return;
    }
    // FastWindStart gives the first delay and each tick gives the next. A value of 0 or less lets
    // the single-shot timer lapse.
    connect(windTimer_, &QTimer::timeout, this, [this, &transport] {
        const int next = transport.FastWindTick();
        if (next > 0) windTimer_->start(next);
    });
    windTimer_->start(transport.FastWindStart(forward));
}

void TCadenzoForm::buildStatusBar() {
    outputStatus_ = new TOutputStatusPanel;
    outputStatus_->Follow(context_.Outputs);
    connect(outputStatus_, &TOutputStatusPanel::clicked, this, &TCadenzoForm::outputStatusClicked);
    statusBar()->addPermanentWidget(outputStatus_);
}

QString TCadenzoForm::OutputStatusText() const {
    return outputStatus_->text();
}

void TCadenzoForm::refreshOutputStatus() {
    outputStatus_->Refresh(context_.Outputs);
}

// --- the model's notifications ---------------------------------------------------------------

void TCadenzoForm::connectModel() {
    TTransport& transport = *context_.Transport;
    // Runs first so that the model's view mode matches the page in front before any refresh
    // happens.
    pageChanged();
    seqChanges_ =
        context_.Seq->Subscribe([this](const TSequenceChange& change) { sequenceChanged(change); });
    // A pretend whole-song change fills the undo items, track chooser, pure mode, position format
    // and tempo once.
    sequenceChanged({.Song = true});
    tempoChanged_ = transport.TempoChanged.Subscribe([this](uint32_t tempo) { showTempo(tempo); });
    playStateChanged_ =
        transport.PlayStateChanged.Subscribe([this](TPlayState) { refreshPlayState(); });
    // Solo is switched from the Play menu and from the track grid's Solo cells.
    soloChanged_ = transport.SoloChanged.Subscribe(
        [this, &transport] { Action("playSolo")->setChecked(transport.PlayMode() == pmSolo); });
    // Each view that shows where the song plays follows the transport itself.
    FollowPlayPosition(transport, this, [this](int32_t tick) { showPosition(tick); });
    FollowPlayPosition(transport, tracksPage_,
                       [page = tracksPage_](int32_t tick) { page->ShowPlayPosition(tick); });
    FollowPlayPosition(transport, notesPage_,
                       [page = notesPage_](int32_t tick) { page->SetPlayPosition(tick); });
    FollowPlayPosition(transport, controlsPage_,
                       [page = controlsPage_](int32_t tick) { page->SetPlayPosition(tick); });
    FollowPlayPosition(transport, measuresPage_, [page = measuresPage_](int32_t tick) {
        page->Editor().SetPlayPosition(tick);
    });
    FollowPlayPosition(transport, tempoPage_,
                       [page = tempoPage_](int32_t tick) { page->SetPlayPosition(tick); });
    outputErrors_ = context_.Outputs.ErrorReported.Subscribe([this](const TMMError& error) {
        Prompts().ShowError("Cadenzo", QString::fromStdString(context_.Outputs.ErrorText(error)));
    });
}

void TCadenzoForm::showPosition(int32_t tick) {
    // Clears the count-in message once counting in is over. It does not clear other messages.
    if (statusBar()->currentMessage() == "Count-in..." && !context_.Transport->CountingIn())
        statusBar()->clearMessage();
    positionBox_->SetTimeIfIdle(tick);
}

void TCadenzoForm::showTempo(uint32_t microsecondsPerQuarter) {
    // 60,000,000 µs per minute divided by µs per quarter: 500,000 gives "120.00 BPM". A tempo of 0
    // leaves the panel empty instead of dividing by zero.
    tempoPanel_->setText(microsecondsPerQuarter
                             ? QString::asprintf("%.2f BPM", 60000000.0 / microsecondsPerQuarter)
                             : QString());
}

void TCadenzoForm::refreshUndo() {
    QAction* undo = Action("editUndo");
    undo->setText(QString::fromStdString(context_.Seq->UndoCaption()));
    undo->setEnabled(context_.Seq->UndoCount() > 0);
    QAction* redo = Action("editRedo");
    redo->setText(QString::fromStdString(context_.Seq->RedoCaption()));
    redo->setEnabled(context_.Seq->RedoCount() > 0);
}

void TCadenzoForm::refreshTrackChooser() {
    fillingTracks_ = true;
    // Keeps the Events page's track, or 0 if it has none, and clamps it to the new list. With 5
    // entries and track 7 kept, it selects 4. An empty list gives -1.
    const int keep = std::max(eventsPage_->TrackIndex(), 0);
    trackChooser_->clear();
    for (const std::string& text : context_.Seq->TrackChooserTexts())
        trackChooser_->addItem(QString::fromStdString(text));
    const int index = std::min(keep, trackChooser_->count() - 1);
    trackChooser_->setCurrentIndex(index);
    fillingTracks_ = false;
    // The chooser's handler was muted during the refill, so the pages are moved here, and only if
    // they show another track.
    if (index != eventsPage_->TrackIndex() || index != notesPage_->NoteEdit().TrackIndex())
        selectTrack(index);
}

void TCadenzoForm::refreshPlayState() {
    const TTransport& transport = *context_.Transport;
    const TPlayState state = transport.PlayState();
    findChild<QToolButton*>("stopButton")->setEnabled(state != psStopped);
    Action("playStop")->setEnabled(state != psStopped);
    // Shows the pause sign while playing or paused. The button is checked only while paused.
    playButton_->setText(state == psPlaying || state == psPaused ? "❚❚" : "▶");
    playButton_->setChecked(state == psPaused);
    findChild<QToolButton*>("recordButton")->setChecked(transport.Recording);
    findChild<QToolButton*>("loopButton")->setChecked(state == psLive);
    // Stopped and live-loop states show the transport position, while a pause shows where it
    // paused. During playing, the followers update the box.
    if (state == psStopped || state == psLive) positionBox_->SetTime(transport.Position());
    if (state == psPaused) positionBox_->SetTime(transport.PausePosition());
    // The introduction of a recording is said until the song starts.
    if (transport.CountingIn())
        statusBar()->showMessage("Count-in...");
    else if (statusBar()->currentMessage() == "Count-in...")
        statusBar()->clearMessage();
}

void TCadenzoForm::refreshPureMode() {
    const bool pure = context_.Seq->Pure;
    for (int i = 0; i < pages_->count(); ++i)
        pages_->setTabVisible(i, !pure || pages_->widget(i) == eventsPage_);
    if (pure) pages_->setCurrentWidget(eventsPage_);
    // Loop Selected Measures loops what the Measures page has selected (its current measure
    // when nothing wider is).
    for (const char* name : {"playLoop", "playLoopSelected", "playSolo"})
        Action(name)->setEnabled(!pure);
    findChild<QToolButton*>("loopButton")->setEnabled(Action("playLoop")->isEnabled());
    // Tracks are made and set up on the Tracks page, which pure mode hides.
    Action("editTracks")->setEnabled(!pure);
}

void TCadenzoForm::sequenceChanged(const TSequenceChange& change) {
    // The modified flag is copied on every change, whatever its kind.
    SetModified(context_.Seq->Modified);
    if (change.Song || change.UndoHistory) refreshUndo();
    // Header texts and port bindings change the chooser's texts, so they also refill it.
    if (change.Song || change.Tracks ||
        (change.Kinds & (KindBit(catHeaderText) | KindBit(catPortBinding))))
        refreshTrackChooser();
    if (change.Song) refreshPureMode();
    if (change.Has(catTimeSignature)) positionBox_->FormatChanged();
    if (change.Has(catTempo))
        showTempo(context_.Seq->TempoTrack().TempoValueAt(context_.Transport->Position()));
}

// --- files ----------------------------------------------------------------------------------

// The song's file is the document's: the sequence saves under it.
void TCadenzoForm::WriteDocument(const QString& path) {
    // Saves under the absolute path, so a relative path from the caller does not depend on the
    // current folder.
    context_.Seq->SaveFile(QFileInfo(path).absoluteFilePath().toStdString());
}

namespace {

std::string loadErrorText(const QString& path, const TMidiSeq& seq) {
    return QString("%1\n%2").arg(path, QString::fromStdString(seq.LastLoadError)).toStdString();
}

}  // namespace

// A song that cannot be read leaves a new, empty one: the window shows it untitled. A song
// damaged in its tracks offers to keep what can be read.
void TCadenzoForm::ReadDocument(const QString& path) {
    // Stops first, because the load replaces the song the transport plays. The position goes back
    // to 0 whether the load succeeded or failed.
    context_.Transport->Stop();
    const bool loaded =
        context_.Seq->LoadFile(QFileInfo(path).absoluteFilePath().toStdString(), openPure_);
    context_.Transport->SetPosition(0);
    if (!loaded) {
        SetFileName({});
        SetModified(false);
        const std::string text = loadErrorText(path, *context_.Seq);
        // A recoverable failure throws EDamagedDocument so that it can be told apart from a file
        // that cannot be read at all.
        if (context_.Seq->LastLoadRecoverable) throw EDamagedDocument(text);
        throw ECadenzoError(text);
    }
}

QString TCadenzoForm::RecoverDocument(const QString& path) {
    context_.Transport->Stop();
    std::vector<TDroppedPart> dropped;
    const bool recovered =
        context_.Seq->RecoverFile(QFileInfo(path).absoluteFilePath().toStdString(), dropped);
    context_.Transport->SetPosition(0);
    // Returns the list of parts that were left out, or an empty string when nothing was dropped.
    if (!recovered) throw ECadenzoError(loadErrorText(path, *context_.Seq));
    QStringList lines = {QString("Left out of %1:").arg(path)};
    for (const TDroppedPart& part : dropped)
        lines << QString::fromStdString(DroppedPartText(part));
    return dropped.empty() ? QString() : lines.join('\n');
}

bool TCadenzoForm::OpenFile(const QString& path, bool pure) {
    // ReadDocument reads openPure_ during the base call. Resetting it afterwards keeps later opens
    // from being pure.
    openPure_ = pure;
    const bool opened = TDocumentWindow::OpenFile(path);
    openPure_ = false;
    // Runs even when the open failed, so the chooser lands on a sensible track of whatever song is
    // now loaded.
    selectOpeningTrack();
    return opened;
}

void TCadenzoForm::NewSong() {
    context_.Transport->Stop();
    context_.Seq->ResetToNew();
    context_.Transport->SetPosition(0);
    SetFileName({});
    SetModified(false);
    selectOpeningTrack();
}

// A song opens on its first track with notes, else on the first track after the conductor:
// the note and controller editors are for the tracks that play.
void TCadenzoForm::selectOpeningTrack() {
    const TMidiSeq& seq = *context_.Seq;
    // With tracks 0 (conductor), 1 (no notes) and 2 (notes), it picks 2. With no notes anywhere it
    // picks 1, or 0 when the conductor is the only track.
    int index = seq.TrackCount() > 1 ? 1 : 0;
    for (int i = 1; i < seq.TrackCount(); ++i)
        if (seq.Track(i).States & tsNoteOnSeen) {
            index = i;
            break;
        }
    if (index < trackChooser_->count()) trackChooser_->setCurrentIndex(index);
}

bool TCadenzoForm::ExportFormat0() {
    std::vector<uint8_t> bytes;
    try {
        // The song is converted before the save dialog opens, so a song that cannot be exported
        // never asks for a path.
        bytes = context_.Seq->ExportFormat0();
    } catch (const std::exception& e) {
        Prompts().ShowError("Export To Format 0", e.what());
        return false;
    }
    const QString path = Prompts().AskSaveFileName("Export To Format 0", DocumentType().TypeName,
                                                   DocumentType().Extensions, {});
    if (path.isEmpty()) return false;
    try {
        WriteFileAtomically(path.toStdString(), bytes);
    } catch (const std::exception& e) {
        Prompts().ShowError("Export To Format 0", e.what());
        return false;
    }
    return true;
}

// --- start and close ------------------------------------------------------------------------

void TCadenzoForm::Start(const QString& fileToOpen) {
    // Seeds the settings with the pages' current values before reading. A value missing from the
    // store then keeps the page's value.
    settings_.NotePasteType = notesPage_->NoteEdit().PasteType;
    settings_.ControlNoteDisplay = controlsPage_->NoteDisplay();  // unless the settings say
    settings_.Read(store_, context_.Seq->MetroTrack(), programFolder());
    applyEditorSettings();
    notesPage_->ApplyView(settings_.NoteView);
    settings_.ApplyTo(context_.Env, context_.Seq->MetroTrack());
    settings_.ApplyRecording(*context_.Transport);
    Action("optionsRecordControls")->setChecked(settings_.RecordControls);
    context_.Seq->FineGridEnabled = settings_.UseTolerance;
    ReadRecentFiles(store_);
    // The window's place on this screen; settings from before places were kept per screen
    // give the one place they hold.
    if (!TWindowPlace::Restore(*this, store_, "Cadenzo") && store_.contains("Window State/Width")) {
        setGeometry(settings_.Geometry);
        if (settings_.Maximized) setWindowState(Qt::WindowMaximized);
    }
    Action("optionsMetronome")->setChecked(settings_.MetronomeEnable);
    const QString columnsProblem = tracksPage_->LoadStartColumns();
    // A new song comes first, so a file that fails to open still leaves an empty song in place.
    NewSong();
    if (!fileToOpen.isEmpty() && QFileInfo::exists(fileToOpen)) {
        const QString extension = QFileInfo(fileToOpen).suffix().toLower();
        // The extension picks the action: .tcs loads a control setup, .syx an XG setup, and
        // anything else opens as a song. Missing files are ignored.
        if (extension == "tcs")
            tracksPage_->LoadControlSetupFrom(fileToOpen);
        else if (extension == "syx")
            loadXGSetup(fileToOpen);
        else
            OpenFile(fileToOpen);
    }
    if (!columnsProblem.isEmpty()) statusBar()->showMessage(columnsProblem);
    loadKeyMap();
    openInputs(settings_.InputPorts);
    refreshOutputStatus();
    refreshPlayState();
}

TOptionsForm* TCadenzoForm::OpenOptions(TOptionsPage page, int port) {
    // The dialog is made on first use and kept. Later calls only reopen it on another page or
    // port.
    if (!options_) {
        options_ = new TOptionsForm({context_, settings_, *notesPage_, *controlsPage_}, this);
        options_->OnApplied = [this] { optionsApplied(); };
        options_->SetKeyboardEnabled = [this](bool on) { setKeyboardEnabled(on); };
        options_->ShowError = [this](const QString& title, const QString& text) {
            Prompts().ShowError(title, text);
        };
    }
    options_->OpenOn(page, port);
    return options_;
}

// After the options dialog applied its values: everything saved at once, the views and menus
// brought up to date, a key map chosen there loaded and kept as "current.kbm".
void TCadenzoForm::optionsApplied() {
    // The dialog sets values that pages also switch themselves (paste type, all notes); the
    // pages take them before the pages' own state is written back.
    measuresPage_->SetPasteType(settings_.MeasurePasteType);
    notesPage_->SetShowAllNotes(settings_.ShowAllNotes);
    writeSettings();
    applyEditorSettings();
    settings_.ApplyTo(context_.Env, context_.Seq->MetroTrack());
    settings_.ApplyRecording(*context_.Transport);
    Action("optionsRecordControls")->setChecked(settings_.RecordControls);
    Action("optionsMetronome")->setChecked(settings_.MetronomeEnable);
    keyboardItems_->Show();
    Action("optionsNoteSnap")->setChecked(context_.Snap.Enabled);
    // The port's XG module may have other counts now.
    xgEditors_->State().ReadPortCapabilities();
    // The chosen map is read into a separate object first. If it cannot be read, the map now in
    // use and current.kbm stay as they are.
    const QString chosen = options_->ChosenKeyMap();
    if (!chosen.isEmpty()) {
        TKeyMap map;
        if (!map.LoadKeyMap(chosen.toStdString())) {
            Prompts().ShowError("Load Keymap", "The key map " + chosen + " cannot be read.");
        } else {
            try {
                // The chosen map is copied to current.kbm and then loaded from there, so the
                // sequencer and the key-map editor read the same file.
                map.SaveKeyMap(QDir(programFolder()).filePath("current.kbm").toStdString());
                loadKeyMap();
            } catch (const ECadenzoError& e) {
                Prompts().ShowError("Load Keymap", e.what());
            }
        }
    }
    openInputs(settings_.InputPorts);
    refreshOutputStatus();
    // Views format positions and values as they paint: show them again in the new display.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        view->viewport()->update();
    for (QHeaderView* header : findChildren<QHeaderView*>())
        header->viewport()->update();
    // Setting the time it already shows makes the box format it again in the new display.
    positionBox_->SetTime(positionBox_->Time());
    notesPage_->update();
    controlsPage_->update();
}

// Opens the named MIDI inputs and closes the others; one that cannot be opened is named in
// the status bar and stays chosen, to be tried again at the next start.
void TCadenzoForm::openInputs(const QStringList& names) {
    TMidiInputs& inputs = context_.Live.Inputs;
    // Inputs that are open but no longer named are closed first. Named inputs that are already
    // open are left alone.
    for (const std::string& open : inputs.OpenNames())
        if (!names.contains(QString::fromStdString(open))) inputs.Close(open);
    QStringList problems;
    for (const QString& name : names) {
        std::string error;
        if (!inputs.IsOpen(name.toStdString()) && !inputs.Open(name.toStdString(), error))
            problems << name + ": " + QString::fromStdString(error);
    }
    if (!problems.isEmpty())
        statusBar()->showMessage("MIDI input not opened: " + problems.join("; "), 10000);
}

// "current.kbm" in the program's folder; the shipped map is put there when there is none.
void TCadenzoForm::loadKeyMap() {
    const QString path = QDir(programFolder()).filePath("current.kbm");
    // Without a map file, the default map is written first. If that fails, the keyboard map is not
    // loaded at all.
    if (!QFileInfo::exists(path)) {
        TKeyMap shipped;
        TKeyMap::MakeDefault(shipped);
        try {
            shipped.SaveKeyMap(path.toStdString());
        } catch (const ECadenzoError& e) {
            statusBar()->showMessage(QString("The computer keyboard plays nothing: there is no "
                                             "key map, and none could be made (%1).")
                                         .arg(e.what()));
            return;
        }
    }
    // Clips started by the old map are stopped before it is replaced.
    context_.Live.KeyMap.StopAllClips(context_.Live.KeyboardPlayer);
    if (!context_.Live.KeyMap.LoadKeyMap(path.toStdString()) ||
        !context_.Live.KeyMap.LoadProblems().empty())
        statusBar()->showMessage(
            "The key map " + path + " was not read completely: " +
            QString::fromStdString(context_.Live.KeyMap.LoadProblems().empty()
                                       ? std::string("it cannot be read")
                                       : context_.Live.KeyMap.LoadProblems().front()));
    // Brings the loaded map up to date against the song's division.
    context_.Live.KeyMap.RefreshKeyMap(context_.Seq->Division);
}

// Switched on, the keyboard needs the ports and starts with no key held. The menu item shows
// the outcome, also when the switch came from elsewhere (the keyboard track's properties).
void TCadenzoForm::setKeyboardEnabled(bool on) {
    if (!context_.Live.SetKeyboardEnabled(on))
        Prompts().ShowError("Cadenzo",
                            "The keyboard cannot play: the output ports cannot be opened.");
    // The check shows the keyboard's actual state, so a switch-on that failed leaves it unchecked.
    Action("optionsKeyboard")->setChecked(context_.Live.KeyboardEnabled());
    refreshOutputStatus();
}

void TCadenzoForm::PlayAtStart() {
    // The zero-delay timer defers playing until the event loop runs, after the window has been
    // shown.
    QTimer::singleShot(0, this, [this] { playPause(); });
}

// Play, pause or resume.
void TCadenzoForm::playPause() {
    TTransport& transport = *context_.Transport;
    startPlaying([&transport] { transport.PlayPause(); });
}

// Runs a command that starts playing (play, record, loop); when nothing started because the
// ports cannot be opened the musician is told why.
void TCadenzoForm::startPlaying(const std::function<void()>& start) {
    const TPlayState before = context_.Transport->PlayState();
    start();
    refreshPlayState();
    // Only a command that started from a non-playing state is checked. started is true when the
    // play state changed.
    if (before != psPlaying && before != psLive)
        tellWhatCannotPlay(context_.Transport->PlayState() != before);
}

// What keeps a port (or every port) from playing, and what to do: in a message the first time,
// in the status bar when the same thing happens again.
void TCadenzoForm::tellWhatCannotPlay(bool started) {
    const TMidiOutputs& outputs = context_.Outputs;
    const QString unavailable = QString::fromStdString(outputs.UnavailableText());
    QString text;
    if (!unavailable.isEmpty())
        text = unavailable + "\n\n" +
               (outputs.IsOpen() ? "The other output ports play without it." : "Nothing plays.") +
               " Another output port can take its place: the port settings (midioutputs.ini) "
               "decide which device is port 0.";
    else if (!started && !outputs.IsOpen())
        text = "The output ports could not be opened, so nothing plays.\n" +
               QString::fromStdString(outputs.ErrorText(outputs.LastError()));
    if (text.isEmpty()) return;
    // The same text a second time shows only its first line, in the status bar for 10 s, instead
    // of another dialog.
    if (text == toldCannotPlay_) {
        statusBar()->showMessage(text.section('\n', 0, 0), 10000);
        return;
    }
    toldCannotPlay_ = text;
    Prompts().ShowError("Cadenzo", text);
}

// The note and controller editors' settings of the table.
void TCadenzoForm::applyEditorSettings() {
    TSqNoteEdit& notes = notesPage_->NoteEdit();
    // The duty cycle is clamped to 1..1000 and the off velocity to the MIDI range 0..127.
    notes.NoteOnDutyCycle = std::clamp(settings_.NoteOnDutyCycle, 1, 1000);
    notes.PasteType = settings_.NotePasteType;
    measuresPage_->SetPasteType(settings_.MeasurePasteType);
    measuresPage_->Editor().Grid().SetRedError(settings_.RedError);
    measuresPage_->Editor().Grid().SetPositionsFromZero(settings_.PositionsFromZero);
    notes.UseNoteOff = settings_.UseNoteOff;
    notes.NewOffVelocity = std::clamp(settings_.NewOffVelocity, 0, 127);
    notesPage_->SetShowControls(settings_.NoteShowControls);
    notesPage_->SetTopToBottom(settings_.NoteTopToBottom);
    notesPage_->SetDrumTopToBottom(settings_.DrumTopToBottom);
    controlsPage_->SetTopToBottom(settings_.ControlTopToBottom);
    controlsPage_->SetNoteDisplay(settings_.ControlNoteDisplay);
    notesPage_->SetShowAllNotes(settings_.ShowAllNotes);
    notesPage_->SetSmoothFollow(settings_.NoteAlwaysSmooth, settings_.ControlAlwaysSmooth);
    controlsPage_->SetSmoothFollow(settings_.ControlAlwaysSmooth);
    showBetaFeatures();
}

// The SysEx page's "XG" tab shows only with the XG editor switched on.
void TCadenzoForm::showBetaFeatures() {
    // Relies on the last tab being the SysEx page, a tab widget whose second tab is the XG one.
    // When that tab is hidden, the first one is brought to the front.
    auto* sysEx = static_cast<QTabWidget*>(pages_->widget(pages_->count() - 1));
    sysEx->setTabVisible(1, settings_.BetaXG);
    if (!settings_.BetaXG) sysEx->setCurrentIndex(0);
}

void TCadenzoForm::writeSettings() {
    settings_.NoteShowControls = notesPage_->ShowControls();
    settings_.NoteView = notesPage_->View();
    settings_.NotePasteType = notesPage_->NoteEdit().PasteType;
    settings_.ShowAllNotes = notesPage_->ShowAllNotes();
    settings_.MeasurePasteType = measuresPage_->PasteType();
    settings_.ControlNoteDisplay = controlsPage_->NoteDisplay();
    settings_.Maximized = isMaximized();
    // The normal geometry is stored only when the window is not maximised, so restoring later
    // still has a normal size.
    if (!settings_.Maximized) settings_.Geometry = geometry();
    settings_.Write(store_);
    WriteRecentFiles(store_);
    TWindowPlace::Save(*this, store_, "Cadenzo");
    store_.sync();
}

void TCadenzoForm::closeEvent(QCloseEvent* event) {
    writeSettings();          // even when the close is then cancelled
    xgEditors_->WriteBack();  // the XG editors' changes are part of what is offered for saving
    // The base class may still cancel the close, after the settings have been written.
    TDocumentWindow::closeEvent(event);
}

void TCadenzoForm::Closing() {
    // Shuts the transport down before the pages save their columns and the other windows close.
    context_.Transport->Shutdown();
    tracksPage_->SaveCloseColumns();
    if (help_) help_->close();
    xgEditors_->HideAll();
}

// A click on the output status while the ports are not open takes them again.
void TCadenzoForm::outputStatusClicked() {
    if (context_.Outputs.IsOpen()) return;
    // When a port taker is set, it is used, so that the ports are taken back through it. Otherwise
    // every port is opened directly.
    if (context_.Transport->TakePorts)
        context_.Transport->TakePorts();
    else
        context_.Outputs.OpenAll();
    refreshOutputStatus();
}

void TCadenzoForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TCadenzoForm::dropEvent(QDropEvent* event) {
    // Only the first dropped URL is used, and only if it is a local file. Other drops are not
    // accepted.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    if (AskToSave()) OpenFile(urls.front().toLocalFile());
}

// --- events, companions, help ------------------------------------------------------------------

void TCadenzoForm::startCompanion(const QString& program, const QStringList& arguments) {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString path = QDir(folder).filePath(program);
    // The companion must sit beside the executable. It starts detached, in the program folder, and
    // either failure gives the same message.
    if (!QFileInfo(path).isExecutable() ||
        !QProcess::startDetached(path, arguments, programFolder()))
        Prompts().ShowError("Cadenzo", QString("The program \"%1\" could not be started: it is not "
                                               "installed beside Cadenzo (%2).")
                                           .arg(program, folder));
}

// Left for another program, the ports go to whoever needs them (unless the song plays, or
// loops with "Keep Ports"); back again, they are taken back, asking the others to let go, even
// when another program asked for them meanwhile. The key-map editor may have saved the key map
// meanwhile: it is read again on return.
void TCadenzoForm::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        // Clips are stopped and the key map is refreshed before the ports are taken back.
        context_.Live.KeyMap.StopAllClips(context_.Live.KeyboardPlayer);
        context_.Live.KeyMap.RefreshKeyMap(context_.Seq->Division);
        context_.Live.Activated();
    } else {
        context_.Live.Deactivated();
    }
    refreshOutputStatus();
}

QWidget* TCadenzoForm::HelpWindow() const {
    return help_;
}

void TCadenzoForm::showHelp() {
    // The help window is created on first use and kept in help_, which Closing closes.
    THelpWindow::Show(this, help_, "Cadenzo Help", QCoreApplication::applicationDirPath(), {},
                      Action("fileExit"));
}

}  // namespace cadenzo
