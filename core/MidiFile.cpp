/*
 * Reads and writes Standard MIDI File byte images. A TChunkReader makes each MTrk chunk's events
 * in its arena and gathers them in a reused vector. It hands them to a sink, which for
 * ReadTrackChunk appends them to a list, and then deletes any event still left in a slot. Given a
 * dropped-part list, the reader keeps the events before any damage, closes the chunk with an end
 * of track and carries on at the next "MTrk". Writing puts out a header and then one chunk per
 * list, with delta times measured from a start time.
 */
#include "core/MidiFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "core/Errors.h"

namespace cadenzo {
namespace {

[[noreturn]] void fail(const std::string& text) {
    throw EMidiReadError(text);
}

uint8_t readDataByte(TByteReader& in) {
    // A data byte with its top bit set is taken as 0; the byte is used up all the same.
    const uint8_t b = in.ReadByte();
    return b < 0x80 ? b : 0;
}

// Adds in 64 bits and saturates: a time of 2147483000 plus a delta of 1000 gives INT32_MAX rather
// than wrapping negative.
int32_t advance(int32_t time, uint32_t delta) {
    const int64_t t = int64_t{time} + delta;
    return t > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                   : static_cast<int32_t>(t);
}

// A length read from the file, checked against what is left before anything is allocated.
size_t checkedLength(TByteReader& in, uint32_t length) {
    // A variable-length count that claims more bytes than remain fails here, before any buffer is
    // sized from it.
    if (length > in.Remaining()) fail("Read Error");
    return length;
}

// The number of data bytes the fixed-layout types define.
size_t definedLength(uint8_t type) {
    // Only the types that newFixedMeta makes are asked for here; of those, only mtSmpteOffset
    // falls to the default of 5.
    switch (type) {
        case mtSequenceNumber:
            return 2;
        case mtChannelPrefix:
        case mtPort:
            return 1;
        case mtEndOfTrack:
            return 0;
        case mtTempo:
            return 3;
        case mtTimeSignature:
            return 4;
        case mtKeySignature:
            return 2;
        default:
            return 5;
    }
}

// Any other type gives nullptr, which makes readMeta keep the body as a text event.
TMetaEvent* newFixedMeta(TEventArena& arena, uint8_t type) {
    switch (type) {
        case mtTempo:
            return arena.Make<TTempoEvent>();
        case mtTimeSignature:
            return arena.Make<TMetroEvent>();
        case mtSequenceNumber:
        case mtChannelPrefix:
        case mtPort:
        case mtEndOfTrack:
        case mtSmpteOffset:
        case mtKeySignature:
            return arena.Make<TMetaEvent>();
        default:
            return nullptr;
    }
}

std::string invalidLengthText(uint64_t overrun) {
    return "Read Error: Invalid Track Length:" + std::to_string(overrun);
}

// Eight bytes are needed, the id and its 32-bit length, so a bare "MTrk" at the very end counts as
// no chunk.
bool atTrackChunk(const TByteReader& in) {
    return in.Remaining() >= 8 && std::memcmp(in.Bytes().data() + in.Position(), "MTrk", 4) == 0;
}

// Moves to the first "MTrk" at or after from, or to the end of the input.
void seekTrackChunk(TByteReader& in, size_t from) {
    static constexpr uint8_t id[] = {'M', 'T', 'r', 'k'};
    const auto bytes = in.Bytes();
    // from is clamped to the input size, so a start past the end gives an empty search instead of
    // an out-of-range iterator.
    const auto found =
        std::search(bytes.begin() + static_cast<ptrdiff_t>(std::min(from, bytes.size())),
                    bytes.end(), std::begin(id), std::end(id));
    // When no id is found, found is bytes.end() and the reader lands at the end of the input.
    in.Seek(static_cast<size_t>(found - bytes.begin()));
}

class TListSink final : public TEventSink {
public:
    explicit TListSink(TEventList& list) : list_(list) {}
    void Take(std::span<TTrackEvent*> events) override {
        list_.AppendAll(events);
        // Clearing every slot marks all events as taken, so the reader's freeEvents deletes none
        // that the list now holds.
        std::fill(events.begin(), events.end(), nullptr);
    }

private:
    TEventList& list_;
};

}  // namespace

TTrackEvent* TChunkReader::readEvent(TByteReader& in, int32_t& time, uint8_t& runningStatus) {
    time = advance(time, in.ReadVarLen());
    const uint8_t b = in.ReadByte();
    uint8_t status, data1;
    if (b < 0x80) {
        // Running status; without a status to repeat, the byte means nothing.
        if (runningStatus < 0x80 || runningStatus > 0xEF) fail("Event not handled");
        status = runningStatus;
        data1 = b;
    } else if (b <= 0xEF) {
        // A status from 0x80 to 0xEF becomes the new running status; sysex and meta bytes leave
        // the running status as it was.
        status = runningStatus = b;
        data1 = readDataByte(in);
    } else {
        // Every other system byte, such as 0xF7 or a real-time byte, is refused.
        if (b != 0xF0 && b != 0xFF) fail("Event not handled");
        TTrackEvent* event = b == 0xF0 ? readSysEx(in) : readMeta(in);
        event->Time = time;
        return event;
    }
    // Program change (0xCn) and channel pressure (0xDn) carry one data byte, and data2 is then 0.
    const bool oneDataByte = status >= 0xC0 && status <= 0xDF;
    const uint8_t data2 = oneDataByte ? 0 : readDataByte(in);
    return arena_.Make<TTrackEvent>(time, status, data1, data2);
}

TTrackEvent* TChunkReader::readSysEx(TByteReader& in) {
    // The declared length sizes the event before the body is copied in at offset 1; a zero length
    // copies nothing.
    const size_t length = checkedLength(in, in.ReadVarLen());
    std::unique_ptr<TSysExEvent> event(arena_.Make<TSysExEvent>());
    event->SetSize(static_cast<int>(length));
    const auto bytes = in.ReadBytes(length);
    if (length) std::memcpy(event->SysExData + 1, bytes.data(), length);
    return event.release();
}

TTrackEvent* TChunkReader::readMeta(TByteReader& in) {
    const uint8_t type = in.ReadByte();
    const size_t length = checkedLength(in, in.ReadVarLen());
    const auto bytes = in.ReadBytes(length);
    if (TMetaEvent* meta = newFixedMeta(arena_, type)) {
        meta->MetaType = type;
        // A body longer than its type defines keeps the defined fields, which come first;
        // the surplus is passed over.
        meta->SetFileData(bytes.first(std::min(bytes.size(), definedLength(type))));
        return meta;
    }
    std::unique_ptr<TStringEvent> text(arena_.Make<TStringEvent>(
        type, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    // A device-name event takes its port from its text, and text that PortByName cannot match
    // gives port 0.
    if (type == mtDeviceName) text->SetPort(env_.Ports->PortByName(text->Text));
    return text.release();
}

void TChunkReader::Read(TByteReader& in, TEventSink& sink) {
    // When recovering, damage becomes a dropped part instead of an exception.
    if (dropped_) {
        readRecovering(in, sink);
        return;
    }
    const auto id = in.ReadUpTo(4);
    // The id must be "MTrk" and four bytes must remain for the length; either failure throws
    // before any event is made.
    if (id.size() < 4 || std::memcmp(id.data(), "MTrk", 4) != 0 || in.Remaining() < 4)
        fail("Can't read chunk type");
    const uint32_t length = in.ReadBigEndian32();
    const size_t start = in.Position();
    // end is formed in 64 bits, so a length near 2^32 cannot wrap around below the start.
    const uint64_t end = uint64_t{start} + length;
    // An event takes three bytes or more but for a running-status message of one data byte.
    const size_t available = length < in.Remaining() ? length : in.Remaining();
    events_.clear();
    // The reservation is sized from the bytes actually present, so a huge declared length cannot
    // force a huge one; a 300-byte chunk reserves 100 slots.
    events_.reserve(available / 3);
    int32_t time = 0;
    uint8_t runningStatus = 0;
    try {
        while (in.Position() < end) {
            // Room first, so that no event is ever made without a slot to hold it.
            if (events_.size() == events_.capacity()) events_.reserve(2 * events_.size() + 16);
            events_.push_back(readEvent(in, time, runningStatus));
        }
        // An overrun is reported by its size: with end at 100 and the last event ending at 103,
        // the text ends in ":3".
        if (in.Position() != end) fail(invalidLengthText(in.Position() - end));
        sink.Take(events_);
    } catch (...) {
        freeEvents();
        throw;
    }
    // Slots the sink took are null, and deleting null does nothing.
    freeEvents();
}

std::string DroppedPartText(const TDroppedPart& part) {
    return "Track " + std::to_string(part.Track) + " from byte " + std::to_string(part.Offset) +
           ": " + part.Reason;
}

bool TChunkReader::ChunkFollows(TByteReader& in) {
    // When not recovering, a missing chunk is left for Read to report as its error.
    if (!dropped_ || atTrackChunk(in)) return true;
    const size_t at = in.Position();
    // The part is numbered chunksRead_, the chunk expected here, and placed at the offset where
    // its id should have stood.
    dropped_->push_back({chunksRead_, at, "Can't read chunk type"});
    seekTrackChunk(in, at + 1);
    return atTrackChunk(in);
}

void TChunkReader::readRecovering(TByteReader& in, TEventSink& sink) {
    if (!ChunkFollows(in)) return;
    // The chunk is counted before it is read, so a damaged chunk and the chunks after it keep
    // their file-order numbers.
    const int track = chunksRead_++;
    const size_t chunkStart = in.Position();
    // ChunkFollows has confirmed the id and at least eight bytes, so the id is skipped and the
    // length is read without further checks.
    in.Skip(4);
    const uint32_t length = in.ReadBigEndian32();
    const uint64_t end = uint64_t{in.Position()} + length;
    events_.clear();
    int32_t time = 0;
    uint8_t runningStatus = 0;
    // This holds the start of the event being read, which becomes the dropped part's offset when
    // that event fails.
    size_t eventStart = in.Position();
    std::string damage;
    try {
        try {
            while (in.Position() < end) {
                if (events_.size() == events_.capacity()) events_.reserve(2 * events_.size() + 16);
                eventStart = in.Position();
                events_.push_back(readEvent(in, time, runningStatus));
            }
        } catch (const EMidiReadError& e) {
            damage = e.what();
        }
        if (damage.empty() && in.Position() != end) {
            // The last event runs past the declared end: the length or the event is wrong, and
            // the event cannot be trusted either way.
            damage = invalidLengthText(in.Position() - end);
            delete events_.back();
            events_.pop_back();
        }
        if (!damage.empty()) {
            dropped_->push_back({track, eventStart, std::move(damage)});
            endAtDamage();
            // A wrong length puts the next chunk elsewhere than the length says.
            seekTrackChunk(in, chunkStart + 8);
        }
        // The kept events, ending with the added end of track, still go to the sink after damage.
        sink.Take(events_);
    } catch (...) {
        freeEvents();
        throw;
    }
    freeEvents();
}

void TChunkReader::endAtDamage() {
    // A chunk whose last kept event is already an end of track gets no second one.
    if (!events_.empty() && events_.back()->IsEndOfTrack()) return;
    events_.reserve(events_.size() + 1);  // room first: the event never lacks a slot
    events_.push_back(
        arena_.Make<TMetaEvent>(mtEndOfTrack, events_.empty() ? 0 : events_.back()->Time));
}

void TChunkReader::freeEvents() {
    for (TTrackEvent* event : events_)
        delete event;
    events_.clear();
}

namespace {

// The length is written as zero and patched once the body is out, since only then is it known.
void writeChunk(const TEventList& list, TByteWriter& out, int32_t startTime, int flagBit,
                const TTrackEvent* lead) {
    const TMidiEnvironment& env = list.Environment();
    out.WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("MTrk"), 4));
    const size_t lengthAt = out.Position();
    out.WriteBigEndian32(0);
    int32_t lastTime = startTime;
    uint8_t runningStatus = 0;
    // lastTime and runningStatus pass through every WriteTo in turn, so the lead event and the
    // listed events share one chain of delta times.
    if (lead) lead->WriteTo(out, lastTime, runningStatus, env);
    for (const TTrackEvent* e : list)
        if (e->FlagBit(flagBit)) e->WriteTo(out, lastTime, runningStatus, env);
    // The length counts the bytes after the length field: 20 bytes of events give Position() -
    // lengthAt - 4 = 20.
    out.PatchBigEndian32(lengthAt, static_cast<uint32_t>(out.Position() - lengthAt - 4));
}
}  // namespace

void ReadTrackChunk(TEventList& list, TByteReader& in, TChunkReader& reader) {
    TListSink sink(list);
    reader.Read(in, sink);
}

void ReadTrackChunk(TEventList& list, TByteReader& in) {
    TChunkReader reader(list.Environment());
    ReadTrackChunk(list, in, reader);
}

void WriteTrackChunk(const TEventList& list, TByteWriter& out, int32_t startTime) {
    // A chunk ends with exactly one end of track, after its last event: at the time the list's
    // own end gives when it has been placed, else at the last event.
    TEventList body(list.Environment());
    // body holds every event except the ends of track, so exactly one end of track is written, the
    // one added below.
    body.Reserve(list.Count());
    int32_t endTime = startTime;
    for (TTrackEvent* e : list) {
        if (!e->IsEndOfTrack()) {
            body.Append(e);
            // With events at 0 and 480 and a placed end of track at 960 the end goes at 960; with
            // only an unplaced end it goes at 480.
            endTime = std::max(endTime, e->Time);
        } else if (e->Time !=
                   std::numeric_limits<int32_t>::max()) {  // placed, not "the end of time"
            endTime = std::max(endTime, e->Time);
        }
    }
    // The end of track lives on the stack; a plain list does not own what it receives, so nothing
    // tries to free it.
    TMetaEvent end(mtEndOfTrack, endTime);
    body.Append(&end);
    // Bit 8, above 7, selects every event.
    writeChunk(body, out, startTime, 8, nullptr);
}

void WriteEventChunk(const TEventList& list, TByteWriter& out, int32_t startTime) {
    writeChunk(list, out, startTime, 8, nullptr);
}

void WriteSelectedChunk(const TEventList& list, TByteWriter& out, int32_t startTime, int flagBit,
                        int port) {
    std::unique_ptr<TStringEvent> deviceName;
    // A port of 0 or below writes no lead. CreateDeviceName may also give none, and then the chunk
    // starts with the selected events.
    if (port > 0) {
        deviceName = TStringEvent::CreateDeviceName(port, list.Environment());
        if (deviceName) deviceName->Time = startTime;
    }
    writeChunk(list, out, startTime, flagBit, deviceName.get());
}

TMidiHeader ReadHeader(TByteReader& in) {
    const auto id = in.ReadUpTo(8);
    if (id.size() < 8 || std::memcmp(id.data(), "MThd", 4) != 0 || in.Remaining() < 6)
        fail("Invalid Header");
    TMidiHeader header;
    header.Format = in.ReadBigEndian16();
    header.TrackCount = in.ReadBigEndian16();
    header.Division = in.ReadBigEndian16();
    return header;
}

uint16_t FileTrackCount(size_t tracks) {
    if (tracks > static_cast<size_t>(MaxFileTracks))
        throw EMidiWriteError("A MIDI file holds at most " + std::to_string(MaxFileTracks) +
                              " tracks; this song has " + std::to_string(tracks));
    return static_cast<uint16_t>(tracks);
}

void WriteHeader(TByteWriter& out, const TMidiHeader& header) {
    out.WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("MThd"), 4));
    // The header body is always six bytes.
    out.WriteBigEndian32(6);
    out.WriteBigEndian16(header.Format);
    out.WriteBigEndian16(header.TrackCount);
    out.WriteBigEndian16(header.Division);
}

namespace {

TMidiFile readFile(std::span<const uint8_t> bytes, const TMidiEnvironment& env,
                   std::vector<TDroppedPart>* dropped) {
    TByteReader in(bytes);
    const TMidiHeader header = ReadHeader(in);
    // Formats above 1 are refused before any track is read.
    if (header.Format > 1)
        fail("Format " + std::to_string(header.Format) +
             " file: Orvane only supports type 0 files");
    TMidiFile file;
    file.Format = header.Format;
    file.Division = header.Division;
    // The reservation is capped at 1024, so a header claiming 65535 tracks in a short input cannot
    // force a large allocation.
    file.Tracks.reserve(header.TrackCount < 1024 ? header.TrackCount : 1024);
    TChunkReader reader(env, dropped);
    // The loop stops at the header's count, or, when recovering, at the first chunk that cannot be
    // found; chunks past the count are never read.
    for (int i = 0; i < header.TrackCount && reader.ChunkFollows(in); ++i) {
        file.Tracks.push_back(std::make_unique<TCountedEventList>(env));
        ReadTrackChunk(*file.Tracks.back(), in, reader);
    }
    return file;
}

}  // namespace

TMidiFile TMidiFile::Read(std::span<const uint8_t> bytes, const TMidiEnvironment& env) {
    return readFile(bytes, env, nullptr);
}

TMidiFile TMidiFile::Recover(std::span<const uint8_t> bytes, std::vector<TDroppedPart>& dropped,
                             const TMidiEnvironment& env) {
    return readFile(bytes, env, &dropped);
}

std::vector<uint8_t> TMidiFile::Write() const {
    TByteWriter out;
    // FileTrackCount runs before WriteHeader, so a song with too many tracks throws before any
    // byte is written.
    WriteHeader(out, {Format, FileTrackCount(Tracks.size()), Division});
    for (const auto& track : Tracks)
        WriteTrackChunk(*track, out, 0);
    return out.TakeBytes();
}

}  // namespace cadenzo
