#pragma once
// What the XG module on a port has, as the port's settings declare it.

namespace cadenzo {

// What the module on a port has: counts of parts, A/D parts, drum setups and insertion effects,
// and its extension level (1 VL parts, 2 and above the additional part parameters).
struct TXGCapabilities {
    int Parts = 16;
    int ADParts = 0;
    int DrumSetups = 2;
    int Effects = 0;
    int Extensions = 0;
};

}  // namespace cadenzo
