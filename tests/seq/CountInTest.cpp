// Record with the metronome's introduction: one measure of clicks on the metronome's port at
// the meter and tempo where the song starts, then the song plays and records.

#include <gtest/gtest.h>

#include <algorithm>

#include "seq/CountIn.h"
#include "tests/seq/PlayRig.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

std::vector<TSent> clicksIn(const std::vector<TSent>& sent) {
    std::vector<TSent> clicks;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(clicks),
                 [](const TSent& m) { return m.IsNoteOn() && m.Bytes[1] == 37; });
    return clicks;
}

// The meter and tempo of the song from Start; before it (when Start is above 0) the song is in
// 4/4 at 120 beats a minute.
struct TMeterCase {
    const char* Name;
    int Numerator;
    int Denominator;
    double BeatsPerMinute;
    int32_t Start;           // where the recording starts
    size_t Clicks;           // how many the introduction plays
    int64_t ClickSpacingUs;  // and how far apart
};

class CountIn : public testing::TestWithParam<TMeterCase> {};

// The song's note at the start sounds one click after the last click of the introduction, on
// the song's port; the clicks go to the metronome's port. A key played during the clicks is
// heard but not recorded; one played after them lands where the song was.
TEST_P(CountIn, PlaysOneMeasureOfClicksBeforeTheSongStartsAndRecords) {
    const TMeterCase c = GetParam();
    TPlayRig rig("count-in", 2);
    TSong song(480);
    if (c.Start > 0) song.Meter(0, 4, 4).Tempo(0, 120);
    song.Meter(c.Start, c.Numerator, c.Denominator).Tempo(c.Start, c.BeatsPerMinute);
    song.On(1).Note(c.Start, 60, 480).Note(c.Start + 4 * 1920, 62, 480);
    song.LoadInto(*rig.Seq);
    const int tracks = rig.Seq->TrackCount();
    rig.Seq->MetroTrack().ClickPort = 1;
    rig.Transport->MetronomeIntro = true;
    rig.Transport->SetPosition(c.Start);

    rig.Transport->Record();
    ASSERT_EQ(rig.Transport->PlayState(), psPlaying);
    EXPECT_TRUE(rig.Transport->CountingIn());
    rig.Driver->Run(c.ClickSpacingUs / 1000);
    EXPECT_TRUE(rig.Transport->CountingIn());
    EXPECT_EQ(rig.Transport->LivePosition(), c.Start);  // the song waits
    rig.Transport->RecordMessage(0x643090);             // during the clicks: not kept
    const int64_t measureMs = c.ClickSpacingUs * static_cast<int64_t>(c.Clicks) / 1000;
    rig.Driver->Run(measureMs + 250);
    EXPECT_FALSE(rig.Transport->CountingIn());
    const int32_t played = rig.Transport->LivePosition();
    EXPECT_GT(played, c.Start);
    rig.Transport->RecordMessage(0x643C90);
    rig.Transport->RecordMessage(0x003C90);
    rig.Transport->Stop();

    const auto clicks = clicksIn(rig.Sent(1));
    ASSERT_EQ(clicks.size(), c.Clicks);
    for (size_t i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR(double(clicks[i].Us - clicks[i - 1].Us), double(c.ClickSpacingUs), 1500);
    const auto song0 = rig.Sent(0);
    const auto first =
        std::find_if(song0.begin(), song0.end(), [](const TSent& m) { return m.IsNoteOn(); });
    ASSERT_NE(first, song0.end());
    EXPECT_EQ(first->Bytes[1], 60);
    EXPECT_NEAR(double(first->Us - clicks.back().Us), double(c.ClickSpacingUs), 1500);
    EXPECT_TRUE(clicksIn(song0).empty());

    ASSERT_EQ(rig.Seq->TrackCount(), tracks + 1);
    std::vector<int32_t> recorded;
    for (const TTrackEvent* e : rig.Seq->Track(tracks))
        if (e->IsChannelMessage()) recorded.push_back(e->Time);
    EXPECT_EQ(recorded, (std::vector<int32_t>{played, played}));
}

INSTANTIATE_TEST_SUITE_P(Meters, CountIn,
                         testing::Values(TMeterCase{"FourFour", 4, 4, 120, 0, 4, 500000},
                                         TMeterCase{"ThreeFour", 3, 4, 120, 0, 3, 500000},
                                         TMeterCase{"ChangedAtTheStart", 3, 4, 60, 1920, 3,
                                                    1000000}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CountInClicks, KeepTheSongsClickGridWhenTheStartFallsBetweenClicks) {
    TMetroTrack metro;
    metro.Rebuild(480);
    // 4/4: a start a quarter and a half into measure 1 counts in from the click at measure 0's
    // second quarter.
    const TCountIn countIn = CountInBefore(metro, 1920 + 720);
    EXPECT_EQ(countIn.Length, 1920);
    EXPECT_EQ(countIn.Clicks, (std::vector<int32_t>{960, 1440, 1920, 2400}));
}

TEST(CountIn, StoppingDuringTheClicksRecordsNothingAndLeavesNothingSounding) {
    TPlayRig rig("count-in-stop");
    TSong song(480);
    song.On(1).Note(0, 60, 1920);
    song.LoadInto(*rig.Seq);
    const int tracks = rig.Seq->TrackCount();
    rig.Transport->MetronomeIntro = true;
    rig.Transport->RecordControls = true;
    rig.Transport->Record();
    rig.Driver->Run(1200);  // two clicks and a half at 120 beats a minute
    ASSERT_TRUE(rig.Transport->CountingIn());
    rig.Transport->RecordMessage(0x643C90);
    // Not recording yet: a controller change is an ordinary edit.
    EXPECT_FALSE(rig.Transport->TakesControls());
    rig.Transport->Stop();
    rig.Driver->Run(100);

    EXPECT_EQ(rig.Transport->PlayState(), psStopped);
    EXPECT_FALSE(rig.Transport->Recording);
    EXPECT_FALSE(rig.Transport->CountingIn());
    EXPECT_EQ(rig.Seq->TrackCount(), tracks);
    EXPECT_EQ(rig.Seq->UndoCount(), 0);
    const auto sent = rig.Sent();
    EXPECT_EQ(clicksIn(sent).size(), 3u);
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(),
                             [](const TSent& m) { return m.IsNoteOn() && m.Bytes[1] == 60; }));
    EXPECT_EQ(SoundingNotes(sent), 0);

    // Played again, the song starts at once: the introduction belongs to Record.
    rig.Transport->Play();
    EXPECT_FALSE(rig.Transport->CountingIn());
    rig.Transport->Stop();
}

}  // namespace
}  // namespace cadenzo
