#pragma once
// A short text of an event for comparing whole tracks in the sequence tests.

#include <cstdio>
#include <string>

#include "core/TrackEvent.h"

namespace cadenzo::test {

// One line per event: the tick, then the message in hex or the meta type and its text or value.
inline std::string brief(const TTrackEvent& e) {
    char head[48];
    if (e.IsChannelMessage()) {
        const bool oneByte = e.Status >= 0xC0 && e.Status <= 0xDF;
        if (oneByte)
            std::snprintf(head, sizeof head, "%d %02X %02X", e.Time, e.Status, e.Data1);
        else
            std::snprintf(head, sizeof head, "%d %02X %02X %02X", e.Time, e.Status, e.Data1,
                          e.Data2);
        return head;
    }
    if (e.IsSysEx()) {
        std::snprintf(head, sizeof head, "%d F0 (%d bytes)", e.Time,
                      static_cast<const TSysExEvent&>(e).SysExLength);
        return head;
    }
    const auto& meta = static_cast<const TMetaEvent&>(e);
    std::snprintf(head, sizeof head, "%d FF%02X", e.Time, meta.MetaType);
    if (const auto* text = dynamic_cast<const TStringEvent*>(&e)) return head + (" " + text->Text);
    if (meta.MetaType == mtEndOfTrack) return head;
    return head + (" " + std::to_string(meta.MetaValue()));
}

// Whether brief gives the two events the same line, without making the lines.
inline bool sameBrief(const TTrackEvent& a, const TTrackEvent& b) {
    if (a.Time != b.Time || a.IsChannelMessage() != b.IsChannelMessage() ||
        a.IsSysEx() != b.IsSysEx())
        return false;
    if (a.IsChannelMessage()) {
        const bool oneByte = a.Status >= 0xC0 && a.Status <= 0xDF;
        return a.Status == b.Status && a.Data1 == b.Data1 && (oneByte || a.Data2 == b.Data2);
    }
    if (a.IsSysEx())
        return static_cast<const TSysExEvent&>(a).SysExLength ==
               static_cast<const TSysExEvent&>(b).SysExLength;
    const auto& metaA = static_cast<const TMetaEvent&>(a);
    const auto& metaB = static_cast<const TMetaEvent&>(b);
    if (metaA.MetaType != metaB.MetaType) return false;
    const auto* textA = dynamic_cast<const TStringEvent*>(&a);
    const auto* textB = dynamic_cast<const TStringEvent*>(&b);
    if (textA || textB) return textA && textB && textA->Text == textB->Text;
    return metaA.MetaType == mtEndOfTrack || metaA.MetaValue() == metaB.MetaValue();
}

}  // namespace cadenzo::test
