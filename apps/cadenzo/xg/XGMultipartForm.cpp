/*
 * Builds the multipart window as a tab widget of nine pages, each made by a page function that
 * mostly creates controls by name through MakeControl. The Controllers page shares one set of
 * depth bars among every controller source: SetControllerSource rebinds them to the chosen
 * source's addresses and shows only the fields that source uses. AdaptToPort hides the VL, High
 * Pass and EQ pages and the two middle EQ bands by the memory's extension level, then reapplies
 * the controller source. Pages are found by title through PageIndex, so the titles it is given
 * must match those passed to addTab.
 */
#include "apps/cadenzo/xg/XGMultipartForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include "apps/cadenzo/xg/ADSRControl.h"
#include "apps/cadenzo/xg/XGControls.h"
#include "apps/cadenzo/xg/XGTrackBar.h"

namespace cadenzo {
namespace {

// A control in a holder of its own: the page shows and hides the holder, the control hides
// itself where the module lacks it.
QWidget* held(QWidget* control) {
    // Visibility is set on the holder by SetControllerSource, separately from any visibility the
    // control sets on itself.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    return holder;
}

QWidget* page(QLayout* layout) {
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

}  // namespace

TXGMultipartForm::TXGMultipartForm(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeMultipart, environment, parent), pages_(new QTabWidget) {
    pages_->setObjectName("pages");
    // Tab order fixes the indices, but the code finds pages by title, so reordering here does not
    // break AdaptToPort.
    pages_->addTab(setupPage(), "Setup");
    pages_->addTab(mixPage(), "Mix");
    pages_->addTab(soundPage(), "Sound");
    pages_->addTab(controllersPage(), "Controllers");
    pages_->addTab(tuningPage(), "Tuning");
    pages_->addTab(receivePage(), "Receive");
    pages_->addTab(vlPage(), "VL");
    pages_->addTab(highPassPage(), "High Pass");
    pages_->addTab(eqPage(), "EQ");
    Body()->addWidget(pages_, 1);
    resize(900, 640);
}

// Linear search over tab texts; the first match is returned, and -1 when no tab has the title.
int TXGMultipartForm::PageIndex(const QString& title) const {
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == title) return i;
    return -1;
}

QWidget* TXGMultipartForm::setupPage() {
    auto* layout = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* voice = new QGroupBox("Voice");
    auto* voiceLayout = new QVBoxLayout(voice);
    voiceLayout->addWidget(MakeControl("BankMSBEdit"));
    voiceLayout->addWidget(MakeControl("BankLSBEdit"));
    voiceLayout->addWidget(MakeControl("ProgramEdit"));
    voiceLayout->addWidget(MakeControl("VolumeBar"));
    left->addWidget(voice);
    auto* receive = new QGroupBox("Playing");
    auto* receiveLayout = new QVBoxLayout(receive);
    // Made directly rather than through MakeControl, bound to the window's source and state.
    receiveLayout->addWidget(new TXGReceiveChannelBox(Source(), State()));
    receiveLayout->addWidget(Labelled("Mono/Poly", MakeControl("MonoPolyBox")));
    receiveLayout->addWidget(Labelled("Same Note Key On Assign", MakeControl("SameNoteBox")));
    receiveLayout->addWidget(MakeControl("ElementReserveEdit"));
    receiveLayout->addWidget(MakeControl("PortamentoBox"));
    receiveLayout->addWidget(MakeControl("PortamentoTimeBar"));
    receiveLayout->addWidget(Labelled("Output Select", MakeControl("OutputSelectBox")));
    left->addWidget(receive);
    left->addStretch(1);
    layout->addLayout(left, 1);
    auto* mode = new QVBoxLayout;
    // The part mode group stands alone in a right-hand column, stacked vertically, with stretch
    // below it.
    mode->addWidget(MakeControl("PartModeGroup", Qt::Vertical));
    mode->addStretch(1);
    layout->addLayout(mode);
    return page(layout);
}

QWidget* TXGMultipartForm::mixPage() {
    auto* layout = new QVBoxLayout;
    auto* levels =
        MakeGroup("Levels", {"VolumeBar2", "DryBar", "ChorusBar", "ReverbBar", "VariationBar"});
    layout->addWidget(levels);
    auto* pan = new QGroupBox("Pan");
    auto* panLayout = new QVBoxLayout(pan);
    // The pan control is built from the "PanBar" row, which FindXGControl must find; the result is
    // dereferenced unchecked.
    panLayout->addWidget(new TXGPanControl(Source(), *FindXGControl(xeMultipart, "PanBar")));
    layout->addWidget(pan);
    layout->addWidget(MakeGroup("Velocity", {"VSDBar", "VSOBar"}));
    layout->addStretch(1);
    return page(layout);
}

QWidget* TXGMultipartForm::soundPage() {
    auto* layout = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(MakeGroup("Vibrato", {"VibratoRateBar", "VibratoDepthBar", "VibratoDelayBar"}));
    top->addWidget(MakeGroup("Filter", {"CutoffBar", "ResonanceBar", "FEGDBar"}));
    layout->addLayout(top);
    auto* envelopes = new QHBoxLayout;
    // The envelope controls get object names so they can be found from outside the page.
    auto* amplitude = new TADSRControl(Source(), PartAmplitudeEnvelope(), "Amplitude Envelope");
    amplitude->setObjectName("AmplitudeEnvelope");
    auto* pitch = new TADSRControl(Source(), PartPitchEnvelope(), "Pitch Envelope");
    pitch->setObjectName("PitchEnvelope");
    envelopes->addWidget(amplitude);
    envelopes->addWidget(pitch);
    layout->addLayout(envelopes);
    layout->addStretch(1);
    return page(layout);
}

QWidget* TXGMultipartForm::controllersPage() {
    auto* layout = new QVBoxLayout;
    auto* sourceBox = new QGroupBox("Controller");
    auto* sourceLayout = new QHBoxLayout(sourceBox);
    // Parented to the window. Button ids equal the source enum values, so idClicked maps straight
    // to a source.
    sources_ = new QButtonGroup(this);
    // Captions are indexed by source value; the array holds exactly XGControllerSourceCount
    // entries.
    static const char* const captions[XGControllerSourceCount] = {
        "Modulation Wheel", "Pitch Bend", "Channel Aftertouch", "Poly Aftertouch", "AC1", "AC2"};
    for (int s = 0; s < XGControllerSourceCount; ++s) {
        auto* button = new QRadioButton(captions[s]);
        // The object name joins "Source" with XGControllerSourceName of that source.
        button->setObjectName(
            QString("Source%1").arg(XGControllerSourceName(static_cast<TXGControllerSource>(s))));
        sources_->addButton(button, s);
        sourceLayout->addWidget(button);
    }
    sourceLayout->addStretch(1);
    sources_->button(0)->setChecked(true);
    connect(sources_, &QButtonGroup::idClicked, this,
            [this](int s) { SetControllerSource(static_cast<TXGControllerSource>(s)); });
    layout->addWidget(sourceBox);
    // The AC number fields are wrapped in holders so that SetControllerSource can hide them for
    // the other sources.
    ac1Number_ = held(MakeControl("AC1NumberEdit"));
    ac2Number_ = held(MakeControl("AC2NumberEdit"));
    layout->addWidget(ac1Number_);
    layout->addWidget(ac2Number_);
    auto* depths = new QGroupBox("Depths");
    auto* depthLayout = new QVBoxLayout(depths);
    for (int d = 0; d < XGControllerDepthCount; ++d) {
        // Kept so they can be rebound; the cast assumes MakeControl returns a track bar for these
        // names.
        depthBars_[d] = static_cast<TXGTrackBar*>(MakeControl(XGControllerDepthBars[d]));
        depthLayout->addWidget(depthBars_[d]);
    }
    hpfDepthBar_ = static_cast<TXGTrackBar*>(MakeControl(XGControllerHPFBar));
    depthLayout->addWidget(hpfDepthBar_);
    bendLow_ = held(MakeControl("BendLowBar"));
    depthLayout->addWidget(bendLow_);
    layout->addWidget(depths);
    layout->addStretch(1);
    // Binding to the modulation wheel must come after every depth bar and holder exists, since
    // SetControllerSource dereferences them all.
    SetControllerSource(xcsMW);
    return page(layout);
}

// Requires controllersPage to have run, because it uses depthBars_, hpfDepthBar_ and the holders
// without checks; the constructor ensures this. The button is checked only when the group exists
// and has that id.
void TXGMultipartForm::SetControllerSource(TXGControllerSource source) {
    source_ = source;
    if (sources_ && sources_->button(source)) sources_->button(source)->setChecked(true);
    for (int d = 0; d < XGControllerDepthCount; ++d)
        depthBars_[d]->Rebind({xtmultipart, XGControllerDepthPosition(source, d), 1});
    // The high pass depth lives in the extra multipart table, at the source's own position.
    hpfDepthBar_->Rebind({xtmultipartadd, XGControllerHPFPosition(source), 1});
    // The controller number belongs to the assignable controllers, the low bend range to the
    // bend; the others' fields are hidden.
    ac1Number_->setVisible(source == xcsAC1);
    ac2Number_->setVisible(source == xcsAC2);
    bendLow_->setVisible(source == xcsBend);
}

QWidget* TXGMultipartForm::tuningPage() {
    auto* layout = new QVBoxLayout;
    // Scale Tuning has twelve bars, C through B, laid out vertically.
    layout->addWidget(MakeGroup("Pitch", {"NoteShiftBar", "DetuneBar"}));
    layout->addWidget(
        MakeGroup("Limits", {"NoteLowBar", "NoteHighBar", "VelocityLowBar", "VelocityHighBar"}));
    layout->addWidget(
        MakeGroup("Scale Tuning",
                  {"ScaleCBar", "ScaleCSBar", "ScaleDBar", "ScaleDSBar", "ScaleEBar", "ScaleFBar",
                   "ScaleFSBar", "ScaleGBar", "ScaleGSBar", "ScaleABar", "ScaleASBar", "ScaleBBar"},
                  Qt::Vertical));
    layout->addStretch(1);
    return page(layout);
}

QWidget* TXGMultipartForm::receivePage() {
    auto* grid = new QGridLayout;
    static const char* const switches[] = {
        "RcvNoteMessageBox",  "RcvProgramChangeBox",  "RcvControlChangeBox", "RcvPitchBendBox",
        "RcvChAftertouchBox", "RcvPolyAftertouchBox", "RcvRPNBox",           "RcvNRPNBox",
        "RcvBankSelectBox",   "RcvModulationBox",     "RcvVolumeBox",        "RcvPanBox",
        "RcvExpressionBox",   "RcvHold1Box",          "RcvPortamentoBox",    "RcvSostenutoBox",
        "RcvSoftPedalBox"};
    int i = 0;
    for (const char* name : switches) {
        // Six switches per column: switch i goes to row i % 6 and column i / 6. Switch 7 lands at
        // row 1, column 1, and the 17 switches fill three columns, the last holding five.
        grid->addWidget(MakeControl(name), i % 6, i / 6);
        ++i;
    }
    auto* group = new QGroupBox("Receive");
    group->setLayout(grid);
    auto* layout = new QVBoxLayout;
    layout->addWidget(group);
    layout->addStretch(1);
    return page(layout);
}

QWidget* TXGMultipartForm::vlPage() {
    auto* layout = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(MakeControl("NoteAssignBox"));
    top->addWidget(Labelled("Note Filter", MakeControl("NoteFilterBox")));
    top->addStretch(1);
    layout->addLayout(top);
    auto* grid = new QGridLayout;
    // Row 0 holds the column headers; the control rows start at row 1, with their captions in
    // column 0.
    grid->addWidget(new QLabel("Controller"), 0, 1);
    grid->addWidget(new QLabel("Depth"), 0, 2);
    static const char* const rows[][3] = {{"Pressure", "XGPressureNoBar", "XGPressureDepthBar"},
                                          {"Embouchure", "EmbCNBar", "EmbDBar"},
                                          {"Tonguing", "TongCNBar", "TongDBar"},
                                          {"Scream", "ScreamCNBar", "ScreamDBar"},
                                          {"Breath", "BreathCNBar", "BreathDBar"},
                                          {"Growl", "GrowlCNBar", "GrowlDBar"},
                                          {"Throat Formant", "ThroatCNBar", "ThroatDBar"},
                                          {"Harmonic Enhancer", "HarCNBar", "HarDBar"},
                                          {"Damping", "DampCNBar", "DampDBar"},
                                          {"Absorption", "ABCNBar", "ABDBar"}};
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(r[0]), row, 0);
        // The caption is on the left of the row; the bars show only their values.
        const TXGControlRow& number = *FindXGControl(xeMultipart, r[1]);
        // Both rows must exist, as FindXGControl's result is dereferenced unchecked.
        const TXGControlRow& depth = *FindXGControl(xeMultipart, r[2]);
        // An empty caption, because the row label in column 0 names the pair.
        auto* numberBar = new TXGTrackBar(Source(), number.Binding(), {});
        numberBar->setObjectName(r[1]);
        auto* depthBar = new TXGTrackBar(Source(), depth.Binding(), {});
        depthBar->setObjectName(r[2]);
        grid->addWidget(numberBar, row, 1);
        grid->addWidget(depthBar, row, 2);
        ++row;
    }
    auto* group = new QGroupBox("Controls");
    group->setLayout(grid);
    layout->addWidget(group);
    layout->addStretch(1);
    return page(layout);
}

QWidget* TXGMultipartForm::highPassPage() {
    auto* layout = new QVBoxLayout;
    layout->addWidget(MakeGroup("High Pass Filter", {"HPFCutoffBar", "HPFResBar"}));
    layout->addStretch(1);
    return page(layout);
}

QWidget* TXGMultipartForm::eqPage() {
    auto* layout = new QHBoxLayout;
    struct TBand {
        const char* title;
        const char* gain;
        const char* frequency;
        const char* q;
        const char* shape;
    };
    // The middle bands have no shape control; a null shape skips it in the loop below.
    static const TBand bands[] = {
        {"EQ Bass", "Gain1Bar", "BassFreqEdit", "BassQEdit", "BassShapeBox"},
        {"EQ Mid Bass", "Gain2Bar", "MidBassFreqEdit", "MidBassQEdit", nullptr},
        {"EQ Mid Treble", "Gain4Bar", "MidTrebleFreqEdit", "MidTrebleQEdit", nullptr},
        {"EQ Treble", "Gain5Bar", "TrebleFreqEdit", "TrebleQEdit", "TrebleShapeBox"}};
    for (const TBand& band : bands) {
        auto* group = new QGroupBox(band.title);
        // The object name is the title without spaces, so "EQ Mid Bass" becomes "EQMidBass".
        group->setObjectName(QString(band.title).remove(' '));
        auto* column = new QVBoxLayout(group);
        column->addWidget(MakeControl(band.gain, Qt::Vertical), 1);
        column->addWidget(MakeControl(band.frequency));
        column->addWidget(MakeControl(band.q));
        if (band.shape) column->addWidget(Labelled("Shape", MakeControl(band.shape)));
        layout->addWidget(group);
        // Compares pointers, which holds because band refers to an element of the same static
        // array. The two middle groups are kept so AdaptToPort can hide them.
        if (band.title == bands[1].title) midBass_ = group;
        if (band.title == bands[2].title) midTreble_ = group;
    }
    return page(layout);
}

void TXGMultipartForm::AdaptToPort() {
    TXGEditorWindow::AdaptToPort();
    // The level thresholds are: VL at 1 or above, High Pass and EQ above 1, the middle EQ bands at
    // 3 or above. At level 2, all three pages show but the middle bands are hidden; at level 0,
    // none of the three pages shows.
    const int level = State().Memory().ExtensionLevel();
    // A page the module lacks is hidden; when it was in front, "Setup" takes its place.
    const int vl = PageIndex("VL"), highPass = PageIndex("High Pass"), eq = PageIndex("EQ");
    const int current = pages_->currentIndex();
    const bool hideCurrent = (current == vl && level < 1) || (current == highPass && level <= 1) ||
                             (current == eq && level <= 1);
    // Decided before the tabs are hidden, while the current index still names the page being
    // removed.
    if (hideCurrent) pages_->setCurrentIndex(PageIndex("Setup"));
    pages_->setTabVisible(vl, level >= 1);
    pages_->setTabVisible(highPass, level > 1);
    pages_->setTabVisible(eq, level > 1);
    midBass_->setVisible(level >= 3);
    midTreble_->setVisible(level >= 3);
    // Reapplied so the depth bars and holders refresh against the new port's memory.
    SetControllerSource(source_);
}

}  // namespace cadenzo
