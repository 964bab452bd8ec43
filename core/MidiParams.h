#pragma once
// Registered and non-registered parameters (RPN, NRPN) rebuilt from a stream of controllers:
// the parameter-number selectors 98-101 and the data entry controllers 6, 38, 96 and 97. A
// track keeps the parameters set before its first note this way; chasing a position keeps the
// ones in force there.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/EventList.h"

namespace cadenzo {

// Receives the packed short messages (status in the low byte) that a parameter list sends.
using TShortMessageSink = std::function<void(uint32_t packed)>;

// One list of parameters, one packed entry per parameter number: byte 0 number MSB, byte 1
// number LSB, byte 2 data MSB, byte 3 data LSB (129: no LSB).
class TPNList {
public:
    enum TKind : uint8_t { pkRPN = 0, pkNRPN = 1 };
    static constexpr uint32_t EmptyEntry = 0x81817F7F;  // 7F 7F 81 81

    explicit TPNList(TKind kind = pkRPN) : Kind(kind) {}

    TKind Kind;
    int NumberMsbController() const { return Kind == pkRPN ? 101 : 99; }
    int NumberLsbController() const { return Kind == pkRPN ? 100 : 98; }

    static uint32_t Pack(int numberMsb, int numberLsb, int dataMsb, int dataLsb);
    static uint8_t Byte(uint32_t entry, int index) {
        return static_cast<uint8_t>(entry >> (8 * index));
    }
    // Both number bytes 0-126 and a data MSB 0-127.
    static bool IsComplete(uint32_t entry);

    std::vector<uint32_t> Entries;

    // Replaces the entry with the same number, or appends.
    void Store(uint32_t entry);
    bool Same(const TPNList& other) const { return Entries == other.Entries; }
    // Each complete entry as number MSB, number LSB, data entry MSB (and LSB when the song set
    // one) on the channel, then the numbers deselected (127, 127).
    void Send(int channel, const TShortMessageSink& send) const;
    bool operator==(const TPNList&) const = default;
};

class TMidiParams : public TEventList {
public:
    explicit TMidiParams(const TMidiEnvironment& env = TMidiEnvironment::Default());

    TPNList RPN{TPNList::pkRPN};
    TPNList NRPN{TPNList::pkNRPN};

    // Forgets the events, the state and both lists.
    void ClearParams();
    // Takes one controller (6, 38, 96-101) into the state; other events are ignored. The event
    // joins this list of the events fed. A parameter enters its list once both number bytes and
    // its data MSB are set; increment and decrement start from 0 and stay within 0..127.
    void Feed(TTrackEvent* event);
    // The controller alone, without keeping an event.
    void FeedValue(int controller, int value);
    bool HasEntries() const { return !RPN.Entries.empty() || !NRPN.Entries.empty(); }
    // The RPN list, then the NRPN list, each when not empty.
    void Send(int channel, const TShortMessageSink& send) const;
    // "    RPN Number(msb=.. lsb=..) Data=(msb=.. lsb=..)" lines for diagnostics.
    std::vector<std::string> DescribeEntries() const;

private:
    void commit();
    // Number MSB, number LSB, data MSB, data LSB of each kind.
    uint8_t rpn_[4];
    uint8_t nrpn_[4];
};

}  // namespace cadenzo
