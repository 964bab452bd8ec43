// Songs at the end of the tick range: events at the largest tick a file can hold load, save and
// reload without any tick arithmetic wrapping around (the sanitizer build checks that), and an
// edit that would move events past the last tick is refused in words, changing nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Errors.h"
#include "core/MidiFile.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

constexpr int32_t kLargestTick = 2147483647;  // what a file can hold: EndOfTime

// Track 1 sets itself up before its first note and ends with a system-exclusive message at
// the largest tick; track 2 (on the same port) has only a control there, and the conductor a
// tempo change.
TSong songReachingTheEnd() {
    TSong song(768);
    song.On(0).Tempo(0, 120).Tempo(kLargestTick, 90);
    song.On(1).Name("Lead").Control(0, 7, 100).Program(0, 5).Note(0, 60, 480);
    song.SysExAt(kLargestTick, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    song.On(2).Channel(1).Control(0, 10, 30).Note(960, 62, 480).Control(kLargestTick, 7, 90);
    return song;
}

// The ticks of the events of each track chunk of a file, ends of track left out.
std::vector<std::vector<int32_t>> ticksOf(const std::vector<uint8_t>& bytes) {
    const TMidiFile file = TMidiFile::Read(bytes);
    std::vector<std::vector<int32_t>> ticks;
    for (const auto& track : file.Tracks) {
        ticks.emplace_back();
        for (const TTrackEvent* e : *track)
            if (!e->IsEndOfTrack()) ticks.back().push_back(e->Time);
    }
    return ticks;
}

TEST(TickRange, ASongReachingTheLargestTickSavesAndReloadsIntact) {
    TMidiSeq seq;
    songReachingTheEnd().LoadInto(seq);
    EXPECT_EQ(seq.EndOfSong(), kLargestTick);

    // Saving re-places the setups after the port's last system-exclusive message.
    const std::vector<uint8_t> saved = seq.SaveBytes();
    TMidiSeq again;
    ASSERT_TRUE(again.LoadBytes(saved)) << again.LastLoadError;
    EXPECT_EQ(again.SaveBytes(), saved);
    const auto ticks = ticksOf(saved);
    ASSERT_EQ(ticks.size(), 3u);
    for (const auto& track : ticks)
        EXPECT_EQ(track.back(), kLargestTick);

    // Edits that keep the song in range: a setup changed (placed anew), the song converted and
    // split again, the division lowered.
    seq.SetSetupValue(seq.Track(1), 7, 64);
    seq.ConvertToFormat0();
    seq.ConvertToFormat1();
    seq.SetDivision(96);
    TMidiSeq edited;
    ASSERT_TRUE(edited.LoadBytes(seq.SaveBytes())) << edited.LastLoadError;
    EXPECT_EQ(edited.EndOfSong(), RescaleValue(kLargestTick, 768, 96));
}

TEST(TickRange, EditsThatWouldPassTheLastTickAreRefusedAndChangeNothing) {
    const std::vector<uint8_t> appended = [] {
        TSong song;
        song.On(1).Note(0, 60, 480);
        return song.Bytes();
    }();
    struct TCase {
        const char* name;
        std::function<void(TMidiSeq&)> edit;
    };
    const TCase cases[] = {
        {"insert measures", [](TMidiSeq& seq) { seq.InsertMeasures(0, 1, 4, 2); }},
        {"paste inserted measures",
         [](TMidiSeq& seq) {
             TMemoryClipboard clipboard;
             ASSERT_TRUE(CopyMeasures(seq, {0, 0, 1, 1}, clipboard));
             seq.PasteMeasures(clipboard, TMidiSeq::pmInsert, 0, 1);
         }},
        {"append a song", [&](TMidiSeq& seq) { seq.AppendFile(appended); }},
        {"raise the division", [](TMidiSeq& seq) { seq.SetDivision(960); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMidiSeq seq;
        songReachingTheEnd().LoadInto(seq);
        seq.SetSetupValue(seq.Track(1), 7, 64);  // something to undo
        const std::vector<uint8_t> before = seq.SaveBytes();
        const int history = seq.UndoCount();
        try {
            c.edit(seq);
            ADD_FAILURE() << "not refused";
        } catch (const ECadenzoError& error) {
            EXPECT_STREQ(error.what(), BeyondLastTickText);
        }
        EXPECT_EQ(seq.SaveBytes(), before);
        EXPECT_EQ(seq.UndoCount(), history);
    }
    TMidiSeq seq;
    songReachingTheEnd().LoadInto(seq);
    EXPECT_FALSE(seq.FitsDivision(960));
    EXPECT_TRUE(seq.FitsDivision(96));
}

}  // namespace
}  // namespace cadenzo
