#pragma once
// The XG address map: which block of sound-module parameters an XG parameter change or bulk
// dump addresses. Used to describe XG messages and to route them into the parameter memory.

#include <cstdint>

namespace cadenzo {

class TSysExEvent;

// Parameter blocks, in their fixed order.
enum TXGParamTables : uint8_t {
    xtsystem,
    xteffect1,
    xtmultieq,
    xteffect2,
    xtmultipart,
    xtmultipartvl,
    xtmultipartadd,
    xtadpart,
    xtadsetup,
    xtdrumsetup,
    xtunknown,
};

struct XGAddressArea {
    uint8_t High;
    uint8_t Mid;
    uint8_t LowStart;
    uint16_t Count;
    TXGParamTables Block;
    // 0 high and mid equal, low in range; 1 high equal, any mid, low in range; 2 high and mid
    // equal, any low; 3 high nibble of high equal, low in range; 4 never matches.
    uint8_t MatchMode;
    const char* Name;
};

constexpr int XGAddressAreaCount = 26;
const XGAddressArea& XGArea(int index);

// The first area whose address range holds (high, mid, low); the last ("Unknown") if none.
int FindXGArea(uint8_t high, uint8_t mid, uint8_t low);

// The area of an XG message: bytes 4-6 of a parameter change, 6-8 of a bulk dump. A 9-byte
// message to 00 00 07 that matches nothing counts as a system parameter.
int FindXGArea(const TSysExEvent& event);

}  // namespace cadenzo
