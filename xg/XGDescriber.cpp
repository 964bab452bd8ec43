/*
 * Turns XG system-exclusive events into event-list text such as "XG Part 1 Volume=100". The text
 * comes from the message's address area and the parameter at its low byte. Bulk dumps and unknown
 * parameters get only the area's name. Otherwise the code adds an instance prefix and decodes the
 * data bytes, according to the message length, into a value. That value is rendered with the
 * parameter's rule under the environment's display settings. QS300 voice names are converted from
 * file text to UTF-8.
 */
#include "xg/XGDescriber.h"

#include "core/FileText.h"
#include "core/TrackEvent.h"
#include "core/ValueDisplay.h"
#include "xg/QS300Tables.h"
#include "xg/XGAddressMap.h"
#include "xg/XGTables.h"

namespace cadenzo {
namespace {

// Where the parameter lives, as a user counts it: " Part 3", " Drum 1 Note C1", ...
std::string instanceText(TXGParamTables block, const TSysExEvent& event) {
    // These are the address bytes of a parameter change; the function is only called once bulk
    // dumps have been handled.
    const int high = event.ByteAt(4), mid = event.ByteAt(5);
    switch (block) {
        case xteffect2:
            return " Insertion " + std::to_string(mid + 1);
        case xtmultipart:
        case xtmultipartvl:
        case xtmultipartadd:
            return " Part " + std::to_string(mid + 1);
        case xtadpart:
            return " A/D " + std::to_string(mid + 1);
        case xtdrumsetup:
            // Drum notes by their fixed names, whatever the display settings say.
            return " Drum " + std::to_string((high & 0x0F) + 1) + " Note " + FixedNoteName(mid);
        default:
            return {};
    }
}

}  // namespace

std::string TXGDescriber::XGText(const TSysExEvent& event, const TMidiEnvironment& env) const {
    // A message without a whole address (F0 43 dd 4C hh mm ll ... F7) names nothing.
    if (!event.IsXGBulkDump() && event.SysExLength < 7) return "XG Unknown Change";
    const XGAddressArea& area = XGArea(FindXGArea(event));
    if (event.IsXGBulkDump()) return std::string("XG ") + area.Name + " Bulk Dump";
    // The low address byte selects the parameter within the area's block.
    const XGParamInfo* param = XGParam(area.Block, event.ByteAt(6));
    if (area.Block == xtunknown || !param || !*param->Name)
        return std::string("XG ") + area.Name + " Change";
    std::string text = "XG" + instanceText(area.Block, event) + " " + param->Name;
    int value;
    // SysExLength 8 carries one data byte and 9 carries two 7-bit bytes; for example, 01 10 gives
    // 144. 11 carries four bytes. Any other length shows the name without a value.
    switch (event.SysExLength) {
        case 8:
            value = event.ByteAt(7);
            break;
        case 9:
            value = event.ByteAt(7) * 128 + event.ByteAt(8);
            break;
        case 11:
            // The four bytes are packed whole into 8-bit lanes, as they stand in the message. For
            // example, 00 04 00 00 becomes 0x00040000, which is the form the rule reads.
            value =
                static_cast<int>(static_cast<uint32_t>(event.ByteAt(7)) << 24 |
                                 static_cast<uint32_t>(event.ByteAt(8)) << 16 |
                                 static_cast<uint32_t>(event.ByteAt(9)) << 8 | event.ByteAt(10));
            break;
        default:
            return text;
    }
    return text + "=" + XGValueText(value, param->Rule, env.Display);
}

// The namespace qualifier calls the free function of that name rather than this member.
std::string TXGDescriber::QS300VoiceName(const TSysExEvent& event) const {
    return FileTextToUtf8(cadenzo::QS300VoiceName(event.Bytes()));
}

}  // namespace cadenzo
