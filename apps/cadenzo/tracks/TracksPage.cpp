/*
 * Builds the Tracks page, with a tool bar above the track editor and no margins between them, and
 * offers the same commands again in the Edit menu. The page also loads the column-set file in the
 * program folder at start and saves it at close. Commands act on the editor's current track or
 * column and on the shared sequence. Errors from the sequence or from column files do not
 * propagate: they become statusText signals or returned messages. While the song plays,
 * ShowPlayPosition asks which tracks sent since the previous tick and lights them in the grid
 * model, and a 100 ms timer keeps calling ShowActivity until it returns false.
 */
#include "apps/cadenzo/tracks/TracksPage.h"

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "apps/cadenzo/tracks/TrackControl.h"
#include "apps/cadenzo/tracks/TrackEditor.h"
#include "apps/cadenzo/tracks/TrackGridModel.h"
#include "apps/seqwidgets/TrackPropertyDlg.h"
#include "apps/widgets/SaveFileDialog.h"
#include "core/Errors.h"
#include "seq/MidiSeq.h"
#include "seq/TrackActivity.h"
#include "seq/Transport.h"

namespace cadenzo {

namespace fs = std::filesystem;

// editor_ and toolBar_ are created without a parent here. They get the page as parent when the
// layout adds them, so Qt deletes them together with the page.
TTracksPage::TTracksPage(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                         fs::path programFolder, QWidget* parent)
    : QWidget(parent),
      seq_(seq),
      outputs_(outputs),
      transport_(transport),
      programFolder_(std::move(programFolder)),
      editor_(new TTrackEditor(seq, outputs, transport)),
      toolBar_(new QToolBar) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(editor_);
    // ShowPlayPosition starts this timer. Each timeout passes an empty set of sending tracks to
    // the model, and the timer stops itself as soon as ShowActivity returns false.
    fade_ = new QTimer(this);
    fade_->setInterval(100);
    connect(fade_, &QTimer::timeout, this, [this] {
        if (!editor_->Model().ShowActivity({})) fade_->stop();
    });
    // A row clicked or stepped to makes its track the program's current track (row 0 is the
    // keyboard track, no track of the song).
    connect(editor_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A move to row 0 or to no row at all (row -1) emits nothing, so the signal only
                // ever carries song tracks.
                if (current.row() > 0) emit currentTrackChanged(current.row());
            });
    // Each tool button gets an object name, so findChild can look it up, and a tooltip. The lambda
    // runs whenever the action triggers.
    auto add = [this](const char* name, const QString& text, const QString& hint,
                      std::function<void()> run) {
        QAction* action = toolBar_->addAction(text, this, std::move(run));
        action->setObjectName(name);
        action->setToolTip(hint);
    };
    add("tracksNewTrack", "New", "New track", [this] { NewTrack(); });
    add("tracksDeleteTrack", "Delete", "Delete track", [this] { DeleteTrack(); });
    add("tracksProperties", "Properties", "Track properties", [this] { TrackProperties(); });
    toolBar_->addSeparator();
    add("tracksNewColumn", "New Column", "New Track Control Properties",
        [this] { editor_->NewColumn(); });
    add("tracksColumnProperties", "Column", "Track Control Properties",
        [this] { editor_->ColumnProperties(std::max(0, editor_->currentIndex().column())); });
    add("tracksDeleteColumn", "Delete Column", "Delete the current column",
        [this] { editor_->DeleteColumn(editor_->currentIndex().column()); });
    toolBar_->addSeparator();
    add("tracksLoadSetup", "Load Setup", "Load Control Setup...", [this] { LoadControlSetup(); });
    add("tracksSaveSetup", "Save Setup", "Save Control Setup...", [this] { SaveControlSetup(); });
    add("tracksDefaultSetup", "Default Setup", "Default Control Setup",
        [this] { DefaultControlSetup(); });

    // The default open prompt is a non-native dialog that starts in the program folder and accepts
    // only an existing .tcs file. Cancelling, or an empty selection, returns an empty string,
    // which LoadControlSetup treats as no choice.
    AskOpenColumnSet = [this] {
        QFileDialog dialog(this, "Load Control Setup...", QString::fromStdString(programFolder_),
                           "Track Controls Setup Files (*.tcs)");
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    // An empty answer from this prompt makes SaveControlSetup return without writing anything.
    AskSaveColumnSet = [this] {
        return TSaveFileDialog::Ask(this, "Save Control Setup...", "Track Control Setup Files",
                                    {"tcs"});
    };
    // Runs last, because the availability checks it registers read the editor's current track.
    offerCommands();
}

// Adds the tool bar's commands plus Event Summary, which opens the properties dialog on that page.
// Each connection uses the menu as its context object, so it ends when the menu is destroyed.
void TTracksPage::FillEditMenu(QMenu* menu) {
    auto add = [menu](const char* name, const QString& caption, std::function<void()> run) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, menu, std::move(run));
    };
    add("tracksMenuNewTrack", "&New Track", [this] { NewTrack(); });
    add("tracksMenuDeleteTrack", "&Delete Track", [this] { DeleteTrack(); });
    add("tracksMenuProperties", "Track Properties...", [this] { TrackProperties(); });
    add("tracksMenuEventSummary", "&Event Summary",
        [this] { TrackProperties(TTrackPropertyDlg::EventSummaryPage); });
    menu->addSeparator();
    add("tracksMenuNewColumn", "New &Column...", [this] { editor_->NewColumn(); });
    add("tracksMenuColumnProperties", "Column P&roperties...",
        [this] { editor_->ColumnProperties(std::max(0, editor_->currentIndex().column())); });
    add("tracksMenuDeleteColumn", "Delete Co&lumn",
        [this] { editor_->DeleteColumn(editor_->currentIndex().column()); });
    menu->addSeparator();
    add("tracksMenuLoadSetup", "Load Control Setup...", [this] { LoadControlSetup(); });
    add("tracksMenuSaveSetup", "Save Control Setup...", [this] { SaveControlSetup(); });
    add("tracksMenuDefaultSetup", "Default Control Setup", [this] { DefaultControlSetup(); });
}

// Only ECadenzoError is caught; it is reported through statusText together with the path. Any
// other exception passes on to the caller.
void TTracksPage::loadColumnsFrom(const std::string& path) {
    try {
        editor_->LoadColumnSet(path);
    } catch (const ECadenzoError& e) {
        emit statusText(QString("\"%1\" cannot be loaded as track columns: %2")
                            .arg(QString::fromStdString(path), e.what()));
    }
}

// An empty result means the file loaded, or there was no file. Anything else is a message for the
// caller to show.
QString TTracksPage::LoadStartColumns() {
    const fs::path current = programFolder_ / CurrentColumnSetFileName;
    std::error_code error;
    // The error_code overload keeps a failing existence check from throwing. A failed check counts
    // as no file, so the default columns load.
    if (!fs::exists(current, error)) {
        editor_->DefaultColumns();
        return {};
    }
    try {
        editor_->LoadColumnSet(current.string());
        return {};
    } catch (const ECadenzoError& e) {
        // The defaults are set first, so the grid has columns even if the rename below fails.
        editor_->DefaultColumns();
        fs::path kept = current;
        kept += ".unreadable";
        // Moves the unreadable file aside, so SaveCloseColumns writing current.tcs cannot
        // overwrite it; for example, current.tcs becomes current.tcs.unreadable. If the rename
        // itself fails, it sets error, and that only drops the "kept as" clause from the message.
        fs::rename(current, kept, error);
        return QString(
                   "The track columns \"%1\" cannot be read (%2); the default columns are "
                   "used%3.")
            .arg(QString::fromStdString(current.string()), e.what(),
                 error ? QString()
                       : QString(" and the file is kept as \"%1\"")
                             .arg(QString::fromStdString(kept.string())));
    }
}

QString TTracksPage::SaveCloseColumns() {
    // A grid without columns writes nothing, so the previous file stays as it was.
    if (editor_->Columns().empty()) return {};
    try {
        editor_->SaveColumnSet((programFolder_ / CurrentColumnSetFileName).string());
        return {};
    } catch (const ECadenzoError& e) {
        return e.what();
    }
}

void TTracksPage::ShowPlayPosition(int32_t tick) {
    const bool playing =
        transport_ && (transport_->PlayState() == psPlaying || transport_->PlayState() == psLive);
    // Without a transport, or when it is neither playing nor live, the last position is forgotten
    // so the next play starts afresh.
    if (!playing) {
        lastPlayed_ = -1;
        return;
    }
    // After a jump back (a loop, a new position) only the position itself counts.
    const int32_t after = lastPlayed_ >= 0 && lastPlayed_ < tick ? lastPlayed_ : tick - 1;
    lastPlayed_ = tick;
    // The transport is asked per track index whether that track is silenced.
    const auto silenced = [this](int index) { return transport_->IsSilenced(index); };
    // The timer starts only when the model reports something shown. It keeps running after
    // playback stops, until ShowActivity returns false.
    if (editor_->Model().ShowActivity(TracksSendingBetween(seq_, after, tick, silenced)))
        fade_->start();
}

void TTracksPage::NewTrack() {
    // The new track goes right after the current one, kept between 1 (right after the keyboard
    // track) and TrackCount. For example, current track 3 gives 4, and no current track (-1) gives
    // 0, which is raised to 1.
    const int at = std::clamp(editor_->CurrentTrack() + 1, 1, seq_.TrackCount());
    try {
        seq_.NewTrack(at);
    } catch (const ECadenzoError& e) {
        emit statusText(e.what());
        return;
    }
    // The new track is selected only after the insertion has succeeded; a failure returns above
    // with the grid's selection unchanged.
    editor_->SetCurrentTrack(at);
}

void TTracksPage::DeleteTrack() {
    if (!editor_->DeleteCurrentTrack())
        emit statusText("The keyboard track cannot be deleted, nor a track while it is edited");
}

void TTracksPage::TrackProperties(const QString& page, int track) {
    // -1 means the current row's track. With no current row it becomes track 0, the keyboard
    // track.
    if (track < 0) track = std::max(0, editor_->CurrentTrack());
    // An index beyond the sequence opens no dialog.
    if (track >= seq_.TrackCount()) return;
    TTrackPropertyDlg dialog(seq_, outputs_, transport_, track, page, this);
    dialog.SetKeyboardSwitches(KeyboardSwitches);
    // Only an accepted dialog refreshes the grid rows; a cancelled one leaves them as they are.
    if (dialog.exec() == QDialog::Accepted) editor_->Model().RefreshRows();
}

void TTracksPage::LoadControlSetup() {
    const QString path = AskOpenColumnSet();
    if (!path.isEmpty()) loadColumnsFrom(path.toStdString());
}

void TTracksPage::SaveControlSetup() {
    const QString path = AskSaveColumnSet();
    if (path.isEmpty()) return;
    try {
        editor_->SaveColumnSet(path.toStdString());
    } catch (const ECadenzoError& e) {
        emit statusText(e.what());
    }
}

void TTracksPage::DefaultControlSetup() {
    const fs::path file = programFolder_ / DefaultColumnSetFileName;
    std::error_code error;
    // The error_code overload means a failed check is treated as a missing file and does not
    // throw.
    if (!fs::exists(file, error)) {
        // Without the file the built-in default set is the same columns.
        editor_->DefaultColumns();
        return;
    }
    // An unreadable default file is reported through statusText, and the built-in columns are not
    // used in its place.
    loadColumnsFrom(file.string());
}

// The grid's current row: Delete deletes its track (never the keyboard track's row 0),
// Properties opens the track's dialog.
void TTracksPage::offerCommands() {
    // The last lambda of each Offer tells whether the command is available. A negative
    // CurrentTrack disables both commands.
    Offer(
        TEditCommand::Delete, [this] { DeleteTrack(); },
        [this] { return editor_->CurrentTrack() > 0; });
    Offer(
        TEditCommand::Properties, [this] { TrackProperties(); },
        [this] { return editor_->CurrentTrack() >= 0; });
}

}  // namespace cadenzo
