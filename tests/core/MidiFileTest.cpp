/*
 * Tests the Standard MIDI File reader and writer: the byte-exact output of the track writer, a
 * round trip through Write and Read, variable-length quantities, every event class, the text of
 * each read error, the recovery of damaged files and the binding of device names to ports. Small
 * helpers build files by hand. chunk wraps an event body in an MTrk header whose length can be
 * made wrong on purpose, file puts an MThd header in front, and chunkBody strips the chunk header
 * from the writer's output. The two parameterised suites take named byte cases, and PrintTo makes
 * gtest show the case name rather than the bytes.
 */
#include "core/MidiFile.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/Errors.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;
using Bytes = std::vector<uint8_t>;

// lengthAdjust is added to the true body size before it is written as the big-endian length, so -3
// on an 8-byte body declares 5 while all 8 bytes still follow.
Bytes chunk(const Bytes& events, int lengthAdjust = 0) {
    Bytes out = {'M', 'T', 'r', 'k'};
    const uint32_t length = static_cast<uint32_t>(static_cast<int>(events.size()) + lengthAdjust);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

// Only the low byte of the chunk count is filled in. The division is written big-endian, so the
// default 96 becomes 0x00 0x60.
Bytes file(int format, std::vector<Bytes> chunks, int division = 96) {
    Bytes out = {'M',
                 'T',
                 'h',
                 'd',
                 0,
                 0,
                 0,
                 6,
                 0,
                 static_cast<uint8_t>(format),
                 0,
                 static_cast<uint8_t>(chunks.size()),
                 static_cast<uint8_t>(division >> 8),
                 static_cast<uint8_t>(division)};
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Only EMidiReadError is caught; any other exception escapes and fails the test.
std::string readError(const Bytes& bytes) {
    try {
        TMidiFile::Read(bytes);
    } catch (const EMidiReadError& e) {
        return e.what();
    }
    return "no error";
}

Bytes chunkBody(const TEventList& list) {
    TByteWriter out;
    WriteTrackChunk(list, out, 0);
    // The first 8 bytes are the MTrk tag and the length.
    return Bytes(out.Bytes().begin() + 8, out.Bytes().end());
}

TEST(MidiFileWriter, UsesRunningStatusAcrossMetaEventsButNeverRightAfterSysEx) {
    TTestList list;
    list.Add(NoteOn(0, 0, 60, 100));
    list.Add(NoteOn(0, 0, 64, 100));
    list.Add(std::make_unique<TStringEvent>(mtMarker, "A", 0));
    list.Add(NoteOn(10, 0, 67, 100));
    list.Add(SysEx(10, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    list.Add(NoteOn(10, 0, 72, 100));
    list.Add(Program(20, 0, 5));
    // The end of track at tick 20 is written with delta 0, since the program change is already at
    // 20.
    list.Add(EndOfTrack(20));
    const Bytes expected = {0x00, 0x90, 60,   100,        // status written
                            0x00, 64,   100,              // running status
                            0x00, 0xFF, 0x06, 0x01, 'A',  // meta
                            0x0A, 67,   100,              // still running
                            0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09,
                            0x01, 0xF7, 0x00, 0x90, 72,   100,  // status again after sysex
                            0x0A, 0xC0, 5,                      // one data byte
                            0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(chunkBody(list), expected);
}

TEST(MidiFileWriter, WritesFixedMetaDataBigEndianAndLongDeltasWhole) {
    TTestList list;
    // 500000 is 0x07A120, which the writer puts out as three bytes, most significant first.
    list.Add(Tempo(0, 500000));
    auto smpte = std::make_unique<TMetaEvent>(mtSmpteOffset, 0);
    const uint8_t hms[5] = {0x60, 1, 2, 3, 4};
    smpte->SetFileData(hms);
    list.Add(std::move(smpte));
    list.Add(NoteOn(0x10000000, 0, 1, 1));  // needs five groups of seven bits
    // 0x10000000 is 1 << 28. Split into seven-bit groups from the top it is 1, 0, 0, 0, 0, written
    // as 0x81 0x80 0x80 0x80 0x00, with the high bit set on all groups but the last.
    const Bytes
        expected = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x54,
                    0x05, 0x60, 1,    2,    3,    4,    0x81, 0x80, 0x80, 0x80,
                    0x00, 0x90, 1,    1,    0x00, 0xFF, 0x2F, 0x00};  // a chunk always ends with
                                                                      // its end of track
    EXPECT_EQ(chunkBody(list), expected);
}

TEST(MidiFileReader, ReadsBackWhatTheWriterWrote) {
    TMidiFile original;
    original.Division = 480;
    // Each track holds one event of each kind the writer handles, on its own channel t.
    for (int t = 0; t < 3; ++t) {
        auto& track = *original.Tracks.emplace_back(std::make_unique<TCountedEventList>());
        track.Append(new TStringEvent(mtTrackName, "Track " + std::to_string(t)));
        track.Append(Control(0, t, 7, 100).release());
        track.Append(NoteOn(0, t, 60).release());
        track.Append(KeyPressure(5, t, 60, 20).release());
        track.Append(PitchBend(6, t, 1234).release());
        track.Append(NoteOff(480, t, 60).release());
        track.Append(SysEx(480, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}).release());
        track.Append(EndOfTrack(960).release());
    }
    const Bytes bytes = original.Write();
    const TMidiFile read = TMidiFile::Read(bytes);
    EXPECT_EQ(read.Format, 1);
    EXPECT_EQ(read.Division, 480);
    ASSERT_EQ(read.Tracks.size(), 3u);
    const auto& env = TMidiEnvironment::Default();
    for (size_t t = 0; t < 3; ++t) {
        ASSERT_EQ(read.Tracks[t]->Count(), original.Tracks[t]->Count());
        for (int i = 0; i < read.Tracks[t]->Count(); ++i) {
            const TTrackEvent& a = *(*original.Tracks[t])[i];
            const TTrackEvent& b = *(*read.Tracks[t])[i];
            EXPECT_EQ(a.Time, b.Time);
            EXPECT_EQ(a.Description(env), b.Description(env));
            // Each event is held by one list only, so building and reading must both leave its
            // reference count at 1.
            EXPECT_EQ(a.RefCount(), 1);
        }
    }
    // Writing the read file again must give the very same bytes, so the round trip neither loses
    // nor reorders anything.
    EXPECT_EQ(read.Write(), bytes);
}

// Delta times of one to five bytes, with nothing to a few bytes after them: the quantities
// taken whole where four bytes are left and those read a byte at a time agree.
TEST(MidiFileReader, ReadsDeltaTimesOfAnyLengthAtAnyDistanceFromTheEnd) {
    const std::pair<Bytes, uint32_t> quantities[] = {
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x81, 0x00}, 128},
        {{0xFF, 0x7F}, 16383},
        {{0x81, 0x80, 0x00}, 16384},
        {{0xFF, 0xFF, 0x7F}, 2097151},
        {{0x81, 0x80, 0x80, 0x00}, 2097152},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF},
        {{0x90, 0x80, 0x80, 0x80, 0x01}, 1},  // bits beyond 32 are dropped
    };
    for (const auto& [encoded, value] : quantities) {
        // The 0x55 padding must be left unread: Position stays at the end of the quantity.
        for (size_t after = 0; after < 5; ++after) {
            Bytes bytes = encoded;
            bytes.insert(bytes.end(), after, 0x55);
            TByteReader in(bytes);
            EXPECT_EQ(in.ReadVarLen(), value) << encoded.size() << " bytes, " << after << " after";
            EXPECT_EQ(in.Position(), encoded.size());
        }
        // Cut short by one byte, the quantity is a read error wherever it stands.
        TByteReader cut(std::span<const uint8_t>(encoded).first(encoded.size() - 1));
        EXPECT_THROW(cut.ReadVarLen(), EMidiReadError);
    }
}

TEST(MidiFileReader, ReadsEventsOfEveryClass) {
    // 0x83 0x60 is (3 << 7) | 0x60 = 384 + 96 = 480. 0xC3 is a program change on channel 3, with
    // one data byte.
    const Bytes body = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // tempo
                        0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,  // 3/4
                        0x00, 0xFF, 0x03, 0x03, 'A',  'b',  'c',         // name
                        0x00, 0xFF, 0x21, 0x01, 0x02,                    // port
                        0x00, 0xFF, 0x7F, 0x02, 0x00, 0x41,              // sequencer-specific
                        0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7,              // sysex
                        0x83, 0x60, 0xC3, 0x10,                          // delta 480, program
                        0x00, 0x90, 0x3C, 0x90,                          // data byte 90 read as 0
                        0x00, 0xFF, 0x2F, 0x00};
    const TMidiFile read = TMidiFile::Read(file(0, {chunk(body)}));
    const TEventList& list = *read.Tracks[0];
    // One event per event of the body, the end of track included.
    ASSERT_EQ(list.Count(), 9);
    EXPECT_NE(dynamic_cast<TTempoEvent*>(list[0]), nullptr);
    EXPECT_EQ(static_cast<TTempoEvent*>(list[0])->MicrosecondsPerQuarter(), 500000u);
    auto* signature = dynamic_cast<TMetroEvent*>(list[1]);
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->Numerator(), 3);
    EXPECT_EQ(signature->ClocksPerClick(), 24);
    EXPECT_EQ(static_cast<TStringEvent*>(list[2])->Text, "Abc");
    EXPECT_EQ(static_cast<TMetaEvent*>(list[3])->MetaData[0], 2);
    // The sequencer-specific meta is held as a string event whose text keeps the raw bytes, the
    // zero byte included.
    EXPECT_EQ(static_cast<TStringEvent*>(list[4])->Text, std::string("\x00\x41", 2));
    auto* sysex = static_cast<TSysExEvent*>(list[5]);
    // SysExLength counts the three payload bytes, while SysExData also holds the leading F0 at
    // index 0, so the F7 sits at index 3.
    EXPECT_EQ(sysex->SysExLength, 3);
    EXPECT_EQ(sysex->SysExData[0], 0xF0);
    EXPECT_EQ(sysex->SysExData[3], 0xF7);
    EXPECT_EQ(list[6]->Time, 480);
    EXPECT_EQ(list[6]->Status, 0xC3);
    EXPECT_EQ(list[6]->Data1, 0x10);
    // The stray 0x90 in velocity position is taken as 0, and a note on with velocity 0 counts as a
    // note off.
    EXPECT_EQ(list[7]->Data2, 0);
    EXPECT_TRUE(list[7]->IsNoteOff());
    EXPECT_TRUE(list[8]->IsEndOfTrack());
}

TEST(MidiFileReader, KeepsTheDefinedFieldsOfAnOverlongFixedMetaAndStaysInStep) {
    // The key signature declares 7 data bytes where two are defined. The reader keeps the first
    // two and skips the other five, so the note after it is read from the right offset.
    const Bytes body = {0x00, 0xFF, 0x59, 0x07, 0xFD, 0x01, 9, 9, 9, 9, 9, 0x00, 0x90, 0x3C, 0x40};
    const TMidiFile read = TMidiFile::Read(file(1, {chunk(body)}));
    ASSERT_EQ(read.Tracks[0]->Count(), 2);
    EXPECT_EQ((*read.Tracks[0])[0]->Description(TMidiEnvironment::Default()),
              "Key Signature C Minor");
    EXPECT_EQ((*read.Tracks[0])[1]->Status, 0x90);
}

// One named read-error case: the whole file and the exact text that its EMidiReadError must carry.
struct ErrorCase {
    const char* name;
    Bytes bytes;
    const char* text;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReadErrors, CarryTheirText) {
    EXPECT_EQ(readError(GetParam().bytes), GetParam().text);
}

// A chunk that fails hands over none of the events read before the failure: they are freed
// (the sanitizer build sees a leak otherwise) and the list stays empty.
TEST_P(ReadErrors, HandNoEventOfTheFailedChunkToTheList) {
    const Bytes& bytes = GetParam().bytes;
    // Cases shorter than the 14-byte header have no chunks to try.
    if (bytes.size() < 14) return;
    // Chunks are read straight after the header, each into a fresh list, until one throws or the
    // bytes run out.
    TByteReader in(std::span<const uint8_t>(bytes).subspan(14));
    while (!in.AtEnd()) {
        TTestList list;
        try {
            ReadTrackChunk(list, in);
        } catch (const EMidiReadError&) {
            EXPECT_TRUE(list.Empty());
            break;
        }
    }
}

std::vector<ErrorCase> errorCases() {
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    Bytes notMidi = {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'M', 'I', 'D', 'I', 0, 0};
    Bytes shortHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    Bytes foreignChunk = file(1, {});
    // Byte 11 is the low byte of the chunk count. The header now claims one chunk, and the first
    // chunk found is a foreign one.
    foreignChunk[11] = 1;
    const Bytes alien = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
    foreignChunk.insert(foreignChunk.end(), alien.begin(), alien.end());
    const Bytes mtrk = chunk(note);
    foreignChunk.insert(foreignChunk.end(), mtrk.begin(), mtrk.end());
    Bytes twoClaimedOneThere = file(1, {chunk(note)});
    // The header claims two chunks, but the file ends after the first.
    twoClaimedOneThere[11] = 2;
    // The first three cases fail at the header. Truncated declares 8 bytes where only 3 follow.
    // StatusF1 and EscapeF7 use system statuses that the reader does not take. DataWithoutStatus
    // starts with a data byte and has no status to repeat. The last two cases declare lengths far
    // beyond the bytes that are there.
    return {
        {"NotMidi", notMidi, "Invalid Header"},
        {"Empty", {}, "Invalid Header"},
        {"ShortHeader", shortHeader, "Invalid Header"},
        {"Format2", file(2, {chunk(note)}), "Format 2 file: Orvane only supports type 0 files"},
        {"ForeignChunkFirst", foreignChunk, "Can't read chunk type"},
        {"MissingChunk", twoClaimedOneThere, "Can't read chunk type"},
        // The declared length ends 3 bytes before the last event does.
        {"LastEventRunsPast", file(1, {chunk(note, -3), Bytes{0, 0, 0}}),
         "Read Error: Invalid Track Length:3"},
        {"Truncated", file(1, {chunk({0x00, 0x90, 0x3C}, 5)}), "Read Error"},
        {"StatusF1", file(1, {chunk({0x00, 0xF1, 0x00})}), "Event not handled"},
        {"EscapeF7", file(1, {chunk({0x00, 0xF7, 0x01, 0x00})}), "Event not handled"},
        {"DataWithoutStatus", file(1, {chunk({0x00, 0x3C, 0x40})}), "Event not handled"},
        {"SysExClaimsMoreThanThere", file(1, {chunk({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0xF7})}),
         "Read Error"},
        {"TextClaimsMoreThanThere", file(1, {chunk({0x00, 0xFF, 0x01, 0x7F, 'a'})}), "Read Error"},
    };
}

// The lambda names each instance after its case, so a failure report says which file failed.
INSTANTIATE_TEST_SUITE_P(Files, ReadErrors, testing::ValuesIn(errorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Recovering a damaged file keeps, in each track chunk, exactly the complete events before the
// damage, ends the track there and names what was left out; the tracks after it are read on.
struct DamageCase {
    const char* name;
    Bytes bytes;
    std::vector<std::vector<std::string>> tracks;  // each event as "tick status [data]"
    std::vector<std::string> dropped;              // "track offset reason"
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// A meta prints as its tick and FF with the type; any other event prints as tick, status in hex
// and both data bytes in decimal. For example, a note on at tick 0 for key 0x3C with velocity 0x40
// gives "0 90 60 64".
std::string eventText(const TTrackEvent& e) {
    char text[32];
    if (e.IsMeta())
        std::snprintf(text, sizeof text, "%d FF%02X", e.Time,
                      static_cast<const TMetaEvent&>(e).MetaType);
    else
        std::snprintf(text, sizeof text, "%d %02X %d %d", e.Time, e.Status, e.Data1, e.Data2);
    return text;
}

class RecoveredFiles : public testing::TestWithParam<DamageCase> {};

TEST_P(RecoveredFiles, KeepEveryCompleteEventBeforeTheDamage) {
    std::vector<TDroppedPart> dropped;
    // Recover does not throw for these cases; it appends one part to dropped for each damaged
    // place.
    const TMidiFile read = TMidiFile::Recover(GetParam().bytes, dropped);
    std::vector<std::vector<std::string>> tracks;
    for (const auto& track : read.Tracks) {
        std::vector<std::string>& events = tracks.emplace_back();
        for (const TTrackEvent* e : *track)
            events.push_back(eventText(*e));
    }
    EXPECT_EQ(tracks, GetParam().tracks);
    std::vector<std::string> parts;
    for (const TDroppedPart& part : dropped)
        parts.push_back(std::to_string(part.Track) + " " + std::to_string(part.Offset) + " " +
                        part.Reason);
    EXPECT_EQ(parts, GetParam().dropped);
    // What was kept is a sound file.
    EXPECT_EQ(TMidiFile::Read(read.Write()).Tracks.size(), read.Tracks.size());
}

std::vector<DamageCase> damageCases() {
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes program = {0x00, 0xC1, 0x05, 0x00, 0xFF, 0x2F, 0x00};
    const std::vector<std::string> programTrack = {"0 C1 5 0", "0 FF2F"};
    // Note on, note off 16 ticks later, and a note on cut off after its status.
    Bytes truncated =
        file(1, {chunk({0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x00, 0x00, 0x90}, 6)});
    Bytes alien =
        file(1, {chunk(note), Bytes{'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2}, chunk(program)});
    // file counted all three byte blocks as chunks, so the count is set back to the two MTrk
    // chunks.
    alien[11] = 2;  // two tracks, with a chunk of another kind between them
    Bytes twoClaimedOneThere = file(1, {chunk(note)});
    twoClaimedOneThere[11] = 2;
    // Offsets count from the start of the file, so the first event of the first chunk is at 22. In
    // WrongChunkLength the end of track starts at 26. In BadRunningStatus the event after the
    // 5-byte text event starts at 27, and the track is ended at tick 0, not 5. A foreign or
    // missing chunk is reported at 30, just past the 8-byte first chunk.
    return {
        {"TruncatedChunk",
         truncated,
         {{"0 90 60 64", "16 80 60 0", "16 FF2F"}},
         {"0 30 Read Error"}},
        // The declared length ends inside the end of track; the next chunk is found after it.
        {"WrongChunkLength",
         file(1, {chunk(note, -3), chunk(program)}),
         {{"0 90 60 64", "0 FF2F"}, programTrack},
         {"0 26 Read Error: Invalid Track Length:3"}},
        // A data byte with no status to repeat, in a chunk whose length is right.
        {"BadRunningStatus",
         file(1, {chunk({0x00, 0xFF, 0x01, 0x01, 'a', 0x05, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
                  chunk(program)}),
         {{"0 FF01", "0 FF2F"}, programTrack},
         {"0 27 Event not handled"}},
        {"ChunkThatIsNotMTrk",
         alien,
         {{"0 90 60 64", "0 FF2F"}, programTrack},
         {"1 30 Can't read chunk type"}},
        {"MetaLengthPastTheEndOfTheFile",
         file(1, {chunk({0x00, 0x90, 0x3C, 0x40, 0x08, 0xFF, 0x01, 0x7F, 'a'})}),
         {{"0 90 60 64", "0 FF2F"}},
         {"0 26 Read Error"}},
        // The text runs over the next chunk's header, which is found all the same.
        {"MetaLengthPastTheEndOfTheChunk",
         file(1, {chunk({0x00, 0x90, 0x3C, 0x40, 0x08, 0xFF, 0x01, 0x10, 'a'}), chunk(program)}),
         {{"0 90 60 64", "0 FF2F"}, programTrack},
         {"0 26 Read Error: Invalid Track Length:15"}},
        {"MissingChunk",
         twoClaimedOneThere,
         {{"0 90 60 64", "0 FF2F"}},
         {"1 30 Can't read chunk type"}},
        {"Intact",
         file(1, {chunk(note), chunk(program)}),
         {{"0 90 60 64", "0 FF2F"}, programTrack},
         {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, RecoveredFiles, testing::ValuesIn(damageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecoveredFiles, StillRefuseAHeaderThatCannotBeRead) {
    std::vector<TDroppedPart> dropped;
    // Recover still throws, as Read does, for a four-byte file and for a format-2 header.
    EXPECT_THROW(TMidiFile::Recover(Bytes{'R', 'I', 'F', 'F'}, dropped), EMidiReadError);
    EXPECT_THROW(TMidiFile::Recover(file(2, {}), dropped), EMidiReadError);
}

// A port directory with two ports, 0 and 1, each with a fixed display name and no reset message.
class TwoPorts final : public TPortDirectory {
public:
    int PortCount() const override { return 2; }
    std::string PortDisplayName(int port) const override {
        return port ? "JACK Synth" : "FluidSynth";
    }
    const TSysExEvent* PortResetMessage(int) const override { return nullptr; }
};

TEST(DeviceNames, BindToTheNamedPortAndAreWrittenWithItsName) {
    TwoPorts ports;
    TMidiEnvironment env;
    env.Ports = &ports;
    // Each device name text and the port it must bind to. A port's display name matches regardless
    // of case, and texts that bind to nothing fall back to port 0.
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"jack synth", 1}, {"1", 1}, {"2", 2}, {"3", 0}, {"Somewhere", 0}};
    for (const auto& [text, port] : cases) {
        Bytes body = {0x00, 0xFF, 0x09, static_cast<uint8_t>(text.size())};
        body.insert(body.end(), text.begin(), text.end());
        const TMidiFile read = TMidiFile::Read(file(1, {chunk(body)}), env);
        auto* name = static_cast<TStringEvent*>((*read.Tracks[0])[0]);
        EXPECT_EQ(name->MetaValue(), port) << text;
        EXPECT_EQ(name->Port, port) << text;
    }
    TTestList list(env);
    auto* named = list.Add(std::make_unique<TStringEvent>(mtDeviceName, "old name"));
    named->SetPort(1);
    auto* unknown = list.Add(std::make_unique<TStringEvent>(mtDeviceName, "Gone Device"));
    unknown->SetPort(5);
    // DataText gives the bound port's display name rather than the stored text.
    EXPECT_EQ(named->DataText(env), "JACK Synth");
    EXPECT_EQ(unknown->DataText(env), "Gone Device");  // a missing port keeps the text read
    // With WritePortNumbers set, the port is written as its number.
    env.WritePortNumbers = true;
    EXPECT_EQ(named->DataText(env), "1");
    // No device name is made for a port outside the directory.
    EXPECT_EQ(TStringEvent::CreateDeviceName(7, env), nullptr);
    EXPECT_EQ(TStringEvent::CreateDeviceName(1, env)->Text, "JACK Synth");
}

TEST(WriteSelectedChunk, WritesFlaggedEventsLedByTheDeviceName) {
    TwoPorts ports;
    TMidiEnvironment env;
    env.Ports = &ports;
    TTestList list(env);
    auto* picked = list.Add(NoteOn(100, 0, 60));
    list.Add(NoteOn(110, 0, 62));
    picked->Flags |= efRowMark;
    TByteWriter out;
    // Only the flagged note is written. Read back, a device name for port 1 leads at tick 0, and
    // the note at tick 100 comes out at 4, which is 96 ticks earlier.
    WriteSelectedChunk(list, out, 96, 7, 1);
    TByteReader in(out.Bytes());
    TTestList read(env);
    ReadTrackChunk(read, in);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(static_cast<TStringEvent*>(read[0])->Text, "JACK Synth");
    EXPECT_EQ(read[0]->Time, 0);
    EXPECT_EQ(read[1]->Time, 4);
    EXPECT_EQ(read[1]->Data1, 60);
}

}  // namespace
}  // namespace cadenzo
