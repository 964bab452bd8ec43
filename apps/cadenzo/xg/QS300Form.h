#pragma once
// "QS300 Normal Voice": edits the song's QS300 user voices. The voice box chooses one of the
// 32 slots (an empty slot gets its voice only at the first edit); the "Default" page holds
// the voice's name, element switches and level and the library commands, the four element
// pages the wave, notes, pitch, filter and amplitude of one element with their envelopes and
// the element grid. Every edit goes through the voice store and sends the whole voice.

#include <functional>
#include <memory>

#include "apps/cadenzo/xg/Envelope.h"
#include "apps/cadenzo/xg/XGEditorWindow.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;

namespace cadenzo {

class TElementGrid;
class TQS300Edit;
class TQS300SendOnRelease;
class TQS300ValueSource;

class TQS300Form : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TQS300Form(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
    ~TQS300Form() override;

    TQS300Edit& Voices() const;
    TQS300ValueSource& VoiceSource() const { return *voiceSource_; }
    const std::filesystem::path& LibraryFolder() const { return library_; }
    void SetLibraryFolder(std::filesystem::path folder) { library_ = std::move(folder); }

    QComboBox* VoiceBox() const { return voiceBox_; }
    QTabBar* Tabs() const { return tabs_; }
    QLineEdit* NameEdit() const { return name_; }
    QCheckBox* ElementSwitch(int element) const { return switches_[element - 1]; }
    QCheckBox* ElementEnable() const { return enable_; }
    QComboBox* CategoryBox() const { return categoryBox_; }
    QComboBox* WaveBox() const { return waveBox_; }
    QRadioButton* WholeListButton() const { return wholeList_; }
    TElementGrid* Grid() const { return grid_; }
    QCheckBox* AllParametersBox() const { return allParams_; }
    QLabel* StatusLabel() const { return status_; }

    // The library commands.
    void SaveVoicesToLibrary();
    void LoadVoice();
    void SelectVoiceFromLibrary();
    void ExploreLibrary();
    void CopyElements();

    // Where the window asks for a file to load (a file dialogue unless a test answers), and
    // runs its dialogues (modal unless a test drives them).
    std::function<QString(const QString& folder)> AskVoiceFile;
    std::function<void(QDialog& dialog)> RunDialog;
    // Where a failure is told (a message box unless a test listens).
    std::function<void(const QString& text)> ShowError;
    // While the window is in front the computer keyboard plays the voice being edited: called
    // with its slot as the window comes to the front and another voice is chosen, and with -1
    // as the window goes to the back (the keyboard's own bank and program come back).
    std::function<void(int slot)> KeyboardPlaysVoice;

    void AdaptToPort() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeDefaultPage();
    QWidget* makeElementPage();
    QWidget* makeWavePitchPage();
    QWidget* makeFilterPage();
    QWidget* makeAmplitudePage();
    QWidget* makeGridPage();
    QWidget* bar(int param, const char* name, const QString& caption, int min, int max);
    QWidget* choice(int param, const char* name, const QString& caption, bool notes = false);
    QWidget* number(int param, const char* name, const QString& caption);
    QWidget* envelope(TEnvelopeShape shape, const char* name, const QString& caption);
    // An edit outside the bound controls: false, with the refusal shown, while read-only.
    bool mayEdit();
    void refresh();
    void refreshVoiceBox();
    void fillWaveBox();
    void showWave();
    void tabChosen(int tab);
    void setStatus(const QString& text);
    void tell(const QString& title, const QString& message);

    std::unique_ptr<TQS300ValueSource> voiceSource_;
    std::filesystem::path library_;
    TQS300SendOnRelease* sends_ = nullptr;
    QComboBox* voiceBox_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* switches_[4] = {};
    QCheckBox* enable_ = nullptr;
    QLabel* elementTitle_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QComboBox* waveBox_ = nullptr;
    QRadioButton* byCategory_ = nullptr;
    QRadioButton* wholeList_ = nullptr;
    TElementGrid* grid_ = nullptr;
    QCheckBox* allParams_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* readOnly_ = nullptr;
    bool refreshing_ = false;
    bool keyboardRedirected_ = false;
    TListenerSubscription voiceChanges_;
};

}  // namespace cadenzo
