#include "xg/XGDescriber.h"

#include "core/FileText.h"
#include "core/TrackEvent.h"
#include "xg/XGAddressMap.h"

namespace cadenzo {

std::string TXGDescriber::XGText(const TSysExEvent& event, const TMidiEnvironment&) const {
    const XGAddressArea& area = XGArea(FindXGArea(event));
    if (event.IsXGBulkDump()) return std::string("XG ") + area.Name + " Bulk Dump";
    return std::string("XG ") + area.Name + " Change";
}

std::string TXGDescriber::QS300VoiceName(const TSysExEvent& event) const {
    // Ten characters from offset 9 of the dump.
    std::string name;
    for (int i = 9; i < 19; ++i) {
        const uint8_t c = event.ByteAt(i);
        if (c == 0) break;
        name += static_cast<char>(c);
    }
    return FileTextToUtf8(name);
}

}  // namespace cadenzo
