#pragma once
// The key-map editor's main window: the on-screen keyboard over two pages, "MIDI Message" (the
// message-data control editing the chosen table's entry of every selected key) and "Tracks"
// (the clips: import from a MIDI file, edit in the sequencer, reorder by dragging, and the clip
// index of the selected keys). Keys pressed on the computer keyboard play through the map
// being edited while the window is active; the output ports are handed to the sequencer when
// the user switches to it. Clips exported for editing live in a working folder of the
// program's own in the temporary folder, removed when the window closes. The key map is its
// document (TDocumentWindow): the caption, the modified mark, the question before changes are
// lost, Save As and every question to the user go the way of the other programs.

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "apps/brindle/KeyMapEdits.h"
#include "apps/widgets/DocumentWindow.h"
#include "apps/widgets/ReorderList.h"
#include "core/Listeners.h"
#include "live/KeyMap.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace cadenzo {

class TBrindleContext;
class TKeyboardCtrl;
class TKeyboardSwitchItems;
class TMidiDataEdit;
class TOutputStatusPanel;
class TTrack;
class TTrackPropertyDlg;

// The clip list: rows dragged onto another row move there.
class TKeyMapForm : public TDocumentWindow {
    Q_OBJECT
public:
    // programFolder: where "current.kbm" and "keymap.dfl" live (see ProgramFolder); "cadenzo" is
    // started from the folder of this program's executable.
    TKeyMapForm(TBrindleContext& context, const QString& programFolder, QWidget* parent = nullptr);
    ~TKeyMapForm() override;

    // Loads the file named on the command line and takes its name (a file that does not exist
    // yet starts an empty map under that name), or without one the program folder's
    // "current.kbm" (staying untitled); then switches the keyboard on.
    void Start(const QString& fileArgument);

    // --- what is shown ---------------------------------------------------------------------------
    const TKeyMap& Map() const;
    QString WorkingFolder() const { return workingFolder_; }
    // The table the MIDI Message page edits: the press table ("Down") or the release table.
    bool EditingPress() const;
    TKeyboardCtrl* Keyboard() const { return keyboard_; }
    TMidiDataEdit* DataEdit() const { return dataEdit_; }
    QComboBox* EntryTypeBox() const { return entryType_; }
    TReorderList* ClipList() const { return clipList_; }
    QCheckBox* ChangeTrackBox() const { return changeTrack_; }
    QSpinBox* TrackNumber() const { return trackNumber_; }
    QRadioButton* UpButton() const { return upButton_; }
    QRadioButton* DownButton() const { return downButton_; }
    QTabWidget* Pages() const { return pages_; }
    QToolButton* DeleteButton() const { return deleteButton_; }
    QToolButton* PropertiesButton() const { return propertiesButton_; }
    QSpinBox* TempoBox() const { return tempoBox_; }
    TOutputStatusPanel* OutputStatus() const { return outputStatus_; }
    QAction* Action(const QString& name) const;
    // The clip exported for editing in the sequencer: its file, empty when none.
    QString ExportedClipFile() const { return exported_ ? exported_->Path : QString(); }

    // --- commands (the menus call these) ---------------------------------------------------------
    void NewEmpty();
    bool NewDefault();
    bool SaveAsCurrent();
    void DeleteSelection();
    void SelectNotes();
    void TransposeNotes(int semitones);
    void ClearSelected();
    // Step 2 of an import, with the song already chosen: the track and its options.
    bool ImportClip(const QString& midiFile, int trackIndex, bool stripControls,
                    bool removeEmptyMeasures);
    void StripClipControls();
    // Exports the selected clip to the working folder and opens it in the sequencer.
    bool EditClip();
    // Reads the exported clip back when the sequencer saved it; true when it did.
    bool ReadBackEditedClip();
    void SetKeyboardEnabled(bool on);
    // The track properties dialog of the keyboard track ("Keyboard Properties"): its switches
    // take effect on OK; the key map itself is not changed.
    void KeyboardProperties();
    // The track properties dialog of a clip ("&Track Properties"), on its "Real Time" page. OK
    // puts the clip as edited in place of the clip and marks the map changed when anything
    // changed; Cancel leaves the clip untouched. False when nothing changed.
    bool ClipProperties(int clip);
    // "&Properties": the selected clip's on the Tracks page, else the keyboard track's.
    void Properties();
    // The tempo clips play at, in beats per minute (32-240): at once, also while clips sound.
    void SetClipTempo(int bpm);
    void SetClickNotes(bool on);
    // The selected clip row, -1 for none.
    int SelectedClip() const;

    // How releases that end notes are written (the sequencer's note-off settings).
    TReleaseStyle ReleaseStyle;

    // --- what tests answer in place of the user (besides Prompts()) -----------------------------
    std::function<std::optional<int>()> AskSemitones;
    // Starts a program of the suite from the program folder with arguments; false on failure.
    std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
    // Shows the track properties dialog modally and returns how it ended.
    std::function<int(TTrackPropertyDlg& dialog)> RunPropertiesDialog;

protected:
    // A file that cannot be read leaves the map as it was; one read in part is taken, and
    // what was wrong is told.
    void ReadDocument(const QString& path) override;
    void WriteDocument(const QString& path) override;
    void Closing() override;

private:
    struct TExportedClip {
        QString Path;
        qint64 Age = 0;
        int Clip = 0;
    };

    void buildMenus();
    void buildToolBar();
    QWidget* buildMessagePage();
    QWidget* buildTracksPage();
    void updateCommands();
    void showSelection();  // the data editor and Track No follow the first selected key
    void refreshClipList();
    void mapChanged();  // the keyboard, the page and the changed flag after an edit
    void applyDataChange(TEntryField field, int value);
    void keyClicked(int number);
    void importCommand();
    void transposeCommand();
    QString voiceHint() const;
    void applicationStateChanged(Qt::ApplicationState state);
    void refreshOutputStatus();
    QString mapBaseName() const;
    void forgetExportedClip();

    TBrindleContext& context_;
    QString programFolder_;
    QString workingFolder_;
    bool showing_ = false;  // the page is being filled from the map, not edited
    uint8_t shownStatus_ = 0;
    // Click notes: the entries the next clicked key receives, raised by one.
    std::optional<std::pair<uint32_t, uint32_t>> clickNote_;
    int lastClickedKey_ = 0;  // key number
    // The clip out for editing in the sequencer; its index follows the clip when clips before it
    // are deleted or the clips are reordered.
    std::optional<TExportedClip> exported_;

    TKeyboardCtrl* keyboard_;
    TKeyboardSwitchItems* keyboardItems_ = nullptr;
    QRadioButton* downButton_;
    QRadioButton* upButton_;
    QTabWidget* pages_;
    TMidiDataEdit* dataEdit_;
    QComboBox* entryType_;
    TReorderList* clipList_;
    QCheckBox* changeTrack_;
    QSpinBox* trackNumber_;
    QToolButton* deleteButton_ = nullptr;
    QToolButton* propertiesButton_ = nullptr;
    QSpinBox* tempoBox_ = nullptr;
    QToolButton* voiceButton_ = nullptr;
    TOutputStatusPanel* outputStatus_ = nullptr;
    QPointer<QTextBrowser> help_;
    TListenerSubscription keyHeld_;
    TListenerSubscription cannotPlay_;
};

}  // namespace cadenzo
