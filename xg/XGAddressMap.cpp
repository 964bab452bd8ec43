/*
 * Maps an XG address (high, mid, low) to one of a fixed table of parameter areas. FindXGArea tries
 * the areas in order, takes the first whose match mode accepts the address, and otherwise returns
 * the final "Unknown" entry. The event overload finds the address in a message, which sits later
 * in a bulk dump than in a parameter change. It also maps one system address that no area covers
 * to the first area. Callers use the returned index with XGArea to get the area's block and name.
 */
#include "xg/XGAddressMap.h"

#include "core/TrackEvent.h"

namespace cadenzo {
namespace {

// Order matters because the first match wins. Each area covers low bytes LowStart up to
// LowStart+Count-1. For example, Reverb covers 0x00-0x0D and Reverb Parameters covers 0x10-0x15.
// The Display Bitmap row uses mode 4, so it never matches. The last row is never tested and serves
// only as the fallback.
constexpr XGAddressArea areas[XGAddressAreaCount] = {
    {0x00, 0x00, 0x00, 7, xtsystem, 0, "System"},
    {0x01, 0x00, 0x00, 16, xtunknown, 0, "System Information"},
    {0x02, 0x01, 0x00, 14, xteffect1, 0, "Reverb"},
    {0x02, 0x01, 0x10, 6, xteffect1, 0, "Reverb Parameters"},
    {0x02, 0x01, 0x20, 15, xteffect1, 0, "Chorus"},
    {0x02, 0x01, 0x30, 6, xteffect1, 0, "Chorus Parameters"},
    {0x02, 0x01, 0x40, 33, xteffect1, 0, "Variation"},
    {0x02, 0x01, 0x70, 6, xteffect1, 0, "Variation Parameters"},
    {0x02, 0x40, 0x00, 21, xtmultieq, 0, "Multi Eq"},
    {0x03, 0x00, 0x00, 18, xteffect2, 1, "Effect 2"},
    {0x03, 0x00, 0x20, 6, xteffect2, 1, "Effect 2 Parameters"},
    {0x03, 0x00, 0x30, 20, xteffect2, 1, "Effect 2 Parameters"},
    {0x06, 0x00, 0x00, 32, xtunknown, 0, "Display Letter"},
    {0x07, 0x00, 0x00, 48, xtunknown, 4, "Display Bitmap"},
    {0x08, 0x00, 0x00, 41, xtmultipart, 1, "Multi Part A"},
    {0x08, 0x00, 0x30, 63, xtmultipart, 1, "Multi Part B"},
    {0x08, 0x00, 0x70, 4, xtmultipart, 1, "Multi Part C"},
    {0x08, 0x00, 0x74, 12, xtmultipart, 1, "Multi Part D"},
    {0x09, 0x00, 0x00, 23, xtmultipartvl, 1, "Multi Part VL"},
    {0x0A, 0x00, 0x10, 2, xtmultipartadd, 1, "Multi Part Output Select"},
    // Eight positions, not six: the additional part block goes on to its AC2 control at 27.
    {0x0A, 0x00, 0x20, 8, xtmultipartadd, 1, "Multi Part High Pass Filter"},
    {0x10, 0x00, 0x00, 21, xtadpart, 1, "A/D Part A"},
    {0x10, 0x00, 0x30, 49, xtadpart, 1, "A/D Part B"},
    {0x11, 0x00, 0x00, 100, xtadsetup, 2, "A/D System"},
    {0x30, 0x00, 0x00, 16, xtdrumsetup, 3, "Drum Setup"},
    {0x00, 0x00, 0x00, 0, xtunknown, 0, "Unknown"},
};

bool matches(const XGAddressArea& a, uint8_t high, uint8_t mid, uint8_t low) {
    // The sum is computed in int, so it cannot wrap. For example, Multi Part D gives 0x74+12 =
    // 0x80, which admits low bytes up to 0x7F.
    const bool lowInRange = low >= a.LowStart && low < a.LowStart + a.Count;
    switch (a.MatchMode) {
        case 0:
            return high == a.High && mid == a.Mid && lowInRange;
        case 1:
            return high == a.High && lowInRange;
        case 2:
            return high == a.High && mid == a.Mid;
        case 3:
            // The low nibble of the high byte and the whole mid byte are ignored. For drum setup
            // addresses these carry the setup number and the note, so 0x31 with any mid byte
            // matches Drum Setup.
            return (high & 0xF0) == (a.High & 0xF0) && lowInRange;
        default:
            return false;
    }
}

}  // namespace

const XGAddressArea& XGArea(int index) {
    return areas[index];
}

int FindXGArea(uint8_t high, uint8_t mid, uint8_t low) {
    // The loop stops one short of the end, so the fallback row is returned only when nothing
    // matched.
    for (int i = 0; i < XGAddressAreaCount - 1; ++i)
        if (matches(areas[i], high, mid, low)) return i;
    return XGAddressAreaCount - 1;
}

int FindXGArea(const TSysExEvent& event) {
    // A bulk dump has two byte-count bytes before its address, which moves the address from byte 4
    // to byte 6.
    const int at = event.IsXGBulkDump() ? 6 : 4;
    const int area = FindXGArea(event.ByteAt(at), event.ByteAt(at + 1), event.ByteAt(at + 2));
    // System covers low bytes 0-6 only. So a one-data-byte change to 00 00 07 is found nowhere and
    // is given area 0 here.
    if (area == XGAddressAreaCount - 1 && event.SysExLength == 8 && event.ByteAt(4) == 0 &&
        event.ByteAt(5) == 0 && event.ByteAt(6) == 7)
        return 0;
    return area;
}

}  // namespace cadenzo
