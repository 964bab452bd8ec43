/*
 * Builds the editor window for the song's QS300 user voices and keeps it in step with the voice
 * store returned by Voices(). A tab bar sits over a two-page stack: tab 0 shows the default page,
 * and tabs 1 to QS300ElementCount all share one element page that follows the store's current
 * element. Bars, envelopes, choice boxes, spin boxes and the grid are bound to voiceSource_. The
 * name field, the element switches and the wave box are handled here: each checks mayEdit(), calls
 * a store setter and then SendPending(). refresh() is the one path that copies the store back into
 * these unbound widgets, and refreshing_ stops their own signals from writing back while it runs.
 */
#include "apps/cadenzo/xg/QS300Form.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <system_error>

#include "apps/cadenzo/xg/ADSRControl.h"
#include "apps/cadenzo/xg/QS300Controls.h"
#include "apps/cadenzo/xg/QS300Dialogs.h"
#include "apps/cadenzo/xg/QS300ValueSource.h"
#include "core/Errors.h"
#include "xg/QS300Edit.h"
#include "xg/QS300Library.h"

namespace cadenzo {
namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Turns a filesystem path into display text through its narrow string form.
QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Stacks the controls top to bottom in a titled box. The closing stretch keeps them at their
// natural height instead of spreading them over the box.
QGroupBox* group(const QString& title, std::initializer_list<QWidget*> controls) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* control : controls)
        layout->addWidget(control);
    layout->addStretch(1);
    return box;
}

}  // namespace

TQS300Form::TQS300Form(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeQS300, environment, parent), library_(environment.QS300Library) {
    // Every Voices() call dereferences this pointer without a check, so the window cannot work
    // without a voice store.
    Q_ASSERT(State().Voices());
    // Must exist before any page is built: bar(), choice(), number(), envelope() and the grid all
    // dereference voiceSource_.
    voiceSource_ =
        std::make_unique<TQS300ValueSource>(State(), *State().Voices(), environment.Display);
    // Must also exist before the pages are built, because bar() and envelope() register their
    // controls with it. Its parent is the form, so Qt deletes it.
    sends_ = new TQS300SendOnRelease(*voiceSource_, this);

    auto* top = new QHBoxLayout;
    voiceBox_ = new QComboBox;
    voiceBox_->setObjectName("VoiceBox");
    voiceBox_->setMaxVisibleItems(32);
    voiceBox_->setMinimumContentsLength(18);
    voiceBox_->setToolTip("The song's user voices (bank 63, program = voice number)");
    auto* voiceLabel = new QLabel("Voice:");
    voiceLabel->setBuddy(voiceBox_);
    top->addWidget(voiceLabel);
    top->addWidget(voiceBox_);
    readOnly_ = new QLabel("Read-only: the voices cannot be changed now.");
    readOnly_->setObjectName("readOnlyNote");
    readOnly_->setStyleSheet("color: #a00000; font-weight: bold");
    readOnly_->hide();
    top->addSpacing(12);
    top->addWidget(readOnly_);
    top->addStretch(1);
    Body()->addLayout(top);
    // activated fires only on a user's choice, never on refreshVoiceBox's programmatic
    // setCurrentIndex. The stale status is cleared, and the keyboard hook hears of the new slot
    // only while the keyboard is redirected to this window.
    connect(voiceBox_, &QComboBox::activated, this, [this](int slot) {
        Voices().SelectVoice(slot);
        setStatus({});
        if (keyboardRedirected_ && KeyboardPlaysVoice) KeyboardPlaysVoice(slot);
    });

    tabs_ = new QTabBar;
    tabs_->setObjectName("ElementTabs");
    tabs_->setExpanding(false);
    // Tab indices map straight to elements: 0 is Default and tab n is element n. tabChosen and
    // refresh depend on this.
    tabs_->addTab("Default");
    for (int element = 1; element <= QS300ElementCount; ++element)
        tabs_->addTab(QString("Element %1").arg(element));
    // Only two pages: index 0 is the default page and index 1 is the single element page reused
    // for every element.
    pages_ = new QStackedWidget;
    pages_->addWidget(makeDefaultPage());
    pages_->addWidget(makeElementPage());
    Body()->addWidget(tabs_);
    Body()->addWidget(pages_, 1);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { tabChosen(tab); });

    status_ = new QLabel;
    status_->setObjectName("status");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Body()->addWidget(status_);

    // The subscription is the last member declared, so it is destroyed first, before voiceSource_
    // and the rest, and no refresh can reach a half-destroyed form.
    voiceChanges_ =
        Voices().Subscribe([this](const TQS300Edit&, const TQS300Change&) { refresh(); });
    // Fills every widget from the store once now, so the window is correct before the first change
    // notification arrives.
    refresh();
    resize(1080, 660);
}

TQS300Form::~TQS300Form() = default;

TQS300Edit& TQS300Form::Voices() const {
    return *State().Voices();
}

// --- the pages ----------------------------------------------------------------------------------

QWidget* TQS300Form::makeDefaultPage() {
    auto* page = new QWidget;
    page->setObjectName("DefaultPage");
    auto* columns = new QHBoxLayout(page);

    auto* voice = new QGroupBox("Voice");
    auto* voiceLayout = new QFormLayout(voice);
    name_ = new QLineEdit;
    name_->setObjectName("NameEdit");
    name_->setMaxLength(QS300NameLength);
    // Accepts only printable ASCII (0x20 to 0x7E), up to 10 characters, in addition to the length
    // limit.
    name_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[\\x20-\\x7E]{0,10}"), name_));
    name_->setToolTip("Up to 10 characters; Enter keeps the name");
    voiceLayout->addRow("Name:", name_);
    // editingFinished fires on Enter and on focus loss. Trailing spaces are stripped from the
    // stored name so that leaving an unchanged field sends nothing: a stored "Piano" plus padding
    // spaces compares equal to a typed "Piano".
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        QString stored = text(Voices().VoiceName());
        while (stored.endsWith(' '))
            stored.chop(1);
        if (refreshing_ || name_->text() == stored) return;
        // On refusal, refresh puts the stored name back into the field.
        if (!mayEdit()) return refresh();
        try {
            Voices().SetVoiceName(name_->text().toStdString());
            Voices().SendPending();
        } catch (const ECadenzoError& error) {
            // A rejected name is reported in the status line, and refresh restores the field to
            // what the store holds.
            setStatus(text(error.what()));
            refresh();
        }
    });
    auto* elements = new QWidget;
    auto* elementsLayout = new QVBoxLayout(elements);
    elementsLayout->setContentsMargins(0, 0, 0, 0);
    for (int element = 1; element <= QS300ElementCount; ++element) {
        auto* box =
            new QCheckBox(element <= 2 ? QString("Element %1").arg(element)
                                       : QString("Element %1 (not implemented)").arg(element));
        box->setObjectName(QString("ElementSwitch%1").arg(element));
        // switches_ has four entries, so this loop relies on QS300ElementCount being at most 4.
        switches_[element - 1] = box;
        elementsLayout->addWidget(box);
        // Each switch captures its own element number. The element page's enable box uses the
        // store's current element instead.
        connect(box, &QCheckBox::toggled, this, [this, element](bool on) {
            if (refreshing_) return;
            if (!mayEdit()) return refresh();
            // The enabled state is always stored, even for elements 3 and 4, which are not sent
            // straight away.
            Voices().SetElementEnabled(element, on);
            // The module plays elements 1 and 2 only: the others go with the next send.
            if (element <= 2) Voices().SendPending();
        });
    }
    voiceLayout->addRow("Elements:", elements);
    auto* level = new TQSTrackBar(*voiceSource_, -1, 0, 127, "Voice Level");
    level->setObjectName("VoiceLevelBar");
    sends_->Watch(level);
    voiceLayout->addRow(level);
    columns->addWidget(voice, 1);

    auto* library = new QGroupBox("Voice Library");
    auto* libraryLayout = new QVBoxLayout(library);
    auto* where =
        new QLabel(QString("Voices are kept as .syx files in\n%1").arg(pathText(library_)));
    where->setObjectName("libraryFolder");
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    libraryLayout->addWidget(where);
    // Adds one library button that calls a no-argument member of the form when clicked. It
    // captures libraryLayout by reference, which is valid because it is only called within this
    // function.
    const auto button = [&](const QString& caption, const char* name, const QString& tip,
                            void (TQS300Form::*command)()) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, command);
        libraryLayout->addWidget(b);
    };
    button("Select", "SelectButton", "Choose a voice of the library for this slot, hearing each",
           &TQS300Form::SelectVoiceFromLibrary);
    button("Load...", "LoadButton", "Load a voice file into this slot", &TQS300Form::LoadVoice);
    button("Save Voices to Library", "SaveButton",
           "Save every voice of the song as a file named after it (existing files are kept)",
           &TQS300Form::SaveVoicesToLibrary);
    button("Explore", "ExploreButton", "Open the library folder in the file manager",
           &TQS300Form::ExploreLibrary);
    libraryLayout->addSpacing(12);
    // In a Qt caption "&&" shows a literal "&" rather than marking a shortcut key.
    button("New Voice with 3 ->1 && 4->2...", "CopyElementsButton",
           "Make a second voice from elements 3 and 4 of this one", &TQS300Form::CopyElements);
    libraryLayout->addStretch(1);
    columns->addWidget(library);
    return page;
}

QWidget* TQS300Form::makeElementPage() {
    auto* page = new QWidget;
    page->setObjectName("ElementPage");
    auto* layout = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    elementTitle_ = new QLabel;
    QFont bold = elementTitle_->font();
    bold.setBold(true);
    elementTitle_->setFont(bold);
    enable_ = new QCheckBox("Element Enable");
    enable_->setObjectName("ElementEnable");
    // One page serves all elements, so the element is read from the store when the box is toggled.
    // Like the switches, only elements 1 and 2 are sent at once.
    connect(enable_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_) return;
        if (!mayEdit()) return refresh();
        const int element = Voices().CurrentElement();
        Voices().SetElementEnabled(element, on);
        if (element <= 2) Voices().SendPending();
    });
    head->addWidget(elementTitle_);
    head->addSpacing(16);
    head->addWidget(enable_);
    head->addStretch(1);
    layout->addLayout(head);
    auto* inner = new QTabWidget;
    inner->setObjectName("ElementSections");
    inner->addTab(makeWavePitchPage(), "Wave && Pitch");
    inner->addTab(makeFilterPage(), "Filter");
    inner->addTab(makeAmplitudePage(), "Amplitude");
    inner->addTab(makeGridPage(), "Element Grid");
    layout->addWidget(inner, 1);
    return page;
}

// Binds a track bar to one parameter of the current element within [min, max]. Unlike choice() and
// number(), bars are registered with sends_.
QWidget* TQS300Form::bar(int param, const char* name, const QString& caption, int min, int max) {
    auto* b = new TQSTrackBar(*voiceSource_, param, min, max, caption);
    b->setObjectName(name);
    sends_->Watch(b);
    return b;
}

QWidget* TQS300Form::envelope(TEnvelopeShape shape, const char* name, const QString& caption) {
    // Envelopes are registered with sends_ the same way bars are.
    auto* control = new TADSRControl(*voiceSource_, std::move(shape), caption);
    control->setObjectName(name);
    sends_->Watch(control);
    return control;
}

// Note parameters get note-name choices and other parameters get their value names. The box is
// returned wrapped in its caption by Labelled, so the caller never sees the combo box itself.
QWidget* TQS300Form::choice(int param, const char* name, const QString& caption, bool notes) {
    auto* box = new TXGChoiceBox(*voiceSource_, QS300Bound(param),
                                 notes ? QS300NoteChoices(voiceSource_->Display())
                                       : QS300ValueChoices(param, voiceSource_->Display()));
    box->setObjectName(name);
    box->setMaxVisibleItems(24);
    return Labelled(caption, box);
}

QWidget* TQS300Form::number(int param, const char* name, const QString& caption) {
    auto* spin = new TXGSpinBox(*voiceSource_, QS300Bound(param), caption);
    spin->setObjectName(name);
    return spin;
}

QWidget* TQS300Form::makeWavePitchPage() {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;

    auto* wave = new QGroupBox("Wave");
    auto* waveLayout = new QVBoxLayout(wave);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(new QLabel("Wave List:"));
    byCategory_ = new QRadioButton("By Category");
    byCategory_->setObjectName("ByCategory");
    wholeList_ = new QRadioButton("Whole List");
    wholeList_->setObjectName("WholeList");
    // The form opens with the per-category list. The button group makes the two buttons exclusive.
    byCategory_->setChecked(true);
    auto* listGroup = new QButtonGroup(wave);
    listGroup->addButton(byCategory_);
    listGroup->addButton(wholeList_);
    listRow->addWidget(byCategory_);
    listRow->addWidget(wholeList_);
    listRow->addStretch(1);
    waveLayout->addLayout(listRow);
    categoryBox_ = new QComboBox;
    categoryBox_->setObjectName("CategoryBox");
    categoryBox_->setMaxVisibleItems(26);
    for (const char* category : QS300WaveCategories())
        categoryBox_->addItem(category);
    waveBox_ = new QComboBox;
    waveBox_->setObjectName("WaveBox");
    waveBox_->setMaxVisibleItems(30);
    waveBox_->setMinimumContentsLength(16);
    auto* waveForm = new QFormLayout;
    waveForm->addRow("Category:", categoryBox_);
    waveForm->addRow("Wave:", waveBox_);
    waveLayout->addLayout(waveForm);
    // buttonToggled fires twice per switch, once for the button turned off and once for the one
    // turned on. Reacting only to "on" rebuilds the list once.
    connect(listGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on) showWave();
    });
    // Choosing a category only refills the list; the element's wave changes only when a wave is
    // picked.
    connect(categoryBox_, &QComboBox::activated, this, [this] { fillWaveBox(); });
    connect(waveBox_, &QComboBox::activated, this, [this](int index) {
        // Item data holds the wave number set by fillWaveBox, not the list position, so this works
        // in both list modes.
        const int number = waveBox_->itemData(index).toInt();
        // On refusal, showWave puts the box back on the stored wave.
        if (!mayEdit()) return showWave();
        Voices().SetWave(Voices().CurrentElement(), number);
        Voices().SendPending();
    });
    left->addWidget(wave);
    left->addWidget(
        group("Key and Velocity Range",
              {choice(qeNoteLimitLow, "NoteLimitLowBox", "Note Limit Low:", true),
               choice(qeNoteLimitHigh, "NoteLimitHighBox", "Note Limit High:", true),
               number(qeVelocityLimitLow, "VelocityLimitLow", "Velocity Limit Low:"),
               number(qeVelocityLimitHigh, "VelocityLimitHigh", "Velocity Limit High:")}));
    columns->addLayout(left, 1);

    auto* middle = new QVBoxLayout;
    middle->addWidget(group(
        "Pitch",
        {bar(qeNoteShift, "NoteShiftCoarseBar", "Note Shift", 32, 96),
         bar(qeDetune, "DetuneFineBar", "Detune", 14, 114),
         choice(qePitchScaling, "PitchScalingBox", "Pitch Scaling:"),
         choice(qePitchScalingCenterNote, "PitchScalingCenterBox", "Scaling Center:", true),
         choice(qePitchEGDepth, "PitchEGDepthBox", "Pitch EG Depth:"),
         bar(qePEGVelocityRateSensitivity, "PRateVelSenseBar", "PEG Rate Vel Sens", 57, 71),
         bar(qePEGVelocityLevelSensitivity, "PLevelSenseBar", "PEG Level Vel Sens", 57, 71)}));
    middle->addWidget(envelope(QS300PitchEnvelope(), "PitchEnvelope", "Pitch Envelope"));
    columns->addLayout(middle, 1);

    columns->addWidget(
        group("LFO", {choice(qeLFOWaveSelect, "LFOWaveBox", "Wave:"),
                      choice(qeLFOPhaseInitialize, "LFOPhaseBox", "Phase Initialize:"),
                      bar(qeLFOSpeed, "LFOSpeedBar", "Speed", 0, 63),
                      bar(qeLFODelay, "LFODelayBar", "Delay", 0, 127),
                      bar(qeLFOFadeTime, "FadeTimeBar", "Fade Time", 0, 127),
                      bar(qeLFOPMDDepth, "LFOPMDBar", "Pitch Mod Depth", 0, 63),
                      // The filter modulation depth is its own byte, with its own range.
                      bar(qeLFOCMDDepth, "LFOFMDBar", "Filter Mod Depth", 0, 15),
                      bar(qeLFOAMDDepth, "LFOAMDBar", "Amp Mod Depth", 0, 31)}),
        1);
    return page;
}

QWidget* TQS300Form::makeFilterPage() {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    columns->addWidget(
        group("Filter",
              {bar(qeFilterCutoffFrequency, "CutoffBar", "Cutoff", 0, 127),
               bar(qeFilterResonance, "ResonanceBar", "Resonance", 0, 63),
               bar(qeResonanceSensitivity, "ResSensBar", "Resonance Vel Sens", 57, 71),
               bar(qeFEGVelocityRateSensitivity, "RateVelSensBar", "FEG Rate Vel Sens", 57, 71),
               bar(qeFEGVelocityLevelSensitivity, "LevelVelSenseBar", "FEG Level Vel Sens", 57, 71),
               choice(qeFEGVelocityCurve, "FEGVelocityCurveBox", "FEG Velocity Curve:")}),
        1);
    auto* right = new QVBoxLayout;
    right->addWidget(envelope(QS300FilterEnvelope(), "FilterEnvelope", "Filter Envelope"));
    right->addStretch(1);
    columns->addLayout(right, 1);
    return page;
}

QWidget* TQS300Form::makeAmplitudePage() {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    columns->addWidget(
        group("Amplitude",
              {bar(qeElementLevel, "LevelBar", "Element Level", 0, 127),
               bar(qePan, "PanBar", "Pan", 0, 15),
               number(qeVelocitySensitivity, "VelocitySensitivity", "Velocity Sensitivity:"),
               choice(qeVelocityCurve, "VelocityCurveBox", "Velocity Curve:"),
               number(qeAddressOffsetHigh, "AddressOffsetHigh", "Address Offset High:"),
               number(qeAddressOffsetLow, "AddressOffsetLow", "Address Offset Low:")}),
        1);
    auto* right = new QVBoxLayout;
    right->addWidget(envelope(QS300AmplitudeEnvelope(), "AmplitudeEnvelope", "Amplitude Envelope"));
    right->addStretch(1);
    columns->addLayout(right, 1);
    return page;
}

QWidget* TQS300Form::makeGridPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    allParams_ = new QCheckBox("All Parameters (with the bytes in hexadecimal)");
    allParams_->setObjectName("AllParameters");
    allParams_->setToolTip(
        "Unticked, the grid lists the parameters that have no control of "
        "their own on the other pages");
    grid_ = new TElementGrid(*voiceSource_);
    grid_->setObjectName("ElementGrid");
    // Switches the grid between every parameter and only those without a control on the other
    // pages.
    connect(allParams_, &QCheckBox::toggled, this, [this](bool all) { grid_->ShowAll(all); });
    layout->addWidget(allParams_);
    layout->addWidget(grid_, 1);
    return page;
}

// --- showing the voice --------------------------------------------------------------------------

void TQS300Form::AdaptToPort() {
    TXGEditorWindow::AdaptToPort();
    // A port change can alter what the store allows, such as its read-only state, so the whole
    // view is read again.
    refresh();
}

void TQS300Form::changeEvent(QEvent* event) {
    TXGEditorWindow::changeEvent(event);
    // Only activation changes matter, and nothing is tracked while no keyboard hook is set.
    if (event->type() != QEvent::ActivationChange || !KeyboardPlaysVoice) return;
    // keyboardRedirected_ makes the hook fire once per transition, so repeated activation events
    // do not call it again with the same answer.
    if (isActiveWindow() && !keyboardRedirected_) {
        keyboardRedirected_ = true;
        KeyboardPlaysVoice(Voices().CurrentSlot());
    } else if (!isActiveWindow() && keyboardRedirected_) {
        keyboardRedirected_ = false;
        KeyboardPlaysVoice(-1);
    }
}

void TQS300Form::tabChosen(int tab) {
    // The Default tab leaves the store's element unchanged. Tab n selects element n, because the
    // tab index equals the element number.
    if (tab >= 1) Voices().SelectElement(tab);
    pages_->setCurrentIndex(tab >= 1 ? 1 : 0);
    refresh();
}

void TQS300Form::refreshVoiceBox() {
    // Signals are blocked so rebuilding and reselecting the box emits nothing.
    const QSignalBlocker quiet(voiceBox_);
    const std::vector<std::string> labels = Voices().SlotLabels();
    // The box is rebuilt only when the slot count changes. Otherwise the labels are rewritten in
    // place, keeping the items and the open popup's position.
    if (voiceBox_->count() != static_cast<int>(labels.size())) {
        voiceBox_->clear();
        for (const std::string& label : labels)
            voiceBox_->addItem(text(label));
    } else {
        for (int slot = 0; slot < voiceBox_->count(); ++slot)
            voiceBox_->setItemText(slot, text(labels[static_cast<size_t>(slot)]));
    }
    voiceBox_->setCurrentIndex(Voices().CurrentSlot());
}

void TQS300Form::refresh() {
    // The guard makes a refresh set off by a store change during refresh a no-op, and the handlers
    // above check the same flag.
    if (refreshing_) return;
    refreshing_ = true;
    TQS300Edit& voices = Voices();
    refreshVoiceBox();
    QString name = text(voices.VoiceName());
    while (name.endsWith(' '))
        name.chop(1);
    // setText is skipped only when the field has focus and already shows the stored name, so the
    // cursor of a user who is editing is not reset for nothing.
    if (!name_->hasFocus() || name_->text() != name) name_->setText(name);
    for (int element = 1; element <= QS300ElementCount; ++element)
        switches_[element - 1]->setChecked(voices.ElementEnabled(element));
    // The tab shown and the store's element agree (the store may have been told another).
    const int element = voices.CurrentElement();
    // Applies only while an element tab is shown, so the Default tab stays put. For example, if
    // the store's element is 3 and tab 1 is showing, the bar moves to tab 3 with its signals
    // blocked, so tabChosen does not run again.
    if (tabs_->currentIndex() >= 1 && element >= 1 && tabs_->currentIndex() != element) {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(element);
    }
    // A current element below 1 is shown as Element 1, matching the wave lookups that clamp the
    // same way.
    elementTitle_->setText(QString("Element %1").arg(std::max(element, 1)));
    enable_->setText(element >= 3 ? QString("Element Enable (not implemented)")
                                  : QString("Element Enable"));
    // The enable box is unchecked when there is no current element.
    enable_->setChecked(element >= 1 && voices.ElementEnabled(element));
    readOnly_->setVisible(voices.ReadOnly());
    // The wave controls are refreshed while refreshing_ is still set.
    showWave();
    refreshing_ = false;
}

// The wave box by category holds the waves of the chosen category; the whole list all 205.
void TQS300Form::fillWaveBox() {
    const QSignalBlocker quiet(waveBox_);
    waveBox_->clear();
    // The category box is active only in per-category mode.
    categoryBox_->setEnabled(byCategory_->isChecked());
    const auto waves = QS300Waves();
    if (byCategory_->isChecked()) {
        for (int index : QS300WavesOfCategory(categoryBox_->currentIndex()))
            waveBox_->addItem(waves[static_cast<size_t>(index)].Name,
                              waves[static_cast<size_t>(index)].Number);
    } else {
        for (const QS300WaveInfo& wave : waves)
            waveBox_->addItem(
                QString("%1  (%2)").arg(wave.Name, categoryBox_->itemText(wave.Category)),
                wave.Number);
    }
    // The wave is found by its number. If the current list does not hold it, findData gives -1, no
    // item is selected, and showWave's placeholder becomes visible.
    waveBox_->setCurrentIndex(
        waveBox_->findData(Voices().ElementWave(std::max(1, Voices().CurrentElement()))));
}

void TQS300Form::showWave() {
    const int number = Voices().ElementWave(std::max(1, Voices().CurrentElement()));
    // A negative index means the wave number is not in QS300Waves.
    const int index = QS300WaveIndex(number);
    if (index >= 0) {
        const QSignalBlocker quiet(categoryBox_);
        // The category box is moved to the wave's own category first, so the per-category list
        // that follows contains the wave. It is moved silently because of the blocker.
        categoryBox_->setCurrentIndex(QS300Waves()[static_cast<size_t>(index)].Category);
    }
    fillWaveBox();
    // A wave the list does not name is shown by its number.
    waveBox_->setPlaceholderText(index < 0 ? QString("Wave %1").arg(number) : QString());
}

// --- edits outside the bound controls
// -------------------------------------------------------------

bool TQS300Form::mayEdit() {
    // The value source decides whether edits are accepted. A refusal is explained in the status
    // line only when the store is read-only; a refusal for any other reason is silent.
    if (voiceSource_->Accepts()) return true;
    if (Voices().ReadOnly()) setStatus("The voices are read-only: nothing was changed.");
    return false;
}

void TQS300Form::setStatus(const QString& message) {
    status_->setText(message);
}

void TQS300Form::tell(const QString& title, const QString& message) {
    // The hook receives only the message. The title is used only by the fallback warning box.
    if (ShowError)
        ShowError(message);
    else
        QMessageBox::warning(this, title, message);
}

// --- the library ---------------------------------------------------------------------------------

void TQS300Form::SaveVoicesToLibrary() {
    try {
        // Counts saved voices by outcome, and collects a reason for each voice that could not be
        // saved.
        int written = 0, kept = 0;
        QStringList problems;
        // The namespace qualification is needed: unqualified, the name would resolve to this
        // member function. Any ECadenzoError thrown from here aborts the whole summary.
        for (const TQS300SavedVoice& saved : cadenzo::SaveVoicesToLibrary(Voices(), library_)) {
            switch (saved.Outcome) {
                case TQS300SavedVoice::Written:
                    ++written;
                    break;
                case TQS300SavedVoice::Kept:
                    ++kept;
                    break;
                case TQS300SavedVoice::Unnamed:
                    // Slots are zero-based and shown one-based, so slot 4 reads as "voice 5".
                    problems << QString("voice %1 has no name").arg(saved.Slot + 1);
                    break;
                case TQS300SavedVoice::Failed:
                    problems << text(saved.Message);
                    break;
            }
        }
        // For example, 3 written, 1 kept and slot 4 unnamed gives "Saved 3 voice(s) to <folder>; 1
        // kept as they were (a file of that name exists); not saved: voice 5 has no name."
        QString message = QString("Saved %1 voice(s) to %2").arg(written).arg(pathText(library_));
        if (kept)
            message += QString("; %1 kept as they were (a file of that name exists)").arg(kept);
        if (!problems.isEmpty()) message += "; not saved: " + problems.join("; ");
        setStatus(message + ".");
    } catch (const ECadenzoError& error) {
        tell("Save Voices to Library", text(error.what()));
    }
}

void TQS300Form::LoadVoice() {
    std::error_code ignored;
    // The error_code overload never throws. If the folder cannot be made, the file dialog still
    // opens and simply starts elsewhere.
    std::filesystem::create_directories(library_, ignored);
    const QString folder = pathText(library_);
    // When AskVoiceFile is set, a test's answer replaces the file dialog.
    const QString file = AskVoiceFile
                             ? AskVoiceFile(folder)
                             : QFileDialog::getOpenFileName(this, "Load QS300 Voice", folder,
                                                            "QS300 Voice Dump (*.syx)");
    // An empty answer means the user cancelled, so nothing is loaded or reported.
    if (file.isEmpty()) return;
    try {
        // The voice is loaded into the slot being edited. A false return is reported as read-only,
        // and a thrown error goes to tell().
        if (!Voices().LoadVoiceFile(file.toStdString(), Voices().CurrentSlot()))
            setStatus("The voices are read-only: nothing was loaded.");
        else
            setStatus(
                QString("Loaded %1 into voice %2.").arg(file).arg(Voices().CurrentSlot() + 1));
    } catch (const ECadenzoError& error) {
        tell("Load QS300 Voice", text(error.what()));
    }
}

void TQS300Form::SelectVoiceFromLibrary() {
    std::error_code ignored;
    std::filesystem::create_directories(library_, ignored);
    // The dialog lives on the stack for exactly one run. RunDialog lets a test drive it instead of
    // the modal exec.
    TQS300SelectDialog dialog(Voices(), library_, this);
    if (RunDialog)
        RunDialog(dialog);
    else
        dialog.exec();
}

void TQS300Form::ExploreLibrary() {
    std::error_code ignored;
    std::filesystem::create_directories(library_, ignored);
    // openUrl returns false when no handler could be started, which is reported in the status line
    // rather than in a box.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pathText(library_))))
        setStatus(QString("No file manager could be started for %1.").arg(pathText(library_)));
}

void TQS300Form::CopyElements() {
    // The refusal comes before the dialog opens, so a read-only store never shows the copy
    // dialogue.
    if (!mayEdit()) return;
    TCopyElementsDialog dialog(Voices(), State(), this);
    if (RunDialog)
        RunDialog(dialog);
    else
        dialog.exec();
}

}  // namespace cadenzo
