/*
 * Tracks RPN and NRPN controller traffic and replays the parameters it set. Feed keeps controllers
 * 6, 38 and 96 to 101 in the list and passes each value to FeedValue, which updates a four-byte
 * state for each kind: number MSB, number LSB, data MSB and data LSB. After each data change,
 * commit stores each state that is complete in its list, replacing any entry with the same number.
 * Send writes the number and data controllers of each entry, then a null selection.
 */
#include "core/MidiParams.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace cadenzo {
namespace {

constexpr uint8_t kNull = 127;     // no parameter selected
constexpr uint8_t kNotSet = 129;   // no data yet
constexpr uint8_t kStepped = 128;  // data changed by increment or decrement

// Status in the low byte, controller above it, then the value; channel 2, controller 101, value 0
// gives 0x000065B2.
uint32_t controlMessage(int channel, int controller, int value) {
    return (0xB0u | static_cast<uint32_t>(channel & 0x0F)) |
           (static_cast<uint32_t>(controller) << 8) | (static_cast<uint32_t>(value & 0x7F) << 16);
}

}  // namespace

// The number MSB goes in the low byte: number 0,0 with data 2,0 packs to 0x00020000.
uint32_t TPNList::Pack(int numberMsb, int numberLsb, int dataMsb, int dataLsb) {
    return static_cast<uint32_t>(numberMsb & 0xFF) |
           (static_cast<uint32_t>(numberLsb & 0xFF) << 8) |
           (static_cast<uint32_t>(dataMsb & 0xFF) << 16) |
           (static_cast<uint32_t>(dataLsb & 0xFF) << 24);
}

bool TPNList::IsComplete(uint32_t entry) {
    // Both number bytes must be real selections (127 and 129 fail) and the data MSB must be set;
    // the data LSB is not checked.
    return Byte(entry, 0) <= 126 && Byte(entry, 1) <= 126 && Byte(entry, 2) <= 127;
}

void TPNList::Store(uint32_t entry) {
    for (uint32_t& e : Entries) {
        // Entries are keyed by their two number bytes; storing a parameter again replaces its data
        // and keeps its place in the list.
        if ((e & 0xFFFF) == (entry & 0xFFFF)) {
            e = entry;
            return;
        }
    }
    Entries.push_back(entry);
}

void TPNList::Send(int channel, const TShortMessageSink& send) const {
    for (uint32_t e : Entries) {
        // An entry typed in part selects nothing the song meant; a stepped data LSB (128) was
        // never given a value, so the module keeps its own.
        if (!IsComplete(e)) continue;
        send(controlMessage(channel, NumberMsbController(), Byte(e, 0)));
        send(controlMessage(channel, NumberLsbController(), Byte(e, 1)));
        send(controlMessage(channel, 6, Byte(e, 2)));
        // A data LSB not set (129) is skipped in the same way as a stepped one.
        if (Byte(e, 3) < kStepped) send(controlMessage(channel, 38, Byte(e, 3)));
    }
    // Both number bytes end at 127, the null selection, so later data entry on the channel changes
    // no parameter.
    send(controlMessage(channel, NumberMsbController(), kNull));
    send(controlMessage(channel, NumberLsbController(), kNull));
}

TMidiParams::TMidiParams(const TMidiEnvironment& env) : TEventList(env) {
    ClearParams();
}

void TMidiParams::ClearParams() {
    Clear();
    RPN.Entries.clear();
    NRPN.Entries.clear();
    rpn_[0] = nrpn_[0] = kNull;
    // With the number MSB null and the LSB not set, nothing can be complete until both number
    // bytes are selected.
    rpn_[1] = nrpn_[1] = kNotSet;
    rpn_[2] = rpn_[3] = nrpn_[2] = nrpn_[3] = kNotSet;
}

void TMidiParams::Feed(TTrackEvent* event) {
    if ((event->Status & 0xF0) != 0xB0) return;
    const int c = event->Data1;
    if (c != 6 && c != 38 && (c < 96 || c > 101)) return;
    Append(event);
    FeedValue(c, event->Data2);
}

void TMidiParams::FeedValue(int controller, int value) {
    const auto v = static_cast<uint8_t>(value);
    // Selecting a byte in one kind nulls that byte in the other, so only the kind selected last
    // can become complete; clearing the data keeps a new number from inheriting old data.
    auto select = [&](uint8_t* own, uint8_t* other, int index) {
        own[index] = v;
        other[index] = kNull;
        own[2] = own[3] = kNotSet;
    };
    switch (controller) {
        case 6:
            // Data goes into both kinds, and commit stores only the one whose number bytes are
            // selected.
            rpn_[2] = nrpn_[2] = v;
            commit();
            break;
        case 38:
            rpn_[3] = nrpn_[3] = v;
            commit();
            break;
        case 96:
        case 97:
            // Stepping starts from 0 when there is no data yet and stays within 0..127.
            for (uint8_t* state : {rpn_, nrpn_}) {
                // When the data MSB is not set, an increment gives 1; a value of 127 stays at 127.
                state[3] = kStepped;
                const int from = state[2] == kNotSet ? 0 : state[2];
                state[2] =
                    static_cast<uint8_t>(std::clamp(from + (controller == 96 ? 1 : -1), 0, 127));
            }
            commit();
            break;
        case 98:
            // 98 and 99 are the NRPN number LSB and MSB; 100 and 101 are the RPN number LSB and
            // MSB.
            select(nrpn_, rpn_, 1);
            break;
        case 99:
            select(nrpn_, rpn_, 0);
            break;
        case 100:
            select(rpn_, nrpn_, 1);
            break;
        case 101:
            select(rpn_, nrpn_, 0);
            break;
        default:
            break;
    }
}

// Only a whole parameter is kept: both number bytes selected and data set. A number half
// selected (its other byte still "not set") would otherwise be sent as a parameter the song
// never chose.
void TMidiParams::commit() {
    for (auto [state, list] : {std::pair{rpn_, &RPN}, std::pair{nrpn_, &NRPN}}) {
        const uint32_t entry = TPNList::Pack(state[0], state[1], state[2], state[3]);
        if (TPNList::IsComplete(entry)) list->Store(entry);
    }
}

void TMidiParams::Send(int channel, const TShortMessageSink& send) const {
    // A kind with no entries sends nothing, not even the closing null selection.
    if (!RPN.Entries.empty()) RPN.Send(channel, send);
    if (!NRPN.Entries.empty()) NRPN.Send(channel, send);
}

std::vector<std::string> TMidiParams::DescribeEntries() const {
    std::vector<std::string> lines;
    char buffer[96];
    for (const TPNList* list : {&RPN, &NRPN}) {
        for (uint32_t e : list->Entries) {
            std::snprintf(buffer, sizeof buffer, "    %s Number(msb=%x lsb=%x) Data=(msb=%x",
                          list->Kind == TPNList::pkRPN ? "RPN" : "NRPN", TPNList::Byte(e, 0),
                          TPNList::Byte(e, 1), TPNList::Byte(e, 2));
            std::string line = buffer;
            // Values print in hexadecimal. An entry whose data LSB was never set prints as "RPN
            // Number(msb=0 lsb=0) Data=(msb=2)", and a stepped LSB prints as 80.
            if (TPNList::Byte(e, 3) == kNotSet) {
                line += ")";
            } else {
                std::snprintf(buffer, sizeof buffer, "lsb=%x)", TPNList::Byte(e, 3));
                line += buffer;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace cadenzo
