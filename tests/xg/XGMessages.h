#pragma once
// XG messages for tests, as a module receives them, and an environment that describes them.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/MidiEnvironment.h"
#include "xg/XGDescriber.h"

namespace cadenzo::test {

inline const std::vector<uint8_t> xgOn = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
inline const std::vector<uint8_t> gsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                             0x00, 0x7F, 0x00, 0x41, 0xF7};
inline const std::vector<uint8_t> gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// An XG parameter change at the address (high, mid, low) with its data bytes.
inline std::vector<uint8_t> param(int high, int mid, int low, std::initializer_list<uint8_t> data) {
    std::vector<uint8_t> bytes = {0xF0, 0x43, 0x10, 0x4C};
    for (int address : {high, mid, low})
        bytes.push_back(static_cast<uint8_t>(address));
    for (uint8_t b : data)
        bytes.push_back(b);
    bytes.push_back(0xF7);
    return bytes;
}

// An XG bulk dump of the data from the address (high, mid, low), its checksum right unless
// spoiled.
inline std::vector<uint8_t> bulkDump(int high, int mid, int low, std::vector<uint8_t> data,
                                     bool spoiled = false) {
    const auto count = static_cast<int>(data.size());
    std::vector<uint8_t> bytes = {0xF0, 0x43, 0x00, 0x4C};
    std::vector<uint8_t> summed = {static_cast<uint8_t>(count / 128),
                                   static_cast<uint8_t>(count % 128), static_cast<uint8_t>(high),
                                   static_cast<uint8_t>(mid), static_cast<uint8_t>(low)};
    summed.insert(summed.end(), data.begin(), data.end());
    int sum = 0;
    for (uint8_t b : summed)
        sum += b;
    bytes.insert(bytes.end(), summed.begin(), summed.end());
    bytes.push_back(static_cast<uint8_t>((128 - sum % 128) % 128 ^ (spoiled ? 1 : 0)));
    bytes.push_back(0xF7);
    return bytes;
}

// An environment whose system-exclusive texts are the XG descriptions.
inline const TMidiEnvironment& describingEnvironment() {
    static const TXGDescriber texts;
    static const TMidiEnvironment env = [] {
        TMidiEnvironment e;
        e.SysExTexts = &texts;
        return e;
    }();
    return env;
}

}  // namespace cadenzo::test
