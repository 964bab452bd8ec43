/*
 * Decides which track events the Events page shows and formats its Type and Data columns. Accepts
 * checks fbAll first. Channel messages then pass through the MIDI bit, the kind buttons in
 * acceptedByKind, or either chosen type; SysEx passes through its own bit; meta events pass
 * through Meta or the Tempo and Sig bits. ChosenTypeChoices builds, once, the list of
 * channel-message kinds offered for One and Two, and the text functions name those kinds.
 */
#include "apps/cadenzo/events/EventFilter.h"

#include <cstdio>

#include "core/ControlKinds.h"
#include "core/TrackEvent.h"

namespace cadenzo {
namespace {

bool isParameterNumberController(int controller) {
    // In the MIDI standard these are data entry (6, 38), data increment and decrement (96, 97),
    // and the NRPN and RPN number controllers (98 to 101).
    return controller == 6 || controller == 38 || (controller >= 96 && controller <= 101);
}

// Whether a button other than "MIDI" and the chosen types takes the channel message.
bool acceptedByKind(const TEventFilter& filter, const TTrackEvent& e) {
    // Only the high nibble counts, so every channel is treated alike. Note-offs count as notes.
    const int kind = e.Status & 0xF0;
    if (filter.Has(fbNotes) && (kind == 0x80 || kind == 0x90)) return true;
    // A program change is decided here alone: only VPP among the kind buttons takes it.
    if (kind == 0xC0) return filter.Has(fbVPP);
    // Key pressure, channel pressure and bend have no kind button; only the MIDI bit or a chosen
    // type shows them.
    if (kind != 0xB0) return false;
    if (filter.Has(fbCC)) return true;
    // Besides program changes, VPP takes the bank-select controllers 0 and 32.
    if (filter.Has(fbVPP) && (e.Data1 == 0 || e.Data1 == 32)) return true;
    return filter.Has(fbNRPN) && isParameterNumberController(e.Data1);
}

}  // namespace

const char* FilterButtonText(int bit) {
    static const char* const texts[EventFilterBitCount] = {"All",   "MIDI",  "SysEx", "Meta",
                                                           "Notes", "VPP",   "One",   "Tempo",
                                                           "CC",    "N+RPN", "Sig",   "Two"};
    // Bits outside 0..11 get an empty text instead of reading past the table.
    return bit >= 0 && bit < EventFilterBitCount ? texts[bit] : "";
}

bool TChosenType::Matches(const TTrackEvent& event) const {
    // Only the high nibble is compared, so a chosen type matches on any channel. The controller
    // matters only for B0.
    if (!event.IsChannelMessage() || (event.Status & 0xF0) != StatusKind) return false;
    return StatusKind != 0xB0 || event.Data1 == Controller;
}

const std::vector<TChosenType>& ChosenTypeChoices() {
    static const std::vector<TChosenType> choices = [] {
        // 3 + 128 + 3 = 134 entries, in the order the header lists. The static local is built on
        // the first call only.
        std::vector<TChosenType> list{{0x80, 0}, {0x90, 0}, {0xA0, 0}};
        for (int controller = 0; controller < 128; ++controller)
            list.push_back({0xB0, static_cast<uint8_t>(controller)});
        list.insert(list.end(), {{0xC0, 0}, {0xD0, 0}, {0xE0, 0}});
        return list;
    }();
    return choices;
}

std::string ChosenTypeText(const TChosenType& type) {
    if (type.StatusKind != 0xB0) return StatusName(type.StatusKind);
    // Masking keeps the index passed to ControllerName within 0..127.
    return "CC " + std::to_string(type.Controller) + " " + ControllerName(type.Controller & 0x7F);
}

std::string ChosenTypeShortText(const TChosenType& type) {
    switch (type.StatusKind) {
        case 0x80:
            return "Note Off";
        case 0x90:
            return "Note On";
        case 0xA0:
            return "Poly";
        case 0xB0:
            return "CC " + std::to_string(type.Controller);
        case 0xC0:
            return "Program";
        case 0xD0:
            return "Pressure";
        // Every kind not listed above, E0 included, is named "Bend".
        default:
            return "Bend";
    }
}

bool TEventFilter::Accepts(const TTrackEvent& e) const {
    if (Has(fbAll)) return true;
    if (e.IsChannelMessage()) {
        return Has(fbMidi) || acceptedByKind(*this, e) || (Has(fbOne) && One.Matches(e)) ||
               (Has(fbTwo) && Two.Matches(e));
    }
    if (e.IsSysEx()) return Has(fbSysEx);
    if (!e.IsMeta()) return false;
    if (Has(fbMeta)) return true;
    // The cast relies on IsMeta() meaning the object is a TMetaEvent.
    const uint8_t type = static_cast<const TMetaEvent&>(e).MetaType;
    return (Has(fbTempo) && type == mtTempo) || (Has(fbSig) && type == mtTimeSignature);
}

std::string SecondsText(double seconds) {
    char buffer[48];
    // Two decimals after a leading space: 3.456 becomes " 3.46".
    std::snprintf(buffer, sizeof buffer, " %1.2f", seconds);
    return buffer;
}

const char* EventTypeText(const TTrackEvent& e) {
    if (e.IsSysEx()) return "SysEx";
    if (e.IsMeta()) {
        const uint8_t type = static_cast<const TMetaEvent&>(e).MetaType;
        if (type == mtTempo) return "Tempo";
        if (type == mtTimeSignature) return "Sig";
        if (type == mtKeySignature) return "Key";
        // Every meta type from mtText to mtDeviceName shares the label "Text".
        if (type >= mtText && type <= mtDeviceName) return "Text";
        return "Meta";
    }
    switch (e.Status & 0xF0) {
        case 0x80:
        case 0x90:
            return "Note";
        case 0xA0:
            return "Poly";
        case 0xB0:
            return "CC";
        case 0xC0:
            return "Prog";
        case 0xD0:
            return "Press";
        case 0xE0:
            return "Bend";
        default:
            return "";
    }
}

std::string EventGridDataText(const TTrackEvent& e, const TMidiEnvironment& env,
                              int maxSysExBytes) {
    char buffer[32];
    if (e.IsMeta()) return static_cast<const TMetaEvent&>(e).DataText(env);
    if (!e.IsSysEx()) {
        // Hex without zero padding: a note-on 0x90, key 60, velocity 100 gives "$90 $3C $64".
        std::snprintf(buffer, sizeof buffer, "$%X $%X $%X", e.Status, e.Data1, e.Data2);
        return buffer;
    }
    std::string text;
    int shown = 0;
    for (uint8_t b : static_cast<const TSysExEvent&>(e).Bytes()) {
        // At most maxSysExBytes bytes are shown, none if it is zero or less. Each byte is two
        // lowercase hex digits and a space, such as "f0 ".
        if (shown++ >= maxSysExBytes) break;
        std::snprintf(buffer, sizeof buffer, "%.2x ", b);
        text += buffer;
    }
    return text;
}

}  // namespace cadenzo
