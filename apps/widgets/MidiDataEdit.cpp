/*
 * Edits one short MIDI message kept as three bytes (status_, data1_, data2_) and shows it through
 * a function box, status and channel fields, and two data groups. Every user action (a function
 * chosen, a step, typed text, a name picked, the "On" box clicked) ends in change(), which stores
 * the new bytes, calls refresh() and then emits one signal for each part that differs. refresh()
 * rebuilds every part from the three bytes alone: layoutOf() decides which groups show and their
 * captions, and fillNameList() rebuilds the name list only when its kind changes. The fields show
 * refresh()'s text except while the user types; their typingFinished signal calls refresh() again
 * so the typed text is replaced by the value as it was taken.
 */
#include "apps/widgets/MidiDataEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "apps/widgets/GMProgramNames.h"
#include "apps/widgets/NumberSpin.h"
#include "core/ControlKinds.h"
#include "core/TrackEvent.h"
#include "core/ValueDisplay.h"

namespace cadenzo {

namespace {

// The function box: the seven channel message types, then the statuses F0 to FF.
constexpr int channelFunctions = 7;
// 23 entries: index 0..6 stand for 0x80, 0x90, ... 0xE0, and index 7..22 for 0xF0..0xFF.
constexpr int functionCount = channelFunctions + 16;

const char* functionName(int index) {
    // For example, index 2 gives 0xA0 and index 6 gives 0xE0.
    if (index < channelFunctions) return StatusName(static_cast<uint8_t>(0x80 + 16 * index));
    const int status = 0xF0 + index - channelFunctions;
    // The box's own names for two of the system statuses.
    if (status == 0xF1) return "Midi Time Code Qtr. Frame";
    if (status == 0xFF) return "System Reset";
    return StatusName(static_cast<uint8_t>(status));
}

// The low nibble of these statuses is the channel; the statuses 0xF0..0xFF have none.
bool isChannelStatus(int status) {
    return status >= 0x80 && status <= 0xEF;
}

// What the two data groups show for a status.
struct TDataLayout {
    bool data1Shown;
    bool data2Shown;
    const char* caption1;
    const char* caption2;
    int list;  // TNameList
};

// A status below 0x80 shows both groups without captions. The local enum's values 0..3 must stay
// in the order of TNameList (nlNone, nlNote, nlController, nlProgram), because refresh() and
// fillNameList() compare list against those names.
TDataLayout layoutOf(int status, int data1) {
    enum { none, note, controller, program };
    if (status < 0x80) return {true, true, "", "", none};
    switch (status >> 4) {
        case 0x8:
        case 0x9:
            return {true, true, "Note Number", "Velocity", note};
        case 0xA:
            return {true, true, "Note Number", "Pressure Value", note};
        case 0xB:
            // The caption of data 2 depends on the controller in data 1, so the layout has to be
            // worked out again whenever data 1 changes; refresh() does that on every change.
            return {true, true, "Controller Number", ControllerValueCaption(data1), controller};
        case 0xC:
            return {true, false, "Program Number", "", program};
        case 0xD:
            return {true, false, "Pressure Value", "", none};
        case 0xE:
            return {true, true, "Pitch Wheel LSB", "Pitch Wheel MSB", none};
        default:
            break;
    }
    // F6, F7, F8, FA, FB, FC, FE and FF fall to the default case and hide both data groups.
    switch (status) {
        case 0xF0:
            return {true, true, "Manufacturer's ID", "Exclusive Data", none};
        case 0xF1:
            return {true, false, "Value", "", none};
        case 0xF2:
            return {true, true, "Song Position LSB", "Song Position MSB", none};
        case 0xF3:
            return {true, false, "Song Number", "", none};
        case 0xF4:
        case 0xF5:
        case 0xF9:
        case 0xFD:
            return {true, true, "Undefined", "Undefined", none};
        default:
            return {false, false, "", "", none};
    }
}

// The number a step of a data byte or channel leads to, kept within 0..top.
int stepped(int value, int steps, int top) {
    // For example, stepped(126, 5, 127) gives 127 and stepped(2, -5, 15) gives 0.
    return std::clamp(value + steps, 0, top);
}

// Hidden parts keep their space, so the layout does not shift when the status shows or hides the
// channel or a data group.
QSizePolicy keptWhenHidden(QSizePolicy policy) {
    policy.setRetainSizeWhenHidden(true);
    return policy;
}

}  // namespace

// Ranges: 0..63 take the controller's name, 64..69 are switches, 70..83 and 91..95 are "Value", 84
// is "Source Note", and 85..90 and 102..119 are "Undefined". Numbers above 127 get the empty
// caption.
const char* ControllerValueCaption(int controller) {
    if (controller >= 0 && controller <= 63) return ControllerName(controller);
    if (controller <= 69) return "<63=Off >64=On";
    if (controller <= 83 || (controller >= 91 && controller <= 95)) return "Value";
    if (controller == 84) return "Source Note";
    if (controller <= 90 || (controller >= 102 && controller <= 119)) return "Undefined";
    switch (controller) {
        case 96:
        case 97:
            return "Not Applicable";
        case 98:
            return "NRPN LSB";
        case 99:
            return "NRPN MSB";
        case 100:
            return "RPN LSB";
        case 101:
            return "RPN MSB";
        case 122:
            return "0=Off     127=On";
        case 126:
            return "# of Channels (0=Receiver Channels)";
        case 120:
        case 121:
        case 123:
        case 124:
        case 125:
        case 127:
            return "Zero";
        default:
            return "";
    }
}

TMidiDataEdit::TMidiDataEdit(const TDisplaySettings& display, QWidget* parent)
    : QWidget(parent), display_(display) {
    function_ = new QComboBox(this);
    // The items are added in functionName's index order; refresh() and functionChosen() rely on
    // the same mapping.
    for (int i = 0; i < functionCount; ++i)
        function_->addItem(QString::fromLatin1(functionName(i)));
    // All 23 entries show at once, without scrolling.
    function_->setMaxVisibleItems(functionCount);

    statusLabel_ = new QLabel(QStringLiteral("Status"), this);
    statusSpin_ = new TNumberSpin(this);
    statusLabel_->setBuddy(statusSpin_);
    channelLabel_ = new QLabel(QStringLiteral("Channel"), this);
    channelSpin_ = new TNumberSpin(this);
    // The channel can only be stepped: no typed handler is connected for it, and it is left out of
    // the typingFinished refresh below.
    channelSpin_->SetTypingAllowed(false);
    channelLabel_->setBuddy(channelSpin_);
    channelLabel_->setSizePolicy(keptWhenHidden(channelLabel_->sizePolicy()));
    channelSpin_->setSizePolicy(keptWhenHidden(channelSpin_->sizePolicy()));

    data1Group_ = new QGroupBox(this);
    data1Spin_ = new TNumberSpin(data1Group_);
    nameLabel_ = new QLabel(data1Group_);
    nameList_ = new QComboBox(data1Group_);
    // The box widens to its longest name, which differs between note, controller and program
    // names.
    nameList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    nameList_->setMaxVisibleItems(16);
    nameLabel_->setBuddy(nameList_);
    auto* data1Layout = new QGridLayout(data1Group_);
    data1Layout->addWidget(data1Spin_, 0, 0);
    data1Layout->addWidget(nameLabel_, 0, 1, Qt::AlignRight);
    data1Layout->addWidget(nameList_, 0, 2);
    data1Layout->setColumnStretch(2, 1);

    data2Group_ = new QGroupBox(this);
    data2Spin_ = new TNumberSpin(data2Group_);
    onBox_ = new QCheckBox(QStringLiteral("On"), data2Group_);
    auto* data2Layout = new QHBoxLayout(data2Group_);
    data2Layout->addWidget(data2Spin_);
    data2Layout->addWidget(onBox_);
    data2Layout->addStretch(1);
    data1Group_->setSizePolicy(keptWhenHidden(data1Group_->sizePolicy()));
    data2Group_->setSizePolicy(keptWhenHidden(data2Group_->sizePolicy()));
    // Long captions ("# of Channels (0=Receiver Channels)") need room above the field.
    data2Group_->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("# of Channels (0=Receiver Channels)")) +
        24);

    auto* top = new QHBoxLayout;
    top->addWidget(function_, 1);
    top->addSpacing(12);
    top->addWidget(statusLabel_);
    top->addWidget(statusSpin_);
    top->addSpacing(12);
    top->addWidget(channelLabel_);
    top->addWidget(channelSpin_);
    auto* groups = new QHBoxLayout;
    groups->addWidget(data1Group_, 3);
    groups->addWidget(data2Group_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(groups);

    connect(function_, &QComboBox::activated, this, &TMidiDataEdit::functionChosen);
    connect(statusSpin_, &TNumberSpin::stepped, this, &TMidiDataEdit::statusStepped);
    connect(statusSpin_, &TNumberSpin::typed, this, &TMidiDataEdit::statusTyped);
    connect(channelSpin_, &TNumberSpin::stepped, this, &TMidiDataEdit::channelStepped);
    connect(data1Spin_, &TNumberSpin::stepped, this, [this](int n) { dataStepped(1, n); });
    connect(data2Spin_, &TNumberSpin::stepped, this, [this](int n) { dataStepped(2, n); });
    connect(data1Spin_, &TNumberSpin::typed, this, [this](const QString& t) { dataTyped(1, t); });
    connect(data2Spin_, &TNumberSpin::typed, this, [this](const QString& t) { dataTyped(2, t); });
    // While the user types, ShowText ignores refresh()'s text; once typing ends, this refresh puts
    // back the stored value's own text.
    for (TNumberSpin* spin : {statusSpin_, data1Spin_, data2Spin_})
        connect(spin, &TNumberSpin::typingFinished, this, &TMidiDataEdit::refresh);
    // The list holds exactly 128 names, for the values 0..127, so the chosen index is the new data
    // 1.
    connect(nameList_, &QComboBox::activated, this,
            [this](int index) { change(status_, index, data2_, chData1); });
    // The box shows only for switch controllers, and it writes 127 when checked or 0 when
    // unchecked.
    connect(onBox_, &QCheckBox::clicked, this,
            [this](bool on) { change(status_, data1_, on ? 127 : 0, chData2); });
    // Shows the defaults: status 0x90 (Note On, channel 0) with both data bytes 0.
    refresh();
}

// For example, 0x407F90 gives status 0x90, data 1 0x7F and data 2 0x40. No change signal is
// emitted; only the display updates.
void TMidiDataEdit::SetPacked(uint32_t packed) {
    status_ = packed & 0xFF;
    data1_ = (packed >> 8) & 0xFF;
    data2_ = (packed >> 16) & 0xFF;
    refresh();
}

uint32_t TMidiDataEdit::Packed() const {
    // Bits 24..31 are always zero.
    return status_ | (uint32_t{data1_} << 8) | (uint32_t{data2_} << 16);
}

// The data fields stay editable. Disabled spins also lose both arrows through
// TNumberSpin::stepEnabled.
void TMidiDataEdit::SetLocked(bool locked) {
    locked_ = locked;
    for (QWidget* part : {static_cast<QWidget*>(function_), static_cast<QWidget*>(statusSpin_),
                          static_cast<QWidget*>(channelSpin_)})
        part->setEnabled(!locked);
}

// --- showing ------------------------------------------------------------------------------

int TMidiDataEdit::data1Kind() const {
    // Chooses how data 1 is formatted and parsed: as a controller number, a program number or a
    // plain value.
    switch (status_ >> 4) {
        case 0xB:
            return dkControlChange;
        case 0xC:
            return dkProgramChange;
        default:
            return dkOther;
    }
}

int TMidiDataEdit::data2Kind() const {
    // Controllers 0 and 32 (bank select MSB and LSB) have their value shown as a bank number.
    if ((status_ >> 4) != 0xB) return dkOther;
    return data1_ == 0 || data1_ == 32 ? dkBankSelect : dkControlChange;
}

// listKind_ starts at -1, so the first call always fills the list. Skipping a rebuild when the
// kind is the same keeps the box's items. For nlNone the list is left empty; every other kind than
// note or controller fills program names.
void TMidiDataEdit::fillNameList(int kind) {
    if (kind == listKind_) return;
    listKind_ = kind;
    nameList_->clear();
    for (int i = 0; i < 128 && kind != nlNone; ++i) {
        switch (kind) {
            case nlNote:
                nameList_->addItem(QString::fromStdString(display_.NoteName(i)));
                break;
            case nlController:
                nameList_->addItem(QString::fromLatin1(ControllerName(i)));
                break;
            default:
                nameList_->addItem(QString::fromLatin1(GMProgramName(i)));
                break;
        }
    }
    static const char* const listCaptions[] = {"", "Note Name", "Controller Name",
                                               "GM Program Name"};
    nameLabel_->setText(QString::fromLatin1(listCaptions[kind]));
}

void TMidiDataEdit::refresh() {
    const bool channel = isChannelStatus(status_);
    statusSpin_->ShowText(QString::fromStdString(display_.FormatValue(dkOther, status_)));
    // Together with statusStepped's clamp, this keeps stepping within 0x80..0xFF.
    statusSpin_->SetStepLimits(status_ < 0xFF, status_ != 0x80);
    channelLabel_->setVisible(channel);
    channelSpin_->setVisible(channel);
    // The channel text is set even when the channel is hidden, so it is already right when a
    // channel status returns.
    channelSpin_->ShowText(QString::fromStdString(display_.ChannelText(status_ & 0x0F)));
    channelSpin_->SetStepLimits((status_ & 0x0F) < 15, (status_ & 0x0F) > 0);
    // For example, 0xB3 gives index 3 and 0xF2 gives 7 + 2 = 9. A status below 0x80 leaves the box
    // without a selection.
    function_->setCurrentIndex(status_ < 0x80   ? -1
                               : status_ < 0xF0 ? (status_ >> 4) - 8
                                                : channelFunctions + status_ - 0xF0);

    const TDataLayout layout = layoutOf(status_, data1_);
    data1Group_->setVisible(layout.data1Shown);
    data2Group_->setVisible(layout.data2Shown);
    data1Group_->setTitle(QString::fromLatin1(layout.caption1));
    data2Group_->setTitle(QString::fromLatin1(layout.caption2));
    fillNameList(layout.list);
    nameLabel_->setVisible(layout.list != nlNone);
    nameList_->setVisible(layout.list != nlNone);
    // data1_ can be above 127 after SetPacked; in that case no name is selected.
    if (layout.list != nlNone) nameList_->setCurrentIndex(data1_ < 128 ? data1_ : -1);

    data1Spin_->ShowText(QString::fromStdString(display_.FormatValue(data1Kind(), data1_)));
    data2Spin_->ShowText(QString::fromStdString(display_.FormatValue(data2Kind(), data2_)));
    data1Spin_->SetStepLimits(data1_<127, data1_> 0);
    data2Spin_->SetStepLimits(data2_<127, data2_> 0);

    const bool controlChange = (status_ >> 4) == 0xB;
    // Controllers 64..69 and 122 are on/off switches. The box is checked for 64 and above, which
    // matches the "<63=Off >64=On" caption.
    onBox_->setVisible(controlChange && ((data1_ >= 64 && data1_ <= 69) || data1_ == 122));
    onBox_->setChecked(data2_ > 63);
}

// --- changes by the user ------------------------------------------------------------------

void TMidiDataEdit::change(int status, int data1, int data2, int reason) {
    // A status difference is reported as a status or a channel change, depending on the reason the
    // caller passes. For example, choosing a system function with data 1 = 60 emits statusChanged
    // and then data1Changed. refresh() runs before any signal, so receivers see the updated parts.
    int changed = 0;
    if (status != status_) changed |= reason & (chStatus | chChannel);
    if (data1 != data1_) changed |= chData1;
    if (data2 != data2_) changed |= chData2;
    status_ = static_cast<uint8_t>(status);
    data1_ = static_cast<uint8_t>(data1);
    data2_ = static_cast<uint8_t>(data2);
    refresh();
    if (changed & chStatus) emit statusChanged();
    if (changed & chChannel) emit channelChanged();
    if (changed & chData1) emit data1Changed();
    if (changed & chData2) emit data2Changed();
}

// -1 means there is no selection.
void TMidiDataEdit::functionChosen(int index) {
    if (index < 0) return;
    if (index < channelFunctions) {
        const int channel = isChannelStatus(status_) ? status_ & 0x0F : 0;
        // The current channel is kept: status 0x93 with index 4 becomes 0xC3, and the data bytes
        // are unchanged.
        change(0x80 + 16 * index + channel, data1_, data2_, chStatus);
    } else {
        // System messages start with both data bytes at 0.
        change(0xF0 + index - channelFunctions, 0, 0, chStatus);
    }
}

void TMidiDataEdit::statusStepped(int steps) {
    int status = status_;
    // Below 0x80, any step goes to 0x80. Above it, each step moves through every status, for
    // example 0x8F + 1 = 0x90 and 0xFE + 3 = 0xFF.
    if (status < 0x80)
        status = 0x80;
    else
        status = std::clamp(status + steps, 0x80, 0xFF);
    change(status, data1_, data2_, chStatus);
}

void TMidiDataEdit::channelStepped(int steps) {
    // For example, 0x9F stepped up stays at 0x9F, because the channel is clamped to 15.
    if (!isChannelStatus(status_)) return;
    change((status_ & 0xF0) | stepped(status_ & 0x0F, steps, 15), data1_, data2_, chChannel);
}

void TMidiDataEdit::dataStepped(int which, int steps) {
    if (which == 1)
        change(status_, stepped(data1_, steps, 127), data2_, chData1);
    else
        change(status_, data1_, stepped(data2_, steps, 127), chData2);
}

void TMidiDataEdit::statusTyped(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    // Text that is only blanks is ignored and the status stays.
    const int value = display_.ParseValue(dkOther, text.toStdString());
    if (value < 0) return;  // not a number: the status stays
    // Only the low byte of the parsed value is kept as the status.
    change(value & 0xFF, data1_, data2_, chStatus);
}

void TMidiDataEdit::dataTyped(int which, const QString& text) {
    // The text is parsed with the same kind used to format this byte, so a bank or controller text
    // is read the way it is shown.
    const int value =
        display_.ParseValue(which == 1 ? data1Kind() : data2Kind(), text.toStdString());
    // Not a number, or no data byte: the field keeps its value.
    if (value < 0 || (value & 0xFF) > 127) return;
    if (which == 1)
        change(status_, value & 0xFF, data2_, chData1);
    else
        change(status_, data1_, value & 0xFF, chData2);
}

}  // namespace cadenzo
