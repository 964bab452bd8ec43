/*
 * Builds the track properties dialog from one sequence track, holds the user's edits in its
 * controls until it closes, and then writes them back. The constructor picks which pages to build
 * from two tests: whether the track is the keyboard track, and whether it spans several ports or
 * channels. Each build function creates its controls, seeds them from the track, and only then
 * connects their signals, so seeding does not count as an edit. Change flags and the null state of
 * page controls tell apply which parts to write. done sends OK to apply, which wraps every
 * sequence change in one edit, and sends any other result to resendOwnPatch.
 */
#include "apps/seqwidgets/TrackPropertyDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "apps/seqwidgets/MidiTimeEdit.h"
#include "apps/widgets/RPNGrid.h"
#include "apps/widgets/SnapSyncPage.h"
#include "core/FileText.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"

namespace cadenzo {
namespace {

// Controller numbers of the four channel-mode switches; ModeBox finds a switch's slot in
// modeBoxes_ by subtracting kOmniOff, so slots 0 to 3 follow this order.
constexpr int kOmniOff = 124, kOmniOn = 125, kMonoOn = 126, kPolyOn = 127;

// Indexed by semitone offset 0 to 11, which is also the bit index of that interval in IntervalSet
// on the real-time page.
const char* const kIntervalNames[12] = {"Unison",        "Flatted Second",  "Second",
                                        "Minor Third",   "Major Third",     "Fourth",
                                        "Flatted Fifth", "Fifth",           "Augmented Fifth",
                                        "Sixth",         "Flatted Seventh", "Seventh"};

// Parameters the NRPN tabs offer: (MSB, LSB or -1 for the note number, name).
struct TParameter {
    // An Lsb of -1 marks a parameter whose LSB is a note number, so the entry fixes only the MSB.
    int Msb, Lsb;
    const char* Name;
};
const TParameter kRPNParameters[] = {
    {0, 0, "Pitch Bend Sensitivity"}, {0, 1, "Fine Tuning"},
    {0, 2, "Coarse Tuning"},          {0, 3, "Tuning Program Select"},
    {0, 4, "Tuning Bank Select"},     {0, 5, "Modulation Depth Range"},
};
const TParameter kXGParameters[] = {
    {1, 8, "Vibrato Rate"},          {1, 9, "Vibrato Depth"},
    {1, 10, "Vibrato Delay"},        {1, 32, "Filter Cutoff Frequency"},
    {1, 33, "Filter Resonance"},     {1, 99, "EG Attack Time"},
    {1, 100, "EG Decay Time"},       {1, 102, "EG Release Time"},
    {20, -1, "Drum Filter Cutoff"},  {21, -1, "Drum Filter Resonance"},
    {22, -1, "Drum EG Attack Rate"}, {23, -1, "Drum EG Decay Rate"},
    {24, -1, "Drum Pitch Coarse"},   {25, -1, "Drum Pitch Fine"},
    {26, -1, "Drum Level"},          {28, -1, "Drum Pan"},
    {29, -1, "Drum Reverb Send"},    {30, -1, "Drum Chorus Send"},
    {31, -1, "Drum Variation Send"},
};
const TParameter kOtherParameters[] = {
    {1, 8, "Vibrato Rate"},  {1, 9, "Vibrato Depth"},  {1, 10, "Vibrato Delay"},
    {1, 32, "Cutoff"},       {1, 33, "Resonance"},     {1, 99, "Attack Time"},
    {1, 100, "Decay Time"},  {1, 102, "Release Time"}, {24, -1, "Drum Pitch"},
    {26, -1, "Drum Level"},  {28, -1, "Drum Pan"},     {29, -1, "Drum Reverb"},
    {30, -1, "Drum Chorus"},
};

// The array is taken by reference so that N is known and the lambda can keep the reference; the
// lists are namespace-scope constants, so they outlive every box.
template <size_t N>
QComboBox* parameterChooser(const TParameter (&list)[N], TRPNGrid* grid) {
    auto* box = new QComboBox;
    // Row 0 is a heading, so each parameter's row is its list index plus one.
    box->addItem("Parameter");
    for (const TParameter& p : list)
        box->addItem(p.Lsb < 0 ? QString("%1 (NRPN LSB:Note Number)").arg(p.Name)
                               : QString(p.Name));
    QObject::connect(box, &QComboBox::activated, box, [box, grid, &list](int index) {
        if (index <= 0) return;
        const TParameter& p = list[index - 1];
        // The grid gets the combined number Msb*128 + Lsb, with a negative Lsb counted as 0 and
        // the flag set; e.g. {1, 33} gives 161, and {26, -1} gives 3328 with the note flag.
        grid->ChooseParameter(p.Msb * 128 + std::max(0, p.Lsb), p.Lsb < 0);
        // Shows the heading again after each choice, so the box never displays a current
        // parameter.
        box->setCurrentIndex(0);
    });
    return box;
}

}  // namespace

// --- the rules ---------------------------------------------------------------------------------

int TChannelModes::ModeIndex() const {
    // A mode needs exactly its two switches and neither of the others; e.g. Omni On plus Poly On
    // gives 1, but adding Mono On gives -1, which leaves the mode combo with no current entry.
    if (!OmniOff && !OmniOn && !MonoOn && !PolyOn) return 0;
    if (OmniOn && PolyOn && !OmniOff && !MonoOn) return 1;
    if (OmniOn && MonoOn && !OmniOff && !PolyOn) return 2;
    if (OmniOff && PolyOn && !OmniOn && !MonoOn) return 3;
    if (OmniOff && MonoOn && !OmniOn && !PolyOn) return 4;
    return -1;
}

// Any index outside 1 to 4, including 0 and -1, leaves all four switches off; MonoChannels stays
// 0.
TChannelModes TChannelModes::OfMode(int index) {
    TChannelModes m;
    m.OmniOn = index == 1 || index == 2;
    m.OmniOff = index == 3 || index == 4;
    m.PolyOn = index == 1 || index == 3;
    m.MonoOn = index == 2 || index == 4;
    return m;
}

QStringList ChannelModeNames() {
    return {"Default", "Mode 1 - Omni On / Poly", "Mode 2 - Omni On / Mono",
            "Mode 3 - Omni Off / Poly", "Mode 4 - Omni Off / Mono"};
}

// Sorts each event by the high nibble of its status: 0x90 counts as a note-on, 0x80 as a note-off,
// and other channel statuses 0xA0 to 0xEF as controls. Anything else is tested as sysex, then as
// meta; an event that is neither shows only in the total.
QStringList EventSummary(const TTrack& track) {
    int noteOn = 0, noteOnVelocity = 0, noteOnZero = 0, noteOff = 0, controls = 0, sysEx = 0,
        meta = 0;
    for (const TTrackEvent* e : track) {
        const int type = e->Status & 0xF0;
        if (type == 0x90) {
            ++noteOn;
            // Bumps whichever counter the velocity picks, so a note-on with Data2 0 counts both as
            // a note-on and in the velocity-zero line.
            ++(e->Data2 > 0 ? noteOnVelocity : noteOnZero);
        } else if (type == 0x80) {
            ++noteOff;
        } else if (e->Status >= 0xA0 && e->Status <= 0xEF) {
            ++controls;
        } else if (e->IsSysEx()) {
            ++sysEx;
        } else if (e->IsMeta()) {
            ++meta;
        }
    }
    // The total line always appears, even for an empty track; each kind line appears only when its
    // count is nonzero.
    QStringList out{QString("%1 Total Events").arg(track.Count())};
    auto line = [&out](int count, const char* text) {
        if (count > 0) out << QString("    %1%2").arg(count).arg(text);
    };
    line(noteOn, " Note On Messages");
    line(noteOnVelocity, " Note On Velocity>0");
    line(noteOnZero, " Note On Velocity=0 (Off)");
    line(noteOff, " Note Off Messages");
    line(controls, " Control Messages");
    line(sysEx, " System Exclusives");
    line(meta, " MetaEvents");
    return out;
}

// Marks played notes by Data1 masked to 0..127, then makes two passes over 0..127: played notes
// first, then the rest. The result thus holds each of the 128 notes exactly once; e.g. a track
// playing only 64 and 60 gives 60, 64, 0, 1, ... 59, 61, ... 63, 65, ... 127.
std::vector<int> BaseNoteOrder(const TTrack& track) {
    std::array<bool, 128> played{};
    for (const TTrackEvent* e : track)
        if (e->IsNoteOn()) played[e->Data1 & 0x7F] = true;
    std::vector<int> order;
    for (bool first : {true, false})
        for (int note = 0; note < 128; ++note)
            if (played[static_cast<size_t>(note)] == first) order.push_back(note);
    return order;
}

// --- the dialog --------------------------------------------------------------------------------

TTrackPropertyDlg::TTrackPropertyDlg(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                                     int track, const QString& firstPage, QWidget* parent)
    : QDialog(parent),
      seq_(seq),
      outputs_(outputs),
      transport_(transport),
      track_(seq.EditTrack(track)),
      ordinary_(track > 0 ? &seq.Track(track) : nullptr),
      pages_(new QTabWidget) {
    // ordinary_ is null only for track numbers 0 and below, so keyboard and ordinary_ always
    // disagree.
    const bool keyboard = !ordinary_;
    setWindowTitle(keyboard ? "Keyboard Track Properties" : "Track Properties");
    if (ordinary_) seq_.SetViewMode(vmTrackList);
    // The keyboard track counts as single; an ordinary track is single only with one port and one
    // channel, and only a single track gets the port/channel, channel-mode and RPN pages.
    const bool single = !ordinary_ || (!ordinary_->IsMultiPort() && !ordinary_->IsMultiChannel());
    // The keyboard track holds no events and sends only its voice: channel modes and parameter
    // lists would have nowhere to go, so their pages are left out rather than ignored on OK.
    const bool setups = ordinary_ != nullptr;
    // The tab texts are the page-name constants, which Pages() reads back and the firstPage lookup
    // below matches against.
    if (keyboard) pages_->addTab(buildKeyboardPage(), KeyboardPage);
    pages_->addTab(buildDescriptionPage(), DescriptionPage);
    if (single) pages_->addTab(buildPortChannelPage(), PortChannelPage);
    if (single && setups) pages_->addTab(buildChannelModePage(), ChannelModePage);
    pages_->addTab(buildVoicePage(), VoicePage);
    if (single && setups) pages_->addTab(buildRPNPage(false), RPNPage);
    if (setups) pages_->addTab(buildRPNPage(true), NRPNPage);
    // Real Time is built only for tracks with tsKeyMap or tsHasSettings; apply tests
    // transposeType_ to learn whether this page exists.
    if (ordinary_ && (ordinary_->States & (tsKeyMap | tsHasSettings)))
        pages_->addTab(buildRealTimePage(), RealTimePage);
    if (ordinary_) pages_->addTab(buildSummaryPage(), EventSummaryPage);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    resize(780, 460);

    const QString first = keyboard ? QString(KeyboardPage)
                                   : (firstPage.isEmpty() ? QString(DescriptionPage) : firstPage);
    // A firstPage naming a page that was not built, such as RPN for a multi-channel track, gives
    // -1 here and falls back to Description, which is always built.
    const int at = Pages().indexOf(first);
    pages_->setCurrentIndex(at >= 0 ? at : Pages().indexOf(DescriptionPage));
}

TTrackPropertyDlg::~TTrackPropertyDlg() = default;

QStringList TTrackPropertyDlg::Pages() const {
    QStringList out;
    for (int i = 0; i < pages_->count(); ++i)
        out << pages_->tabText(i);
    return out;
}

QCheckBox& TTrackPropertyDlg::ModeBox(int controller) const {
    // Clamps the controller into 124..127, so any number finds a slot: 120 gives the Omni Off box
    // and 200 the Poly On box. The boxes exist only once buildChannelModePage has run.
    return *modeBoxes_[static_cast<size_t>(std::clamp(controller, kOmniOff, kPolyOn) - kOmniOff)];
}

void TTrackPropertyDlg::SetKeyboardSwitches(const TKeyboardSwitches& switches) {
    // switches_ is kept either way, since applyToKeyboardTrack reads it. transposeEnabled_ is
    // created only by the keyboard page, so a null one stops here.
    switches_ = switches;
    if (!transposeEnabled_) return;  // not the keyboard track
    // Each box is enabled only when its switch was supplied, and the keyboard switch also needs a
    // transport; checked states come from the flags the pointers give.
    keyboardEnabled_->setEnabled(transport_ && switches.SetKeyboardEnabled);
    transposeEnabled_->setEnabled(switches.TransposeEnabled != nullptr);
    transposeSync_->setEnabled(switches.TransposeSync != nullptr);
    if (switches.TransposeEnabled) transposeEnabled_->setChecked(*switches.TransposeEnabled);
    if (switches.TransposeSync) transposeSync_->setChecked(*switches.TransposeSync);
}

QWidget* TTrackPropertyDlg::buildKeyboardPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    keyboardEnabled_ = new QCheckBox("Keyboard Enabled");
    transposeEnabled_ = new QCheckBox("Transpose Enabled");
    channelOverride_ = new QCheckBox("Keyboard Channel Override");
    transposeSync_ = new QCheckBox("Transpose Sync Enabled");
    // Without a transport the keyboard shows as off.
    keyboardEnabled_->setChecked(transport_ && transport_->KeyboardEnabled);
    channelOverride_->setChecked(seq_.KeyboardTrack().ChannelOverride);
    // The program's keyboard switch and the key map's transpose switches, once the dialog is
    // given them.
    for (QCheckBox* box : {keyboardEnabled_, transposeEnabled_, transposeSync_})
        box->setEnabled(false);
    for (QCheckBox* box : {keyboardEnabled_, transposeEnabled_, channelOverride_, transposeSync_})
        layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget* TTrackPropertyDlg::buildDescriptionPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // Track strings are held in file text; they are converted for display here, and apply converts
    // them back with Utf8ToFileText, passing the old value too.
    auto text = [](const std::string& bytes) {
        return QString::fromStdString(FileTextToUtf8(bytes));
    };
    name_ = new QLineEdit(text(track_.Name));
    instrument_ = new QLineEdit(text(track_.Instrument));
    // The program name is a text event of its own; the track keeps none of it.
    programName_ = new QLineEdit;
    programName_->setEnabled(false);
    form->addRow("Sequence/Track Name", name_);
    form->addRow("Instrument", instrument_);
    form->addRow("Program Name", programName_);
    return page;
}

QWidget* TTrackPropertyDlg::buildPortChannelPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    port_ = new QComboBox;
    // Each listed port's item data is its position in the list, which chosenPort returns.
    for (const std::string& name : outputs_.PortDisplayNames())
        port_->addItem(QString::fromStdString(name), port_->count());
    // A port the list does not hold (the song was made with more ports) shows as its number.
    const int own = std::max(0, track_.Port);
    // E.g. with three listed ports (data 0 to 2), a Port of 5 is appended with data 5 so findData
    // finds it; a negative Port counts as 0.
    if (own >= port_->count()) port_->addItem(QString::number(own), own);
    port_->setCurrentIndex(port_->findData(own));
    channel_ = new QSpinBox;
    channel_->setRange(1, 16);
    // A track without a channel shows 1, which OK leaves unset unless the user chooses it.
    channel_->setValue(track_.Channel != NoChannel ? track_.Channel + 1 : 1);
    form->addRow("Device/Port", port_);
    form->addRow("Channel", channel_);
    // Connected after the seeding above, so the flags record only the user's changes, and
    // chosenPort and chosenChannel stay empty until then.
    connect(port_, &QComboBox::currentIndexChanged, this, [this] { portChanged_ = true; });
    connect(channel_, &QSpinBox::valueChanged, this, [this] { channelChanged_ = true; });
    return page;
}

QWidget* TTrackPropertyDlg::buildChannelModePage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    mode_ = new QComboBox;
    mode_->addItems(ChannelModeNames());
    form->addRow("Mode Name", mode_);
    const char* names[4] = {"Omni Mode Off", "Omni Mode On", "Mono Mode On", "Poly Mode On"};
    for (int i = 0; i < 4; ++i) {
        modeBoxes_[static_cast<size_t>(i)] = new QCheckBox(names[i]);
        form->addRow(modeBoxes_[static_cast<size_t>(i)]);
    }
    monoChannels_ = new QSpinBox;
    monoChannels_->setRange(0, 16);
    form->addRow("Mono Channels", monoChannels_);
    if (ordinary_) {
        for (int c = kOmniOff; c <= kPolyOn; ++c)
            ModeBox(c).setChecked(seq_.GetSetupValue(*ordinary_, c) >= 0);
        if (const int mono = seq_.GetSetupValue(*ordinary_, kMonoOn); mono >= 0)
            monoChannels_->setValue(std::min(mono, 16));
    }
    // Runs once before the toggled connections exist, so seeding the boxes does not call it four
    // more times.
    showModeOfBoxes();
    for (QCheckBox* box : modeBoxes_)
        connect(box, &QCheckBox::toggled, this, [this] { showModeOfBoxes(); });
    // Each setChecked below emits toggled; fillingModes_ makes showModeOfBoxes skip those four
    // calls, which would read a half-set combination, and the one call after the loop shows the
    // final mode.
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        const TChannelModes m = TChannelModes::OfMode(index);
        fillingModes_ = true;
        ModeBox(kOmniOff).setChecked(m.OmniOff);
        ModeBox(kOmniOn).setChecked(m.OmniOn);
        ModeBox(kMonoOn).setChecked(m.MonoOn);
        ModeBox(kPolyOn).setChecked(m.PolyOn);
        fillingModes_ = false;
        showModeOfBoxes();
    });
    return page;
}

void TTrackPropertyDlg::showModeOfBoxes() {
    if (fillingModes_) return;
    TChannelModes m;
    m.OmniOff = ModeBox(kOmniOff).isChecked();
    m.OmniOn = ModeBox(kOmniOn).isChecked();
    m.MonoOn = ModeBox(kMonoOn).isChecked();
    m.PolyOn = ModeBox(kPolyOn).isChecked();
    mode_->setCurrentIndex(m.ModeIndex());
}

QWidget* TTrackPropertyDlg::buildVoicePage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    patchName_ = new QLabel;
    // The range starts at -1, and the special text makes -1 show as "none", the value for an unset
    // part.
    auto spin = [](int low) {
        auto* box = new QSpinBox;
        box->setRange(low, 127);
        box->setSpecialValueText("none");
        return box;
    };
    bankMsb_ = spin(-1);
    bankLsb_ = spin(-1);
    program_ = spin(-1);
    const TPatchDlg::TPatch own = ownPatch();
    // Values above 127, such as the 255 that chosenPatch writes for an unset part, show as -1,
    // "none".
    auto shown = [](int v) { return v > 127 ? -1 : v; };
    bankMsb_->setValue(shown(own.BankMsb));
    bankLsb_->setValue(shown(own.BankLsb));
    program_->setValue(shown(own.Program));
    auto* change = new QPushButton("&Change");
    form->addRow("Name", patchName_);
    form->addRow("Bank MSB", bankMsb_);
    form->addRow("Bank LSB", bankLsb_);
    form->addRow("Program Change", program_);
    form->addRow(change);
    // Called before the valueChanged connections, so seeding does not set patchChanged_.
    showPatchName();
    for (QSpinBox* box : {bankMsb_, bankLsb_, program_})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            patchChanged_ = true;
            showPatchName();
        });
    connect(change, &QPushButton::clicked, this, [this] { changePatch(); });
    return page;
}

void TTrackPropertyDlg::showPatchName() {
    const int port = std::max(0, track_.Port);
    // When the outputs hold the track's port, that port names the patch from the three fields,
    // with -1 for an unset part. Otherwise the label reads "-" when no program is set and "?" when
    // one is. A negative Port counts as port 0.
    const std::string name = port < outputs_.PortCount() ? outputs_.Port(port).PatchName(
                                                               program_->value(), bankMsb_->value(),
                                                               bankLsb_->value(), track_.Channel)
                                                         : (program_->value() < 0 ? "-" : "?");
    patchName_->setText(QString::fromStdString(FileTextToUtf8(name)));
}

void TTrackPropertyDlg::changePatch() {
    TPatchDlg chooser(outputs_, this);
    // The chooser opens on the track's port, on its channel (0 when it has none), and on the patch
    // the fields show now.
    chooser.ForPort(std::max(0, track_.Port), track_.Channel != NoChannel ? track_.Channel : 0,
                    chosenPatch());
    if (chooser.exec() != QDialog::Accepted || !chooser.Result()) return;
    auto shown = [](int v) { return v > 127 ? -1 : v; };
    bankMsb_->setValue(shown(chooser.Result()->BankMsb));
    bankLsb_->setValue(shown(chooser.Result()->BankLsb));
    program_->setValue(shown(chooser.Result()->Program));
    // Set here as well, because values equal to the fields' current ones emit no valueChanged.
    patchChanged_ = true;
    showPatchName();
}

QWidget* TTrackPropertyDlg::buildRPNPage(bool nrpn) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* grid = new TRPNGrid;
    const TMidiParams& params =
        ordinary_ ? static_cast<TTrack&>(*ordinary_->Reference).Params : track_.Params;
    grid->SetList(nrpn ? params.NRPN : params.RPN);
    auto* hex = new QCheckBox("Hex");
    auto* bar = new QHBoxLayout;
    // The NRPN grid gets two choosers in tabs, the RPN grid one. Storing the grid in nrpn_ or rpn_
    // is how apply finds the list to write.
    if (nrpn) {
        auto* tabs = new QTabWidget;
        tabs->addTab(parameterChooser(kOtherParameters, grid), "Other");
        tabs->addTab(parameterChooser(kXGParameters, grid), "XG");
        bar->addWidget(tabs);
        nrpn_ = grid;
    } else {
        bar->addWidget(parameterChooser(kRPNParameters, grid));
        rpn_ = grid;
    }
    auto* base = new QGroupBox("Display Base");
    auto* baseLayout = new QHBoxLayout(base);
    baseLayout->addWidget(hex);
    bar->addWidget(base);
    layout->addLayout(bar);
    layout->addWidget(grid);
    // Hex changes only the grid's display base, not the stored values.
    connect(hex, &QCheckBox::toggled, grid, &TRPNGrid::SetHexadecimal);
    return page;
}

QWidget* TTrackPropertyDlg::buildRealTimePage() {
    // Built only for an ordinary track, so ordinary_ is set here.
    const TRealTimeSettings& rt = ordinary_->RealTime;
    auto* tabs = new QTabWidget;

    auto* transpose = new QWidget;
    auto* transposeLayout = new QVBoxLayout(transpose);
    auto* typeBox = new QGroupBox("Type");
    auto* typeLayout = new QHBoxLayout(typeBox);
    transposeType_ = new QButtonGroup(this);
    const char* types[3] = {"No Transpose", "Chromatic", "Scale Based"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(types[i]);
        transposeType_->addButton(radio, i);
        typeLayout->addWidget(radio);
    }
    // A TranspositionType above 2 checks Scale Based.
    if (auto* chosen = transposeType_->button(std::min<int>(rt.TranspositionType, 2)))
        chosen->setChecked(true);
    baseNote_ = new QComboBox;
    // Items carry the note as their data, because played notes come first and a row number no
    // longer equals its note.
    for (int note : BaseNoteOrder(*ordinary_)) {
        baseNote_->addItem(QString("%1-%2").arg(note).arg(
                               QString::fromStdString(seq_.Environment().Display.NoteName(note))),
                           note);
        if (note == rt.BaseNote) baseNote_->setCurrentIndex(baseNote_->count() - 1);
    }
    hold_ = new QCheckBox("Hold");
    hold_->setChecked(rt.Hold);
    intervals_ = new QListWidget;
    for (int i = 0; i < 12; ++i) {
        auto* item = new QListWidgetItem(QString("%1\t%2").arg(i).arg(kIntervalNames[i]));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Bit i of IntervalSet is offset i, and apply rebuilds the mask from these check states;
        // e.g. 0x91 checks offsets 0, 4 and 7.
        item->setCheckState(rt.IntervalSet & (1u << i) ? Qt::Checked : Qt::Unchecked);
        intervals_->addItem(item);
    }
    auto* baseRow = new QFormLayout;
    baseRow->addRow("Base Note", baseNote_);
    transposeLayout->addWidget(typeBox);
    transposeLayout->addLayout(baseRow);
    transposeLayout->addWidget(hold_);
    transposeLayout->addWidget(new QLabel("Offset\tInterval Names"));
    transposeLayout->addWidget(intervals_);
    tabs->addTab(transpose, "Transpose");

    auto* sync = new QWidget;
    auto* syncLayout = new QVBoxLayout(sync);
    snapPage_ = new TSnapSyncPage;
    // A track without Snap loads a default TSnap, and the sync box is checked only when a Snap
    // exists and is enabled.
    snapPage_->Load(ordinary_->Snap ? *ordinary_->Snap : TSnap());
    syncEnabled_ = new QCheckBox("Syncronization Enabled");
    syncEnabled_->setChecked(ordinary_->Snap && ordinary_->Snap->Enabled);
    syncLayout->addWidget(snapPage_);
    syncLayout->addWidget(syncEnabled_);
    tabs->addTab(sync, "Syncronization");

    auto* looping = new QWidget;
    auto* loopForm = new QFormLayout(looping);
    loopEnabled_ = new QCheckBox("Looping Enabled");
    loopEnabled_->setChecked(rt.LoopingEnabled);
    loopStart_ = new TMidiTimeEdit;
    loopEnd_ = new TMidiTimeEdit;
    for (TMidiTimeEdit* edit : {loopStart_, loopEnd_})
        edit->SetSequence(&seq_);
    // The edits show song ticks converted from the stored grid ticks at the song's Division;
    // loopTime converts back only a time that was edited.
    loopStart_->SetTime(TRealTimeSettings::SongTicks(rt.LoopStart, seq_.Division));
    loopEnd_->SetTime(TRealTimeSettings::SongTicks(rt.LoopEnd, seq_.Division));
    loopForm->addRow(loopEnabled_);
    loopForm->addRow("Start Time", loopStart_);
    loopForm->addRow("EndTime", loopEnd_);
    tabs->addTab(looping, "Looping");
    return tabs;
}

QWidget* TTrackPropertyDlg::buildSummaryPage() {
    summary_ = new QListWidget;
    summary_->addItems(EventSummary(*ordinary_));
    return summary_;
}

void TTrackPropertyDlg::done(int result) {
    // Every close path ends in done, so Escape and the window's close button, both of which
    // reject, also reach resendOwnPatch.
    if (result == QDialog::Accepted)
        apply();
    else
        resendOwnPatch();
    QDialog::done(result);
}

TPatchDlg::TPatch TTrackPropertyDlg::chosenPatch() const {
    // The order is program, bank MSB, bank LSB, the same order ownPatch uses for the keyboard
    // track.
    auto byte = [](int v) { return v < 0 ? 255 : v; };
    return {byte(program_->value()), byte(bankMsb_->value()), byte(bankLsb_->value())};
}

TPatchDlg::TPatch TTrackPropertyDlg::ownPatch() const {
    // An ordinary track's voice is read packed from the sequence; the keyboard track's voice comes
    // from its own fields.
    if (ordinary_) return TPatchDlg::TPatch::FromPacked(seq_.GetPatch(*ordinary_));
    const TKeyboardTrack& k = seq_.KeyboardTrack();
    return {k.Program, k.BankMsb, k.BankLsb};
}

std::optional<int> TTrackPropertyDlg::chosenPort() const {
    if (!portChanged_) return std::nullopt;
    return port_->currentData().toInt();
}

std::optional<int> TTrackPropertyDlg::chosenChannel() const {
    if (!channelChanged_) return std::nullopt;
    // The box shows 1 to 16, and the result is 0 to 15.
    return channel_->value() - 1;
}

// At another division than the grid's, the song ticks the control shows fall between the
// grid's times: converting an untouched time back would move it.
int32_t TTrackPropertyDlg::loopTime(const TMidiTimeEdit& edit, int32_t own) const {
    if (edit.Time() == TRealTimeSettings::SongTicks(own, seq_.Division)) return own;
    return TRealTimeSettings::GridTicks(edit.Time(), seq_.Division);
}

void TTrackPropertyDlg::sendVoice(const TPatchDlg::TPatch& patch) const {
    if (track_.Channel == NoChannel) return;
    TPatchDlg::SendPatch(outputs_, std::max(0, track_.Port), track_.Channel, patch);
}

void TTrackPropertyDlg::resendOwnPatch() {
    // Runs on each close other than OK, whether or not Change auditioned anything, and sends only
    // when the track has a channel.
    if (track_.Channel == NoChannel) return;
    TPatchDlg::SendSetParts(outputs_, std::max(0, track_.Port), track_.Channel, ownPatch());
}

// The keyboard track is not part of the song: its settings change at once, unrecorded.
void TTrackPropertyDlg::applyToKeyboardTrack() {
    // Switched first: switching off lets go of the keys on the port and channel they sound on,
    // switching on takes the ports the voice below is sent to.
    const bool enabled = keyboardEnabled_->isChecked();
    // The callback runs only for a real change, and only when both the callback and a transport
    // exist.
    if (switches_.SetKeyboardEnabled && transport_ && enabled != transport_->KeyboardEnabled)
        switches_.SetKeyboardEnabled(enabled);
    TKeyboardTrack& keyboard = seq_.KeyboardTrack();
    keyboard.ChannelOverride = channelOverride_->isChecked();
    if (switches_.TransposeEnabled) *switches_.TransposeEnabled = transposeEnabled_->isChecked();
    if (switches_.TransposeSync) *switches_.TransposeSync = transposeSync_->isChecked();
    keyboard.Name = Utf8ToFileText(name_->text().toStdString(), keyboard.Name);
    keyboard.Instrument = Utf8ToFileText(instrument_->text().toStdString(), keyboard.Instrument);
    const std::optional<int> port = chosenPort(), channel = chosenChannel();
    // Port and channel change only when the user touched them; the channel, already 0..15, fits in
    // a byte.
    if (port) keyboard.Port = *port;
    if (channel) keyboard.Channel = static_cast<uint8_t>(*channel);
    if (patchChanged_) {
        // A part shown as "none" (-1) is stored as 0.
        keyboard.Program = std::max(0, program_->value());
        keyboard.BankMsb = std::max(0, bankMsb_->value());
        keyboard.BankLsb = std::max(0, bankLsb_->value());
    }
    // The keys play with the keyboard's voice wherever they now sound.
    if (patchChanged_ || port || channel) sendVoice(ownPatch());
}

void TTrackPropertyDlg::apply() {
    if (!ordinary_) {
        applyToKeyboardTrack();
        return;
    }
    TTrack& track = *ordinary_;
    // The track list view is in force while the edit runs; UserViewMode is restored after the edit
    // ends.
    seq_.SetViewMode(vmTrackList);
    // Every change below is one command.
    std::optional<TSongEdit> edit(seq_.Edit(ukSetTrackProperties));
    // mode_ exists only when the Channel Mode page was built.
    if (mode_) {
        for (int c = kOmniOff; c <= kPolyOn; ++c) {
            // Only a switch whose state changed is written: 0 adds a setup value and -1 removes
            // it. Mono On is then written with the channel count whenever it is checked, even if
            // nothing changed.
            const bool held = seq_.GetSetupValue(track, c) >= 0;
            if (ModeBox(c).isChecked() && !held)
                seq_.SetSetupValue(track, c, 0);
            else if (!ModeBox(c).isChecked() && held)
                seq_.SetSetupValue(track, c, -1);
        }
        if (ModeBox(kMonoOn).isChecked())
            seq_.SetSetupValue(track, kMonoOn, monoChannels_->value());
    }
    if (const std::optional<int> port = chosenPort()) seq_.SetTrackPort(track, *port);
    if (const std::optional<int> channel = chosenChannel()) seq_.SetTrackChannel(track, *channel);
    // A changed voice is stored packed and played at once on the track's port and channel.
    if (patchChanged_) {
        seq_.SetPatch(track, chosenPatch().Packed());
        sendVoice(chosenPatch());
    }
    seq_.SetTrackString(track, tsTrackName,
                        Utf8ToFileText(name_->text().toStdString(), track.Name));
    seq_.SetTrackString(track, tsInstrument,
                        Utf8ToFileText(instrument_->text().toStdString(), track.Instrument));
    if (track.CanHoldSetup()) {
        // The lists are not events: a track summarised anew reads its lists from its events.
        // What the edits above left to summarise is done first, so the lists set here stay.
        seq_.Refresh(AllKinds);
        const TTrack& primary = static_cast<TTrack&>(*track.Reference);
        // Without an RPN page (a multi-port or multi-channel track), the RPN list of the Reference
        // track is written back as it was; nrpn_ always exists for an ordinary track.
        seq_.SetParameterLists(track, rpn_ ? rpn_->List() : primary.Params.RPN, nrpn_->List());
    }
    // transposeType_ exists only when the Real Time page was built.
    if (transposeType_) {
        // Custom grid positions the page does not hold stay the track's.
        TSnap snap = track.Snap ? *track.Snap : TSnap();
        snap.Assign(snapPage_->Snap());
        snap.Enabled = syncEnabled_->isChecked();
        TRealTimeSettings rt = track.RealTime;
        if (baseNote_->currentIndex() >= 0) rt.BaseNote = baseNote_->currentData().toInt();
        rt.Hold = hold_->isChecked();
        rt.LoopStart = loopTime(*loopStart_, rt.LoopStart);
        rt.LoopEnd = loopTime(*loopEnd_, rt.LoopEnd);
        rt.LoopingEnabled = loopEnabled_->isChecked();
        uint16_t set = 0;
        for (int i = 0; i < 12; ++i)
            if (intervals_->item(i)->checkState() == Qt::Checked)
                set |= static_cast<uint16_t>(1u << i);
        rt.IntervalSet = set;
        // With no radio checked, checkedId is -1, which is stored as 0.
        rt.TranspositionType = static_cast<uint8_t>(std::max(0, transposeType_->checkedId()));
        seq_.SetTrackSettings(track, rt, snap);
    }
    // Ends the one command before the view mode changes back.
    edit.reset();
    seq_.SetViewMode(seq_.UserViewMode);
}

}  // namespace cadenzo
