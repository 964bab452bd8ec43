#pragma once
// The sequencer's main window: the pages that view and edit the one sequence, the menus and
// the transport, and the settings. The song is its document (TDocumentWindow): the caption,
// the modified mark, the question before changes are lost, Save As, the recent files and
// every question to the user go the way of the other programs.

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "apps/cadenzo/CadenzoSettings.h"
#include "apps/widgets/DocumentWindow.h"
#include "seq/SequenceChange.h"

class QAction;
class QLabel;
class QComboBox;
class QMenu;
class QSettings;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QToolButton;

namespace cadenzo {

class TCadenzoContext;
class TControlsPage;
class TEventsPage;
class TKeyboardSwitchItems;
class TMainPage;
class TMeasuresPage;
class TTempoPage;
class TNotesPage;
class TOutputStatusPanel;
class TSysExPage;
class TTracksPage;
class TXGEditors;
class TMidiTimeEdit;
class TOptionsForm;
enum TOptionsPage : uint8_t;

class TCadenzoForm final : public TDocumentWindow {
    Q_OBJECT
public:
    TCadenzoForm(TCadenzoContext& context, QSettings& settings, QWidget* parent = nullptr);
    ~TCadenzoForm() override;

    // --- what tests and the command line reach ------------------------------------------------
    // The questions to the user go through Prompts() (tests answer them with prompts of their
    // own). Asked before a command that cannot be undone (TCantUndoForm's question 0, 1 or 2; the
    // skip flag is set when the user asks not to be asked again); true goes ahead.
    std::function<bool(int question, bool& skip)> ConfirmCantUndo;

    // Reads the settings and opens the file named on the command line (when it exists): a song,
    // or, by its extension, a track-grid column set (".tcs") or an XG set-up (".syx") read into
    // the new song's XG memory.
    void Start(const QString& fileToOpen = {});
    // Opens a song, with pure: only the Events page, the file's events as they are. A file
    // that cannot be read leaves a new, empty song, untitled, and says why.
    bool OpenFile(const QString& path, bool pure = false);
    // Plays once the window is up (cadenzo --play).
    void PlayAtStart();
    // Writes the song merged into one track as a format-0 file; a format-0 song is refused
    // with the reason before any file is chosen, and nothing is written.
    bool ExportFormat0();
    void NewSong();
    TCadenzoSettings& Settings() { return settings_; }
    QAction* Action(const QString& objectName) const;
    QTabWidget* Pages() const { return pages_; }
    TTracksPage* TracksPage() const { return tracksPage_; }
    TEventsPage* EventsPage() const { return eventsPage_; }
    TNotesPage* NotesPage() const { return notesPage_; }
    TMeasuresPage* MeasuresPage() const { return measuresPage_; }
    TControlsPage* ControlsPage() const { return controlsPage_; }
    TSysExPage* SysExPage() const { return sysExPage_; }
    // Shows a page by its name in lower case (notes, controls, tracks, events, measures,
    // tempo, sysex); false for an unknown name.
    bool ShowPage(const QString& name);
    // The names ShowPage knows.
    static QStringList PageNames();
    // Whether the named page has its view yet (the others say they come later).
    bool PageAvailable(const QString& name) const;
    TMidiTimeEdit* PositionBox() const { return positionBox_; }
    // The help window while it is open, else null.
    QWidget* HelpWindow() const;
    QString OutputStatusText() const;
    // The options dialog on a page (made on first use); port chooses the per-port pages' port.
    TOptionsForm* OpenOptions(TOptionsPage page, int port = -1);
    // The XG editor windows (the XG pop-up opens them).
    TXGEditors& XGEditors() const { return *xgEditors_; }

protected:
    void WriteDocument(const QString& path) override;
    void ReadDocument(const QString& path) override;
    QString RecoverDocument(const QString& path) override;
    void Closing() override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void loadXGSetup(const QString& path);
    void buildPages();
    void buildMenus();
    void buildFileMenu();
    void buildEditMenu();
    void selectTrack(int index);
    void selectOpeningTrack();
    void pageChanged();
    void applyEditorSettings();
    void showBetaFeatures();
private slots:
    void showStatusText(const QString& text);

private:
    void buildPlayMenu();
    void buildOutputsMenu();
    void buildOptionsAndToolsMenus();
    void buildToolBar();
    void buildStatusBar();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption,
                        std::function<void()> run, const QKeySequence& shortcut = {});
    void connectModel();

    void sequenceChanged(const TSequenceChange& change);
    void refreshUndo();
    void refreshEditCommands();
    TMainPage& currentPage() const;
    void refreshTrackChooser();
    void refreshPlayState();
    void refreshOutputStatus();
    void outputStatusClicked();
    void refreshOutputsMenu();
    void refreshPureMode();
    void showPosition(int32_t tick);
    void showTempo(uint32_t microsecondsPerQuarter);
    void writeSettings();
    void startCompanion(const QString& program, const QStringList& arguments);
    void showHelp();
    void applicationStateChanged(Qt::ApplicationState state);
    void loadKeyMap();
    void setKeyboardEnabled(bool on);
    // The XG pop-up's "Send XG Set-up" and "Load XG Set-up from .syx...".
    void connectXGSetup(QMenu* menu);
    void holdWind(bool forward, bool down);
    void playPause();
    void startPlaying(const std::function<void()>& start);
    void tellWhatCannotPlay(bool started);
    void optionsApplied();
    void openInputs(const QStringList& names);

    TCadenzoContext& context_;
    QSettings& store_;
    TCadenzoSettings settings_;

    QTabWidget* pages_ = nullptr;
    TTracksPage* tracksPage_ = nullptr;
    TEventsPage* eventsPage_ = nullptr;
    TNotesPage* notesPage_ = nullptr;
    TMeasuresPage* measuresPage_ = nullptr;
    TTempoPage* tempoPage_ = nullptr;
    TControlsPage* controlsPage_ = nullptr;
    TSysExPage* sysExPage_ = nullptr;
    QMenu* outputsMenu_ = nullptr;
    QAction* firstPortItem_ = nullptr;
    QComboBox* trackChooser_ = nullptr;
    TMidiTimeEdit* positionBox_ = nullptr;
    QLabel* tempoPanel_ = nullptr;
    TOutputStatusPanel* outputStatus_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QTimer* windTimer_ = nullptr;
    bool fillingTracks_ = false;
    bool openPure_ = false;  // the file being opened opens pure
    TSubscription seqChanges_;
    TListenerSubscription cannotPlay_;
    TListenerSubscription tempoChanged_, playStateChanged_, soloChanged_, outputErrors_;
    QPointer<QTextBrowser> help_;
    TOptionsForm* options_ = nullptr;
    TKeyboardSwitchItems* keyboardItems_ = nullptr;
    QString toldCannotPlay_;  // the last reason a Play was told in a message
    std::unique_ptr<TXGEditors> xgEditors_;
};

}  // namespace cadenzo
