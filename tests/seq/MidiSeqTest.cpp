/*
 * Tests how a TMidiSeq loads, classifies, describes and saves a song. Songs are built with TSong
 * and read through LoadBytes, LoadFile or RecoverFile. The tests then check track types, channels,
 * ports, setup values and display texts. Failed loads and saves are checked for the state they
 * leave: a new song, a recoverable flag, or an unchanged file name. The saving tests read the
 * written bytes back and check each track's end of track.
 */
#include "seq/MidiSeq.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// Starts at track 1, so the conductor's type is checked on its own and the list lines up with each
// case's types.
std::vector<int> trackTypes(const TMidiSeq& seq) {
    std::vector<int> types;
    for (int i = 1; i < seq.TrackCount(); ++i)
        types.push_back(seq.Track(i).TrackType);
    return types;
}

TEST(Classification, SortsTracksSharingAPortAndChannel) {
    struct Case {
        const char* name;
        std::function<void(TSong&)> build;
        std::vector<int> types;
    };
    const std::vector<Case> cases = {
        {"apart in time: the later one is Delayed",
         [](TSong& s) {
             s.Add(1, NoteOn(0, 0, 60)).Add(1, NoteOff(480, 0, 60));
             s.Add(2, NoteOn(960, 0, 62)).Add(2, NoteOff(1440, 0, 62));
         },
         {ttPrimary, ttDelayed}},
        {"overlapping: the later one is Reflected",
         [](TSong& s) {
             s.Add(1, NoteOn(0, 0, 60)).Add(1, NoteOff(960, 0, 60));
             s.Add(2, NoteOn(480, 0, 62)).Add(2, NoteOff(1440, 0, 62));
         },
         {ttPrimary, ttReflected}},
        {"overlapping with its own setup: Conflicting",
         [](TSong& s) {
             s.Add(1, NoteOn(0, 0, 60)).Add(1, NoteOff(960, 0, 60));
             s.Add(2, Control(0, 0, 7, 90)).Add(2, NoteOn(480, 0, 62)).Add(2, NoteOff(1440, 0, 62));
         },
         {ttPrimary, ttConflicting}},
        {"controls before the first note: Conflicting",
         [](TSong& s) {
             s.Add(1, NoteOn(480, 0, 60)).Add(1, NoteOff(960, 0, 60));
             s.Add(2, Control(0, 0, 7, 90));
         },
         {ttPrimary, ttConflicting}},
        {"controls after the first note: Control",
         [](TSong& s) {
             s.Add(1, NoteOn(0, 0, 60)).Add(1, NoteOff(960, 0, 60));
             s.Add(2, Control(500, 0, 7, 90));
         },
         {ttPrimary, ttControl}},
        {"first notes together: the earlier track in the song goes first",
         [](TSong& s) {
             s.On(1).Control(0, 7, 90).Note(480, 60, 480);
             s.On(2).Note(480, 62, 480);
             // Track 3's note at 0 comes first and makes it Primary. Tracks 1 and 2 both start at
             // 480, and track 1, earlier in the song, gets Delayed while track 2 gets Reflected.
             s.On(3).Note(0, 64, 100);
         },
         {ttDelayed, ttReflected, ttPrimary}},
        {"other channels, several channels, system exclusive only",
         [](TSong& s) {
             s.Add(1, NoteOn(0, 0, 60));
             s.Add(2, NoteOn(0, 1, 60)).Add(2, NoteOn(0, 2, 60));
             s.Add(3, SysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
         },
         {ttPrimary, ttMultichannel, ttSysEx}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSong song;
        // Track count includes the conductor, so a case listing three track types gets four
        // tracks.
        song.Tracks(3 + (c.types.size() > 2 ? 1 : 0));
        c.build(song);
        TMidiSeq seq;
        ASSERT_TRUE(seq.LoadBytes(song.Bytes())) << seq.LastLoadError;
        std::vector<int> expected = c.types;
        // Tracks that a case does not list are padded with ttNone, so each case names only the
        // types it cares about.
        expected.resize(static_cast<size_t>(seq.TrackCount() - 1), ttNone);
        EXPECT_EQ(trackTypes(seq), expected);
        EXPECT_EQ(seq.Conductor().TrackType, ttTempo);
    }
}

TEST(Classification, GroupsAPortBeyondTheLastWithPortZero) {
    TSong song;
    song.Tracks(3);
    auto port = std::make_unique<TMetaEvent>(mtPort);
    port->MetaLength = 1;
    port->MetaData[0] = 5;
    song.Add(1, NoteOn(0, 0, 60)).Add(1, NoteOff(100, 0, 60));
    // A port meta event with value 5 is put before track 2's notes.
    song.Add(2, std::move(port)).Add(2, NoteOn(200, 0, 62)).Add(2, NoteOff(300, 0, 62));
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(song.Bytes()));
    EXPECT_EQ(seq.Track(2).Port, 5);
    // The track keeps port 5 but is grouped with port 0. It shares a channel with track 1 and
    // starts after track 1 ends at 100, so it is Delayed.
    EXPECT_EQ(trackTypes(seq), (std::vector<int>{ttPrimary, ttDelayed}));
}

TEST(MidiSeq, AFileThatCannotBeReadLeavesANewSong) {
    TMidiSeq seq;
    TChangeLog log(seq);
    std::vector<uint8_t> format2 = TSong().Bytes();
    // Byte 9 is the low byte of the format field in the MThd header, which comes after the 4-byte
    // id and the 4-byte length.
    format2[9] = 2;
    EXPECT_FALSE(seq.LoadBytes(format2));
    EXPECT_EQ(seq.LastLoadError, "Format 2 file: Orvane only supports type 0 files");
    EXPECT_FALSE(seq.LastLoadRecoverable);
    EXPECT_EQ(log.Count(&TSequenceChange::Song), 1);
    // The failed load leaves a new song: format 1, division 768, a conductor and one empty track,
    // reported as one Song change.
    EXPECT_EQ(seq.Format, 1);
    EXPECT_EQ(seq.Division, 768);
    ASSERT_EQ(seq.TrackCount(), 2);
    EXPECT_EQ(seq.Track(1).Count(), 1);  // its end of track
    EXPECT_TRUE(seq.Track(1).Count() == 1 && seq.Track(1)[0]->IsEndOfTrack());

    std::vector<uint8_t> overrun = TSong().Add(0, NoteOn(0, 0, 60)).Bytes();
    // The header chunk takes 14 bytes, so bytes 18 to 21 hold the first track chunk's length and
    // byte 21 is its lowest byte.
    overrun[21] -= 3;  // the chunk length, low byte
    EXPECT_FALSE(seq.LoadBytes(overrun));
    EXPECT_EQ(seq.LastLoadError, "Read Error: Invalid Track Length:3");
    EXPECT_TRUE(seq.LastLoadRecoverable);
    // Track(2) lies beyond the last track and throws rather than returning a track.
    EXPECT_THROW(seq.Track(2), ECadenzoError);
}

TEST(MidiSeq, RecoversADamagedFileAsAnUntitledModifiedSong) {
    std::vector<uint8_t> bytes = TSong()
                                     .Add(1, NoteOn(0, 0, 60))
                                     .Add(1, NoteOff(480, 0, 60))
                                     .Add(2, Program(0, 1, 5))
                                     .Bytes();
    // The truncated file ends inside track 2, so a plain load fails but is marked recoverable.
    bytes.resize(bytes.size() - 4);  // the last track's end of track
    const std::string path = testing::TempDir() + "recover-damaged.mid";
    WriteFileAtomically(path, bytes);

    TMidiSeq seq;
    EXPECT_FALSE(seq.LoadFile(path));
    EXPECT_TRUE(seq.LastLoadRecoverable);
    TChangeLog log(seq);
    std::vector<TDroppedPart> dropped;
    ASSERT_TRUE(seq.RecoverFile(path, dropped));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(DroppedPartText(dropped[0]),
              "Track 2 from byte " + std::to_string(bytes.size()) + ": Read Error");
    EXPECT_TRUE(seq.Modified);
    EXPECT_EQ(seq.FileName, "");
    EXPECT_EQ(log.Count(&TSequenceChange::Song), 1);
    ASSERT_EQ(seq.TrackCount(), 3);
    EXPECT_TRUE(seq.Track(1).HasNotes());
    // 0xC1 is a program change on channel 1, the only event on track 2 to survive recovery.
    EXPECT_EQ(seq.Track(2)[0]->Status, 0xC1);
    std::remove(path.c_str());
}

TEST(MidiSeq, SummarisesNamesChannelsAndPorts) {
    TSong song;
    song.Tracks(3);
    song.Add(0, std::make_unique<TStringEvent>(mtTrackName, "Song"))
        .Add(0, std::make_unique<TStringEvent>(mtCopyright, "(c) us"))
        .Add(0, Tempo(0, 400000));
    song.Add(1, std::make_unique<TStringEvent>(mtTrackName, "Bass"))
        .Add(1, Control(0, 4, 7, 100))
        .Add(1, Program(0, 4, 33))
        .Add(1, NoteOn(10, 4, 40))
        .Add(1, Control(20, 4, 7, 90))
        .Add(1, NoteOff(30, 4, 40));
    song.Add(2, std::make_unique<TMetaEvent>(mtChannelPrefix))
        .Add(2, std::make_unique<TStringEvent>(mtText, "x"));
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(song.Bytes()));
    EXPECT_EQ(seq.TrackDisplayName(0), "0 - Song");
    EXPECT_EQ(seq.Conductor().Copyright, "(c) us");
    EXPECT_EQ(seq.TrackDisplayName(1), "1 - Bass");
    EXPECT_EQ(seq.TrackDisplayName(2), "2");
    const TTrack& bass = seq.Track(1);
    EXPECT_EQ(bass.Channel, 4);
    EXPECT_EQ(bass.FirstNoteTime(), 10);
    EXPECT_EQ(bass.LastNoteTime(), 30);
    // Two volumes are set on channel 4: 100 at 0 and 90 at 20, after the note at 10. Only the
    // first goes into the setup; the later one sets the controls bit in LateKinds.
    EXPECT_EQ(bass.Setup.Get(7)->Data2, 100);  // the first volume, before the first note
    EXPECT_EQ(bass.Setup.Get(ckProgramChange)->Data1, 33);
    EXPECT_TRUE(bass.LateKinds & KindBit(catControls));
    // The channel prefix meta event carries no data, so its channel reads as 0.
    EXPECT_EQ(seq.Track(2).Channel, 0);  // from the channel prefix
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(0), 400000u);

    EXPECT_EQ(seq.TrackChooserTexts(),
              (std::vector<std::string>{"0 - Song", "1 - Bass (0-5)", "2 (0-1)"}));
    // The song ends with its last note off at 30.
    EXPECT_EQ(seq.EndOfSong(), 30);

    TMidiSeq fresh;
    EXPECT_EQ(fresh.TrackDisplayName(0), "0 - \"Tempo Map\"");
    EXPECT_EQ(fresh.EndOfSong(), 0);
}

TEST(MidiSeq, FindsAFreeChannelOnAPort) {
    TSong song;
    song.Tracks(17);
    for (int channel = 0; channel < 15; ++channel)
        song.Add(channel + 1, NoteOn(0, channel, 60));
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(song.Bytes()));
    // Channels 0 to 14 are in use on port 0, so 15 is the free one.
    EXPECT_EQ(seq.FreeChannel(0), 15);
    // Track 3 plays channel 2. Passing that track leaves its channel out of the count, so 2 comes
    // back as free.
    EXPECT_EQ(seq.FreeChannel(0, &seq.Track(3)), 2);
    EXPECT_EQ(seq.FreeChannel(1), 0);
    TSong full;
    full.Tracks(18);
    for (int channel = 0; channel < 16; ++channel)
        full.Add(channel + 1, NoteOn(0, channel, 60));
    ASSERT_TRUE(seq.LoadBytes(full.Bytes()));
    // With all 16 channels of port 0 in use, the answer is 0.
    EXPECT_EQ(seq.FreeChannel(0), 0);
}

TEST(MidiSeq, GivesTheKeyboardTrackAFreeChannel) {
    TMidiSeq seq;
    EXPECT_EQ(seq.KeyboardTrack().Channel, 1);  // the new song's track has channel 1
    EXPECT_EQ(&seq.EditTrack(0), &seq.KeyboardTrack());
    EXPECT_EQ(&seq.EditTrack(1), &seq.Track(1));
    EXPECT_EQ(seq.KeyboardTrack().TrackType, ttKeyboard);
    EXPECT_EQ(seq.KeyboardTrack().Values[7], 100);
    // 8192 is the middle of the 14-bit pitch bend range, meaning no bend.
    EXPECT_EQ(seq.KeyboardTrack().Values[ckPitchBend], 8192);
    TSong song;
    song.Tracks(3);
    song.Add(1, NoteOn(0, 0, 60)).Add(2, NoteOn(0, 1, 60));
    ASSERT_TRUE(seq.LoadBytes(song.Bytes()));
    // Channels 0 and 1 are now taken, so the keyboard track moves to 2.
    EXPECT_EQ(seq.KeyboardTrack().Channel, 2);
}

TEST(MidiSeq, KeepsTheProgramsOwnTrackSettingsOutOfTheEventsAndWritesThemBack) {
    TSnap snap;
    snap.Interval = siEighth;
    snap.Enabled = true;
    TRealTimeSettings realTime;
    realTime.TranspositionType = 2;
    realTime.IntervalSet = 0xAB5;
    realTime.BaseNote = 60;
    TSong song;
    song.Tracks(2);
    const auto record = realTime.Bytes();
    song.Add(1, MakeTrackSetting(tsRealTime, record))
        .Add(1, MakeTrackValue(960))
        .Add(1, MakeSnapSettings(snap))
        .Add(1, NoteOn(0, 0, 60))
        .Add(1, EndOfTrack(100));
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(song.Bytes()));
    const TTrack& track = seq.Track(1);
    // The three settings events are taken out of the list, leaving only the note on and the end of
    // track.
    EXPECT_EQ(track.Count(), 2);
    EXPECT_TRUE(track.States & tsHasSettings);
    EXPECT_EQ(track.Resolution, 960);
    ASSERT_TRUE(track.Snap);
    EXPECT_EQ(*track.Snap, snap);
    EXPECT_EQ(track.RealTime, realTime);

    const std::vector<uint8_t> saved = seq.SaveBytes();
    TMidiSeq again;
    ASSERT_TRUE(again.LoadBytes(saved));
    EXPECT_EQ(again.Track(1).RealTime, realTime);
    EXPECT_EQ(again.Track(1).Resolution, 960);
    // A second save gives the same bytes, so the settings survive a load and save round trip
    // unchanged.
    EXPECT_EQ(again.SaveBytes(), saved);
}

TEST(MidiSeq, SavingPutsEachEndOfTrackAfterTheLastEvent) {
    TSong song;
    song.Tracks(2);
    song.Add(1, NoteOn(0, 0, 60))
        .Add(1, EndOfTrack(50))
        .Add(1, NoteOff(100, 0, 60))
        .Add(1, EndOfTrack(900));
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(song.Bytes()));
    const TMidiFile saved = TMidiFile::Read(seq.SaveBytes());
    ASSERT_EQ(saved.Tracks.size(), 2u);
    ASSERT_EQ(saved.Tracks[1]->Count(), 3);
    EXPECT_TRUE((*saved.Tracks[1])[2]->IsEndOfTrack());
    // The early end of track at 50 is dropped and the later one at 900 is not kept either, so the
    // end of track lands at 100, the time of the last note off.
    EXPECT_EQ((*saved.Tracks[1])[2]->Time, 100);
    EXPECT_TRUE((*saved.Tracks[0])[0]->IsEndOfTrack());  // an empty conductor gets one too
}

// A new song in the event list: its tracks end at tick 0, and the saved file ends every chunk
// with its end of track.
TEST(MidiSeq, ANewSongEndsWhereItsEventsEndAndSavesWholeChunks) {
    TMidiSeq seq;
    seq.SetViewMode(vmEventList);
    seq.ResetToNew();
    for (int i = 0; i < seq.TrackCount(); ++i) {
        ASSERT_FALSE(seq.Track(i).Empty()) << i;
        EXPECT_TRUE(seq.Track(i).Last()->IsEndOfTrack()) << i;
        EXPECT_EQ(seq.Track(i).Last()->Time, 0) << i;
    }
    const std::vector<uint8_t> bytes = seq.SaveBytes();
    TByteReader in(bytes);
    ReadHeader(in);
    int chunks = 0;
    while (in.Remaining() > 0) {
        const auto id = in.ReadUpTo(4);
        const uint32_t length = in.ReadBigEndian32();
        const auto body = in.ReadUpTo(length);
        ASSERT_EQ(std::string(id.begin(), id.end()), "MTrk");
        ASSERT_GE(body.size(), 4u);
        // Each chunk must end with delta 0 followed by the end of track meta event, FF 2F 00.
        EXPECT_EQ(std::vector<uint8_t>(body.end() - 4, body.end()),
                  (std::vector<uint8_t>{0x00, 0xFF, 0x2F, 0x00}))
            << "chunk " << chunks;
        ++chunks;
    }
    // Two chunks are expected, the conductor and the one track of the new song.
    EXPECT_EQ(chunks, 2);
}

TEST(MidiSeq, ASaveThatFailsLeavesTheSongUnsaved) {
    TMidiSeq seq;
    seq.SetTrackString(seq.Track(1), tsTrackName, "Lead");
    ASSERT_TRUE(seq.Modified);
    // The folder does not exist, so the write throws. The song stays modified and keeps no file
    // name, so it still reads as unsaved.
    EXPECT_THROW(seq.SaveFile("/no-such-folder/song.mid"), ECadenzoError);
    EXPECT_TRUE(seq.Modified);
    EXPECT_EQ(seq.FileName, "");
}

}  // namespace
}  // namespace cadenzo
