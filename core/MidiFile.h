#pragma once
// Standard MIDI File encoding: track chunks to and from event lists, single events, and whole
// files (formats 0 and 1) as byte images in memory. The sequence model builds its loading and
// saving on these; path-level reading and the atomic write live in FileIO.h.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/EventArena.h"
#include "core/EventList.h"

namespace cadenzo {

// Receives the events of each track chunk read.
class TEventSink {
public:
    virtual ~TEventSink() = default;
    // The events of one chunk in file order. The sink takes an event by setting its slot to
    // nullptr; the reader frees every event left in a slot, also when Take throws.
    virtual void Take(std::span<TTrackEvent*> events) = 0;
};

// What reading the damaged file left out: the damage found in a track chunk, or the track
// chunks that could not be found.
struct TDroppedPart {
    int Track = 0;       // the track chunk, from 0 in file order
    size_t Offset = 0;   // where the damage begins, in bytes from the start of the input
    std::string Reason;  // the reader's error text, as reading in full would have thrown it
};
// "Track 1 from byte 120: Read Error", as the programs list it.
std::string DroppedPartText(const TDroppedPart& part);

// Reads the track chunks of one input, making their events in the blocks of one arena
// (EventArena.h): one reader for all the chunks of a file.
//
// Given a list of dropped parts, the reader recovers what a damaged file holds: a chunk that
// fails keeps its complete events before the damage and ends there with an end of track, the
// damage goes on the list, and reading goes on at the next "MTrk" found after the chunk's
// header. Without one, the first damage is an EMidiReadError.
class TChunkReader {
public:
    explicit TChunkReader(const TMidiEnvironment& env, std::vector<TDroppedPart>* dropped = nullptr)
        : env_(env), dropped_(dropped) {}
    TChunkReader(const TChunkReader&) = delete;
    TChunkReader& operator=(const TChunkReader&) = delete;

    // Reads one "MTrk" chunk and hands its events to the sink in file order. On a read error
    // the sink receives none of the chunk's events (when recovering: those before it).
    void Read(TByteReader& in, TEventSink& sink);
    // Whether a track chunk is there to read. Always, when not recovering: a missing chunk is
    // Read's error. Recovering, what stands before the next "MTrk" is passed over and listed,
    // and at the end of the input the missing chunk is listed and the answer is no.
    bool ChunkFollows(TByteReader& in);

private:
    // One event at the reader's position. time and runningStatus carry over between events of
    // a chunk. Device-name events are bound to the port their text names.
    TTrackEvent* readEvent(TByteReader& in, int32_t& time, uint8_t& runningStatus);
    TTrackEvent* readSysEx(TByteReader& in);
    TTrackEvent* readMeta(TByteReader& in);
    void readRecovering(TByteReader& in, TEventSink& sink);
    // Ends the events kept of a damaged chunk with an end of track at the last one's time.
    void endAtDamage();
    void freeEvents();

    const TMidiEnvironment& env_;
    std::vector<TDroppedPart>* dropped_;  // recovering when set
    int chunksRead_ = 0;                  // counted when recovering, to name the damaged chunk
    TEventArena arena_;
    std::vector<TTrackEvent*> events_;  // the chunk being read
};

// Reads one "MTrk" chunk and appends its events (no sorting). A plain list does not own what
// it receives: the caller frees the events. On a read error the list receives none.
void ReadTrackChunk(TEventList& list, TByteReader& in);
// The same with the reader of the whole input, for the chunks after the first.
void ReadTrackChunk(TEventList& list, TByteReader& in, TChunkReader& reader);

// Writes the list as one "MTrk" chunk of a file, delta times from startTime: every event but
// its ends of track, then exactly one end of track (FF 2F 00) after the last event.
void WriteTrackChunk(const TEventList& list, TByteWriter& out, int32_t startTime);
// Writes every event of the list as it stands, ends of track or none (clipboard payloads).
void WriteEventChunk(const TEventList& list, TByteWriter& out, int32_t startTime);
// The same for the events whose flag bit is set (a bit above 7: all), led by a device-name
// event for port when port is above 0.
void WriteSelectedChunk(const TEventList& list, TByteWriter& out, int32_t startTime, int flagBit,
                        int port);

struct TMidiHeader {
    uint16_t Format = 1;
    uint16_t TrackCount = 0;
    uint16_t Division = 768;  // ticks per quarter note
};

// The most tracks a file can hold: its header counts them in 16 bits.
constexpr int MaxFileTracks = 65535;
// The header's count for so many tracks; throws EMidiWriteError beyond MaxFileTracks rather
// than write a count that reads back as another.
uint16_t FileTrackCount(size_t tracks);

// Reads "MThd", its length (not used) and the six header bytes; "Invalid Header" otherwise.
TMidiHeader ReadHeader(TByteReader& in);
void WriteHeader(TByteWriter& out, const TMidiHeader& header);

// A whole file held as one counted event list per track chunk.
struct TMidiFile {
    uint16_t Format = 1;
    uint16_t Division = 768;
    std::vector<std::unique_ptr<TCountedEventList>> Tracks;

    // Reads a format 0 or 1 file. Throws EMidiReadError with the reader's texts.
    static TMidiFile Read(std::span<const uint8_t> bytes,
                          const TMidiEnvironment& env = TMidiEnvironment::Default());
    // Reads what can be read of a damaged file (TChunkReader), listing what was left out in
    // dropped. A header that cannot be read still throws: nothing would be left to keep.
    static TMidiFile Recover(std::span<const uint8_t> bytes, std::vector<TDroppedPart>& dropped,
                             const TMidiEnvironment& env = TMidiEnvironment::Default());
    std::vector<uint8_t> Write() const;
};

}  // namespace cadenzo
