#pragma once
// The sequencer's one settings dialog: a tree of pages on the left, the chosen page on the
// right, and above the per-port pages a chooser of the output port they edit. It is filled
// from the objects that own the values each time it opens; Apply and OK write the values back
// into those objects (editors, snap grid, metronome, key map and keyboard track, display,
// output ports and "midioutputs.ini") and then call OnApplied, through which the main window
// saves the user settings and refreshes its views. Cancel writes nothing.

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace cadenzo {

class TCadenzoContext;
class TControlsPage;
class TNotesPage;
class TSnapSyncPage;
struct TCadenzoSettings;

// The pages, in the order of the tree.
enum TOptionsPage : uint8_t {
    opOutputs,
    opPorts,
    opReset,
    opKits,
    opPatches,
    opDelays,
    opDrumChannels,
    opMapper,
    opEditors,
    opMeasures,
    opNotes,
    opNoteSnap,
    opEditorControls,
    opMetronome,
    opKeyboard,
    opDisplay,
    opDisplayControls,
    opBetaTest,
    opPageCount
};

// What the dialog writes into, owned by the main window.
struct TOptionsTargets {
    TCadenzoContext& Context;
    TCadenzoSettings& Settings;
    TNotesPage& Notes;
    TControlsPage& Controls;
};

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(TOptionsTargets targets, QWidget* parent = nullptr);

    // Fills every page from the owners and shows the dialog on the page; port (0-based) chooses
    // the port of the per-port pages, -1 keeps the one chosen last.
    void OpenOn(TOptionsPage page, int port = -1);
    TOptionsPage CurrentPage() const;
    int ChosenPort() const;
    // Writes every page into the owners; false (and nothing written) when a typed value is
    // refused, after telling why.
    bool Apply();

    // Called after each Apply: the main window saves and refreshes.
    std::function<void()> OnApplied;
    // Switches the computer keyboard on or off (the main window opens the ports for it).
    std::function<void(bool)> SetKeyboardEnabled;
    std::function<void(const QString& title, const QString& text)> ShowError;
    // The key map file chosen with "Load Keymap" since the dialog opened; empty when none.
    const QString& ChosenKeyMap() const { return chosenKeyMap_; }
    // The MIDI inputs checked on the Keyboard page as applied last.
    const QStringList& ChosenInputs() const { return chosenInputs_; }

private:
    QWidget* makeOutputsPage();
    QWidget* makePortsPage();
    QWidget* makeResetPage();
    QWidget* makeKitsPage();
    QWidget* makePatchesPage();
    QWidget* makeDelaysPage();
    QGroupBox* makeXGCapacityGroup();
    QWidget* makeDrumChannelsPage();
    QWidget* makeMapperPage();
    QWidget* makeEditorsPage();
    QWidget* makeMeasuresPage();
    QWidget* makeNotesPage();
    QWidget* makeNoteSnapPage();
    QWidget* makeEditorControlsPage();
    QWidget* makeMetronomePage();
    QWidget* makeKeyboardPage();
    QWidget* makeDisplayPage();
    QWidget* makeDisplayControlsPage();
    QWidget* makeBetaTestPage();
    QWidget* fileChooser(QLineEdit*& edit, const QString& filter);

    void showPage(TOptionsPage page);
    void load();
    void loadPort();
    void loadOutputsInfo();
    bool applyPort();
    void testMetronome();
    void chooseKeyMap();

    TOptionsTargets t_;
    QTreeWidget* tree_;
    std::array<QTreeWidgetItem*, opPageCount> nodes_{};
    QStackedWidget* pages_;
    QWidget* portRow_;
    QComboBox* port_;
    int loadedPort_ = -1;

    QLabel* outputsInfo_;
    // Ports
    QButtonGroup* keepPorts_;
    QButtonGroup* writePortNumbers_;
    QListWidget* portOrder_;
    // Reset
    QButtonGroup* resetType_;
    QLineEdit* customReset_;
    // Kits and patches
    std::array<QLineEdit*, 3> kitFiles_{};
    QLineEdit* patchFile_;
    // Delays
    std::array<QSpinBox*, 9> delayValues_{};
    // Parts, A/D parts, drum setups, insertion effects, extension level.
    std::array<QSpinBox*, 5> xgCapacity_{};
    std::array<QComboBox*, 9> delayUnits_{};
    QListWidget* drumChannels_;
    // MIDI Mapper
    QButtonGroup* mapperMode_;
    QComboBox* replacedPort_;
    QCheckBox* streamOut_;
    QLabel* mapperIs_;
    // Editors
    std::array<QSpinBox*, 3> velocities_{};
    QCheckBox* tolerance_;
    QCheckBox* redError_;
    QButtonGroup* measurePaste_;
    QButtonGroup* newNoteOff_;
    QLineEdit* offVelocity_;
    QSpinBox* dutyCycle_;
    QCheckBox* noteSmooth_;
    QCheckBox* noteReverse_;
    QCheckBox* showAllNotes_;
    QButtonGroup* notePaste_;
    QCheckBox* associatePortamento_;
    QCheckBox* associatePitchWheel_;
    QCheckBox* snapEnabled_;
    TSnapSyncPage* snapPage_;
    QCheckBox* maximizeView_;
    QCheckBox* controlSmooth_;
    QCheckBox* controlReverse_;
    QCheckBox* valueSnap_;
    QComboBox* valueSnapInterval_;
    QSpinBox* thinThreshold_;
    // Metronome
    QComboBox* metroPort_;
    QSpinBox* metroNote_;
    QSpinBox* metroChannel_;
    QSpinBox* metroVelocity_;
    QCheckBox* metroEnabled_;
    QCheckBox* metroIntro_;
    // Keyboard
    QCheckBox* keyboardEnabled_;
    QCheckBox* transposeEnabled_;
    QCheckBox* channelOverride_;
    QCheckBox* transposeSync_;
    QCheckBox* recordControls_;
    QLabel* keyMapFile_;
    QListWidget* inputs_;
    QString chosenKeyMap_;
    QStringList chosenInputs_;
    // Display
    QSpinBox* octaveOffset_;
    QButtonGroup* positionFormat_;
    QButtonGroup* countFrom_;
    QComboBox* noteNumbers_;
    QButtonGroup* accidentals_;
    std::array<QComboBox*, 5> valueStyles_{};
    // Beta Test
    QCheckBox* betaDrums_;
    QCheckBox* betaXG_;
};

}  // namespace cadenzo
