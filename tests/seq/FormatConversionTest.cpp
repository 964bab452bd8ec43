#include <gtest/gtest.h>

#include <cstdio>

#include "core/Errors.h"
#include "core/MidiFile.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

std::unique_ptr<TStringEvent> Text(int32_t time, uint8_t type, const std::string& text) {
    return std::make_unique<TStringEvent>(type, text, time);
}
std::unique_ptr<TMetaEvent> OneByteMeta(int32_t time, uint8_t type, int value) {
    auto e = std::make_unique<TMetaEvent>(type, time);
    e->SetFileData(std::vector<uint8_t>{static_cast<uint8_t>(value)});
    return e;
}
std::unique_ptr<TMetaEvent> PortMeta(int32_t time, int port) {
    return OneByteMeta(time, mtPort, port);
}
std::unique_ptr<TMetaEvent> ChannelPrefix(int32_t time, int channel) {
    return OneByteMeta(time, mtChannelPrefix, channel);
}
std::unique_ptr<TMetaEvent> SequenceNumber(int32_t time, int number) {
    auto e = std::make_unique<TMetaEvent>(mtSequenceNumber, time);
    e->SetFileData(
        std::vector<uint8_t>{static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)});
    return e;
}
std::unique_ptr<TMetroEvent> Meter(int32_t time) {
    auto e = std::make_unique<TMetroEvent>();
    e->Time = time;
    return e;
}

std::vector<std::string> briefs(const TEventList& list, bool withEnd = true) {
    std::vector<std::string> lines;
    for (const TTrackEvent* e : list)
        if (withEnd || !e->IsEndOfTrack()) lines.push_back(brief(*e));
    return lines;
}

// The single track of a format-0 file, read back from its bytes.
std::vector<std::string> singleTrackOf(const std::vector<uint8_t>& bytes) {
    const TMidiFile file = TMidiFile::Read(bytes);
    EXPECT_EQ(file.Format, 0);
    if (file.Tracks.size() != 1) {
        ADD_FAILURE() << file.Tracks.size() << " track chunks";
        return {};
    }
    return briefs(*file.Tracks[0]);
}

void expectEveryEventHeldOnce(const TMidiSeq& seq) {
    for (int i = 0; i < seq.TrackCount(); ++i)
        for (const TTrackEvent* e : seq.Track(i))
            EXPECT_EQ(e->RefCount(), 1) << "track " << i << ": " << brief(*e);
}

// Each event of the song with how many hold it (its track, and the undo history when an edit
// kept it).
std::vector<std::pair<const TTrackEvent*, int>> holders(const TMidiSeq& seq) {
    std::vector<std::pair<const TTrackEvent*, int>> held;
    for (int i = 0; i < seq.TrackCount(); ++i)
        for (const TTrackEvent* e : seq.Track(i))
            held.emplace_back(e, e->RefCount());
    return held;
}

// A conductor with its own name and copyright, a piano whose header goes with its first note,
// and a bass whose three header texts go with its program change at 480.
TSong threeTrackSong() {
    TSong song;
    song.Add(0, Text(0, mtTrackName, "Song"))
        .Add(0, Text(0, mtCopyright, "(c) us"))
        .Add(0, Tempo(0, 500000))
        .Add(0, Text(960, mtMarker, "B"))
        .Add(0, EndOfTrack(960));
    song.Add(1, Text(0, mtTrackName, "Piano"))
        .Add(1, PortMeta(0, 0))
        .Add(1, ChannelPrefix(0, 0))
        .Add(1, Text(0, mtDeviceName, "Synth"))
        .Add(1, NoteOn(0, 0, 60))
        .Add(1, NoteOff(480, 0, 60))
        .Add(1, Text(480, mtText, "solo"))
        .Add(1, Text(480, mtTrackName, "second name"))
        .Add(1, NoteOn(960, 0, 62))
        .Add(1, NoteOff(1440, 0, 62))
        .Add(1, EndOfTrack(1440));
    song.Add(2, Text(0, mtTrackName, "Bass"))
        .Add(2, Text(0, mtInstrument, "Fretless"))
        .Add(2, SequenceNumber(0, 7))
        .Add(2, Program(480, 1, 33))
        .Add(2, NoteOn(480, 1, 40))
        .Add(2, NoteOff(960, 1, 40))
        .Add(2, EndOfTrack(960));
    return song;
}

// Each moved header is bound to its channel by a channel prefix.
const std::vector<std::string> threeTrackMerged = {
    "0 FF03 Song",          "0 FF02 (c) us", "0 FF51 500000", "0 FF20 0",
    "0 FF03 Piano",         "0 90 3C 64",    "480 80 3C 40",  "480 FF01 solo",
    "480 FF03 second name", "480 FF20 1",    "480 FF03 Bass", "480 FF04 Fretless",
    "480 FF00 7",           "480 C1 21",     "480 91 28 64",  "960 FF06 B",
    "960 90 3E 64",         "960 81 28 40",  "1440 80 3E 40", "1440 FF2F",
};

TEST(FormatExport, MergesByTimeThenTrackOrderWithTheHeaderTextRules) {
    TMidiSeq seq;
    threeTrackSong().LoadInto(seq);
    const std::vector<uint8_t> bytes = seq.ExportFormat0();
    ASSERT_GE(bytes.size(), 14u);
    const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 14);
    EXPECT_EQ(header,
              (std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0}));
    // Port, channel-prefix and device-name events and the tracks' ends are gone; the piano's
    // and the bass's own header texts stand right before their first channel message, while
    // the piano's second name is an ordinary text that keeps its place.
    EXPECT_EQ(singleTrackOf(bytes), threeTrackMerged);
}

TEST(FormatExport, ATracksNameMovesToItsFirstNote) {
    for (const int32_t firstNote : {0, 960, 5000}) {
        SCOPED_TRACE(firstNote);
        TSong song;
        song.Add(0, Tempo(0, 500000));
        song.Add(1, Text(0, mtTrackName, "Lead"))
            .Add(1, NoteOn(firstNote, 2, 72))
            .Add(1, NoteOff(firstNote + 240, 2, 72));
        TMidiSeq seq;
        song.LoadInto(seq);
        const std::string prefix = std::to_string(firstNote) + " FF20 2";
        const std::string name = std::to_string(firstNote) + " FF03 Lead";
        const std::string note = std::to_string(firstNote) + " 92 48 64";
        EXPECT_EQ(singleTrackOf(seq.ExportFormat0()),
                  (std::vector<std::string>{"0 FF51 500000", prefix, name, note,
                                            std::to_string(firstNote + 240) + " 82 48 40",
                                            std::to_string(firstNote + 240) + " FF2F"}));
    }
}

// Tracks that play nothing keep their own header texts where they stand: the conductor's name
// and copyright stay at the start of the song instead of vanishing, and so do the texts of a
// track that holds only system exclusive.
TEST(FormatExport, TracksWithoutChannelMessagesKeepTheirHeaderTexts) {
    TSong song;
    song.Add(0, Text(0, mtTrackName, "Song"))
        .Add(0, Text(0, mtCopyright, "(c) us"))
        .Add(0, Tempo(0, 500000))
        .Add(0, Text(200, mtInstrument, "Conductor"));
    song.Add(1, Text(0, mtTrackName, "Setup"))
        .Add(1, SysEx(100, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    song.Add(2, Text(0, mtTrackName, "Lead"))
        .Add(2, NoteOn(960, 0, 72))
        .Add(2, NoteOff(1200, 0, 72));
    TMidiSeq seq;
    song.LoadInto(seq);
    const std::vector<uint8_t> bytes = seq.ExportFormat0();
    EXPECT_EQ(
        singleTrackOf(bytes),
        (std::vector<std::string>{"0 FF03 Song", "0 FF02 (c) us", "0 FF51 500000", "0 FF03 Setup",
                                  "100 F0 (5 bytes)", "200 FF04 Conductor", "960 FF20 0",
                                  "960 FF03 Lead", "960 90 48 64", "1200 80 48 40", "1200 FF2F"}));
    // Read as a song again, the single track is still called after the song.
    TMidiSeq reloaded;
    ASSERT_TRUE(reloaded.LoadBytes(bytes));
    EXPECT_EQ(reloaded.Conductor().Name, "Song");
    EXPECT_EQ(reloaded.Conductor().Copyright, "(c) us");
}

TEST(FormatExport, LeavesTheSongAsItWas) {
    TMidiSeq seq;
    threeTrackSong().LoadInto(seq);
    seq.SetTrackString(seq.Track(2), tsTrackName, "Upright");
    const std::vector<uint8_t> before = seq.SaveBytes();
    const int count = seq.TrackCount();
    const TViewMode viewMode = seq.ViewMode();
    const auto held = holders(seq);
    ASSERT_FALSE(seq.ExportFormat0().empty());
    EXPECT_EQ(seq.SaveBytes(), before);
    EXPECT_EQ(seq.TrackCount(), count);
    EXPECT_EQ(seq.Format, 1);
    EXPECT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.ViewMode(), viewMode);
    EXPECT_EQ(holders(seq), held);
}

TEST(FormatExport, RefusesAFormat0SongWithTheReason) {
    TSong song(480, 0);
    song.Add(0, Tempo(0, 500000)).Add(0, NoteOn(0, 0, 60)).Add(0, NoteOff(480, 0, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    ASSERT_EQ(seq.Format, 0);
    try {
        seq.ExportFormat0();
        ADD_FAILURE() << "a format-0 song was exported";
    } catch (const ECadenzoError& e) {
        EXPECT_STREQ(e.what(), "The song is already format 0");
    }
}

TEST(FormatExport, ATrackOutOfTimeOrderIsABadIterator) {
    TMidiSeq seq;
    threeTrackSong().LoadInto(seq);
    // Only an edit that skipped the ordering rules could leave a track like this.
    seq.Track(1).Append(NoteOn(100, 0, 64).release());
    seq.SetTrackString(seq.Track(2), tsTrackName, "Upright");
    auto failure = [](auto&& call) {
        try {
            call();
        } catch (const ECadenzoError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(failure([&] { seq.ExportFormat0(); }), "Bad Iterator");
    const TViewMode viewMode = seq.ViewMode();
    EXPECT_EQ(failure([&] { seq.ConvertToFormat0(); }), "Bad Iterator");
    // The song keeps its tracks, its view mode and its undo recording.
    EXPECT_EQ(seq.TrackCount(), 3);
    EXPECT_EQ(seq.Format, 1);
    EXPECT_EQ(seq.ViewMode(), viewMode);
    // Converting cannot be undone: it forgot the history before it failed.
    expectEveryEventHeldOnce(seq);
    seq.SetTrackString(seq.Track(2), tsTrackName, "Bass");
    EXPECT_EQ(seq.UndoCount(), 1);
}

TEST(FormatConvert, ToFormat0MergesEverythingIntoOneTrackAndForgetsUndo) {
    TMidiSeq seq;
    threeTrackSong().LoadInto(seq);
    seq.SetTrackString(seq.Track(1), tsInstrument, "Grand");
    ASSERT_EQ(seq.UndoCount(), 1);
    seq.SetViewMode(vmNotes);
    TChangeLog log(seq);  // the note editor, which defers notes

    seq.ConvertToFormat0();
    EXPECT_EQ(log.Count(&TSequenceChange::Song), 1);
    EXPECT_EQ(seq.Format, 0);
    EXPECT_TRUE(seq.Pure);
    EXPECT_TRUE(seq.Modified);
    EXPECT_EQ(seq.TrackCount(), 1);
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_EQ(seq.ViewMode(), vmNotes);
    EXPECT_EQ(seq.DeferredKinds(), TMidiSeq::DeferredKindsOf(vmNotes));
    EXPECT_EQ(seq.Conductor().Name, "Song");
    EXPECT_EQ(seq.Conductor().Copyright, "(c) us");
    EXPECT_DOUBLE_EQ(seq.SecondsAt(960), 1.0);  // the tempo map comes from the merged track
    // The old tracks are gone: every event is held by the one track alone.
    expectEveryEventHeldOnce(seq);

    // Saved, the song is the merged track led by the port it plays on; the instrument set
    // before the conversion went with the piano's header.
    const std::vector<uint8_t> saved = seq.SaveBytes();
    std::vector<std::string> expected = threeTrackMerged;
    expected.insert(expected.begin(), "0 FF21 0");
    expected.insert(expected.begin() + 6, "0 FF04 Grand");
    EXPECT_EQ(singleTrackOf(saved), expected);

    // Recording resumes after the conversion.
    seq.SetTrackString(seq.Conductor(), tsTrackName, "Renamed");
    EXPECT_EQ(seq.UndoCount(), 1);
}

TEST(FormatConvert, ToFormat1SplitsByPortAndChannel) {
    TSong song(480, 0);
    song.Add(0, Text(0, mtTrackName, "Song"))
        .Add(0, Tempo(0, 500000))
        .Add(0, Meter(0))
        .Add(0, SysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}))
        .Add(0, PortMeta(0, 0))
        .Add(0, Program(0, 2, 5))
        .Add(0, Control(0, 0, 7, 100))
        .Add(0, Text(10, mtText, "verse"))  // follows channel 0
        .Add(0, Text(20, mtMarker, "A"))    // markers stay whatever their channel
        .Add(0, NoteOn(50, 2, 48))
        .Add(0, NoteOff(60, 2, 48))
        .Add(0, PortMeta(100, 1))
        .Add(0, NoteOn(120, 2, 60))
        .Add(0, ChannelPrefix(130, 5))
        .Add(0, Text(130, mtInstrument, "Harp"))  // channel 5 by the prefix, on port 1
        .Add(0, NoteOff(200, 2, 60))
        .Add(0, EndOfTrack(240));
    TMidiSeq seq;
    song.LoadInto(seq);
    seq.SetTrackString(seq.Conductor(), tsCopyright, "(c) us");
    seq.SetViewMode(vmControls);
    TChangeLog log(seq);  // the controller editor, which defers controls

    seq.ConvertToFormat1();
    EXPECT_EQ(log.Count(&TSequenceChange::Song), 1);
    EXPECT_EQ(seq.Format, 1);
    EXPECT_FALSE(seq.Pure);
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_EQ(seq.ViewMode(), vmControls);
    EXPECT_EQ(seq.DeferredKinds(), TMidiSeq::DeferredKindsOf(vmControls));
    EXPECT_EQ(briefs(seq.Conductor(), false),
              (std::vector<std::string>{"0 FF02 (c) us", "0 FF03 Song", "0 FF51 500000",
                                        "0 FF58 67246088", "0 F0 (5 bytes)", "0 FF21 0",
                                        "20 FF06 A", "100 FF21 1"}));
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(0), 500000u);

    struct TExpectedTrack {
        int port, channel;
        uint8_t type;
        std::vector<std::string> events;
    };
    // With no output device every port plays as port 0: the track of port 1, channel 2 comes
    // after the one of port 0, channel 2 has ended.
    const std::vector<TExpectedTrack> expected = {
        {0, 2, ttPrimary, {"0 FF21 0", "0 C2 05", "50 92 30 64", "60 82 30 40"}},
        {0, 0, ttPrimary, {"0 FF21 0", "0 B0 07 64", "10 FF01 verse"}},
        {1, 2, ttDelayed, {"0 FF21 1", "120 92 3C 64", "200 82 3C 40"}},
        // The channel prefix goes with the text it binds, and gives the track its channel.
        {1, 5, ttPrimary, {"0 FF21 1", "130 FF20 5", "130 FF04 Harp"}},
    };
    ASSERT_EQ(seq.TrackCount(), 1 + static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TTrack& track = seq.Track(static_cast<int>(i) + 1);
        EXPECT_EQ(track.Port, expected[i].port);
        EXPECT_EQ(track.Channel, expected[i].channel);
        EXPECT_EQ(track.TrackType, expected[i].type);
        EXPECT_EQ(briefs(track, false), expected[i].events);
        ASSERT_FALSE(track.Empty());
        EXPECT_TRUE(track.Last()->IsEndOfTrack());
        EXPECT_EQ(track.EndEvent, track.Last());
    }
    expectEveryEventHeldOnce(seq);

    // Saved and read again, the song has the same five tracks.
    const TMidiFile file = TMidiFile::Read(seq.SaveBytes());
    EXPECT_EQ(file.Format, 1);
    ASSERT_EQ(file.Tracks.size(), 5u);
    EXPECT_EQ(briefs(*file.Tracks[3], false), expected[2].events);
}

TEST(FormatConvert, ToFormat1LeavesAFormat1SongAlone) {
    TMidiSeq seq;
    threeTrackSong().LoadInto(seq);
    seq.SetTrackString(seq.Track(1), tsInstrument, "Grand");
    const std::vector<uint8_t> before = seq.SaveBytes();
    TChangeLog log(seq);
    seq.ConvertToFormat1();
    EXPECT_EQ(seq.SaveBytes(), before);
    EXPECT_EQ(seq.UndoCount(), 1);
    EXPECT_TRUE(log.Changes.empty());
}

TEST(FormatConvert, PortsSurviveTheWayToFormat0AndBack) {
    TSong song;
    song.Add(0, Tempo(0, 500000));
    song.Add(1, NoteOn(0, 0, 60)).Add(1, NoteOff(480, 0, 60));
    song.Add(2, PortMeta(0, 1)).Add(2, NoteOn(240, 0, 64)).Add(2, NoteOff(720, 0, 64));
    TMidiSeq seq;
    song.LoadInto(seq);
    seq.ConvertToFormat0();
    EXPECT_EQ(briefs(seq.Conductor(), false),
              (std::vector<std::string>{"0 FF21 0", "0 FF51 500000", "0 90 3C 64", "240 FF21 1",
                                        "240 90 40 64", "480 FF21 0", "480 80 3C 40", "720 FF21 1",
                                        "720 80 40 40"}));

    TMidiSeq reloaded;
    ASSERT_TRUE(reloaded.LoadBytes(seq.SaveBytes()));
    ASSERT_EQ(reloaded.Format, 0);
    reloaded.ConvertToFormat1();
    ASSERT_EQ(reloaded.TrackCount(), 3);
    EXPECT_EQ(reloaded.Track(1).Port, 0);
    EXPECT_EQ(briefs(reloaded.Track(1), false),
              (std::vector<std::string>{"0 FF21 0", "0 90 3C 64", "480 80 3C 40"}));
    EXPECT_EQ(reloaded.Track(2).Port, 1);
    EXPECT_EQ(briefs(reloaded.Track(2), false),
              (std::vector<std::string>{"0 FF21 1", "240 90 40 64", "720 80 40 40"}));
    // The port events that led the messages stay with the conductor.
    EXPECT_EQ(briefs(reloaded.Conductor(), false),
              (std::vector<std::string>{"0 FF21 0", "0 FF51 500000", "240 FF21 1", "480 FF21 0",
                                        "720 FF21 1"}));
    expectEveryEventHeldOnce(reloaded);
}

// Format 0 and back again, through a file in between: every track gets its own name back.
TEST(FormatConvert, TrackNamesSurviveTheWayToFormat0AndBack) {
    TSong song;
    song.On(0).Name("Song").Tempo(0, 120);
    song.On(1).Name("Piano").Note(0, 60, 960);
    song.On(2).Channel(1).Name("Bass").Text(0, mtInstrument, "Fretless").Note(480, 36, 960);
    song.On(3).Channel(2).Name("Drums").Note(480, 38, 120);
    TMidiSeq seq;
    song.LoadInto(seq);
    seq.ConvertToFormat0();
    TMidiSeq reloaded;
    ASSERT_TRUE(reloaded.LoadBytes(seq.SaveBytes()));
    reloaded.ConvertToFormat1();
    std::vector<std::string> names;
    for (int i = 0; i < reloaded.TrackCount(); ++i) {
        const TTrack& track = reloaded.Track(i);
        names.push_back(std::to_string(track.HasChannel() ? track.Channel : -1) + " " + track.Name +
                        (track.Instrument.empty() ? "" : " / " + track.Instrument));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"-1 Song", "0 Piano", "1 Bass / Fretless", "2 Drums"}));
}

}  // namespace
}  // namespace cadenzo
