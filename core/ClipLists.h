#pragma once
// Several event lists travelling together: a measure range copied from several tracks, or the
// tracks of a file appended to the song. Each list comes with the 36-byte clipboard header.
// The clip lists own their TEventList objects but not the events in them: whoever takes the
// events (a track, through MoveInto) or drops them (FreeEvents, FreeAllWithEvents) decides.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/EventList.h"

namespace cadenzo {

class TClipboard;
class TByteReader;
class TByteWriter;

// The fixed header of every clipboard payload (little-endian, 36 bytes).
struct TClipHeader {
    static constexpr size_t Size = 36;
    enum : uint8_t { ckEventList = 0, ckControls = 1, ckSysEx = 3 };

    uint8_t ContentKind = 0;
    int32_t Resolution = 0;  // ticks per quarter of the copied times
    int32_t ListCount = 0;   // track chunks that follow
    uint32_t Tempo = 0;      // measure format: microseconds per quarter at the start
    std::array<uint8_t, 4> TimeSignature{};  // in memory order: 32nds, clocks, power, numerator
    uint8_t FromFirstTrack = 0;
    int32_t StartTime = 0;  // measure format; note format: highest note in the low byte
    int32_t EndTime = 0;

    void WriteTo(TByteWriter& out) const;
    // False when fewer than 36 bytes are there.
    bool ReadFrom(TByteReader& in);
};

class TClipLists {
public:
    explicit TClipLists(const TMidiEnvironment& env = TMidiEnvironment::Default()) : env_(&env) {}
    TClipLists(const TClipLists&) = delete;
    TClipLists& operator=(const TClipLists&) = delete;

    TClipHeader Header;

    int Count() const { return static_cast<int>(lists_.size()); }
    // Throws EListError "Clip List Index Out of Range".
    TEventList& List(int index) const;
    TEventList& Add();

    // Reads a measure or control-initialisation payload under format, if the clipboard holds
    // one. Read errors reach the caller.
    void LoadFromClipboard(const TClipboard& clipboard, const std::string& format);
    // Header and chunks of a payload; on a read error the lists are emptied (events freed)
    // and the error goes on to the caller.
    void LoadFromPayload(std::span<const uint8_t> payload);
    // A format-1 file for appending: its division and one list per track chunk. On failure
    // the lists are emptied (events freed) and false comes back.
    bool ReadClipFile(std::span<const uint8_t> fileBytes);

    void Rescale(int resolution);
    void LinkAll();
    // The channel all channel messages of list index share, else -1.
    int CommonChannel(int index) const;
    // Adds a 4/4 signature and a 120 BPM tempo at time 0 where the list has none.
    void EnsureTempoAndSignature(int index);
    void FreeEvents(int index);
    void FreeAllWithEvents();
    // Frees the lists, not their events.
    void Clear();
    // Hands the events of list index to track as they are (reference counts untouched).
    void MoveInto(TEventList& track, int index);

private:
    std::vector<std::unique_ptr<TEventList>> lists_;
    const TMidiEnvironment* env_;
};

}  // namespace cadenzo
