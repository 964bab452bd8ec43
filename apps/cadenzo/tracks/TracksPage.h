#pragma once
// The main window's "Tracks" page: a tool bar over the track grid, and the commands the Edit >
// Tracks menu calls on it: new and deleted tracks, the column dialogs, and the column-set files
// ("Load Control Setup...", "Save Control Setup...", "Default Control Setup"). The column set
// of the last run is "current.tcs" in the program's folder, read at start and written at close.

#include <QWidget>
#include <filesystem>
#include <functional>

#include "apps/cadenzo/MainPage.h"
#include "apps/widgets/KeyboardSwitches.h"

class QMenu;
class QTimer;
class QToolBar;

namespace cadenzo {

class TMidiOutputs;
class TMidiSeq;
class TTrackEditor;
class TTransport;

class TTracksPage : public QWidget, public TMainPage {
    Q_OBJECT
public:
    TTracksPage(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                std::filesystem::path programFolder, QWidget* parent = nullptr);

    TTrackEditor& Editor() const { return *editor_; }
    // Where the song plays (ticks): the tracks that sent since the last position light up in
    // the grid while the song plays.
    void ShowPlayPosition(int32_t tick);
    // What the keyboard track's properties edit of the key map.
    TKeyboardSwitches KeyboardSwitches;
    QToolBar& ToolBar() const { return *toolBar_; }

    // At start: "current.tcs" when it exists, else the default columns. A file that cannot be
    // read gives the default columns; it is kept as "current.tcs.unreadable" so that closing
    // does not overwrite it, and the reason is returned.
    QString LoadStartColumns();
    // At close: "current.tcs", when the grid has columns. Returns the reason when it cannot.
    QString SaveCloseColumns();

    // The Tracks menu's commands.
    void NewTrack();
    void DeleteTrack();
    void LoadControlSetup();
    // Loads a column set named elsewhere (a file opened from the desktop); a problem goes to the
    // status bar as with the command.
    void LoadControlSetupFrom(const QString& path) { loadColumnsFrom(path.toStdString()); }
    void SaveControlSetup();
    void DefaultControlSetup();
    // The track properties dialog for a track (0 the keyboard track; -1 the current row's), on
    // a page ("Event Summary"), or its first page when none is given.
    void TrackProperties(const QString& page = {}, int track = -1);

    // Asks for a column-set file to open or to save to; tests answer themselves.
    std::function<QString()> AskOpenColumnSet;
    std::function<QString()> AskSaveColumnSet;

    // The main window's page (TMainPage).
    void FillEditMenu(QMenu* menu) override;
    TViewMode ViewMode() const override { return vmTrackList; }
signals:
    void statusText(const QString& text);
    // The grid's current row moved to a track of the song (its index, 1 and up).
    void currentTrackChanged(int track);

private:
    void offerCommands();
    void loadColumnsFrom(const std::string& path);

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TTransport* transport_;
    std::filesystem::path programFolder_;
    TTrackEditor* editor_;
    QToolBar* toolBar_;
    int32_t lastPlayed_ = -1;  // the play position last shown, -1 while stopped
    QTimer* fade_;             // lets the lights go out once the song stops
};

}  // namespace cadenzo
