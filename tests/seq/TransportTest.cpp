#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "play/PlayTimer.h"
#include "seq/XGSong.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/PlayRig.h"
#include "tests/seq/Song.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

using namespace test;

constexpr int32_t kMeasure = 1920;  // 4/4 at 480 ticks per quarter

// Track 1 (channel 1): program 5, volume 100 and pitch-bend range 2 (RPN 0) at tick 0, a note
// on every quarter for four measures, volume 80 from measure 1. Track 2 (channel 2): one note
// held through all four measures. From measure 2 the tempo doubles.
void loadSong(TMidiSeq& seq) {
    TSong song;
    song.Tempo(0, 120).Tempo(2 * kMeasure, 240);
    song.On(1).Program(0, 5).Control(0, 7, 100).Control(0, 101, 0).Control(0, 100, 0);
    song.Control(0, 6, 2);
    for (int i = 0; i < 16; ++i) {
        if (i == 4) song.Control(kMeasure, 7, 80);
        song.Note(i * 480, 60 + i, 240);
    }
    song.On(2).Channel(1).Note(0, 40, 4 * kMeasure);
    song.LoadInto(seq);
}

std::vector<TSent> noteOns(const std::vector<TSent>& sent) {
    std::vector<TSent> ons;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(ons),
                 [](const TSent& m) { return m.IsNoteOn(); });
    return ons;
}

// The microsecond a message is due at: the first at or after its ideal time (which floating
// point gives to within a thousandth of a microsecond).
int64_t dueMicrosecond(double idealUs) {
    return static_cast<int64_t>(std::ceil(idealUs - 1e-3));
}

TEST(Transport, PlaysEveryNoteAtItsTimeThroughTempoChangesAndStopsAtTheEnd) {
    TPlayRig rig("plain");
    loadSong(*rig.Seq);
    rig.Transport->Play();
    EXPECT_EQ(rig.Transport->PlayState(), psPlaying);
    const int64_t ms = rig.Driver->RunUntilStopped(20000);
    EXPECT_EQ(rig.Transport->PlayState(), psStopped);
    // Four measures: two at 120 and two at 240 beats per minute.
    EXPECT_NEAR(static_cast<double>(ms), 6000, 150);

    const auto sent = rig.Sent();
    const auto ons = noteOns(sent);
    ASSERT_EQ(ons.size(), 17u);
    EXPECT_EQ(ons[0].Bytes, (std::vector<uint8_t>{0x90, 60, 100}));
    const int64_t origin = ons[0].Us;
    for (int i = 0; i < 16; ++i) {
        const auto& on = *std::find_if(ons.begin(), ons.end(),
                                       [&](const TSent& m) { return m.Bytes[1] == 60 + i; });
        EXPECT_EQ(on.Us - origin, dueMicrosecond(rig.Seq->SecondsAt(i * 480) * 1e6))
            << "note " << i;
    }
    EXPECT_EQ(SoundingNotes(sent), 0);
}

TEST(Transport, PlayingFromALaterMeasureChasesControllersAndParametersFirst) {
    TPlayRig rig("chase");
    loadSong(*rig.Seq);
    rig.Transport->SetPosition(2 * kMeasure);
    rig.Transport->Play();
    rig.Driver->Run(400);
    rig.Transport->Stop();
    const auto sent = rig.Sent();
    const auto first =
        std::find_if(sent.begin(), sent.end(), [](const TSent& m) { return m.IsNoteOn(); });
    ASSERT_NE(first, sent.end());
    EXPECT_EQ(first->Bytes[1], 68);  // the first note of measure 2
    std::vector<std::vector<uint8_t>> before;
    for (auto it = sent.begin(); it != first; ++it)
        before.push_back(it->Bytes);
    const std::vector<std::vector<uint8_t>> chased = {
        {0xC0, 5},    {0xB0, 7, 80},    {0xB0, 101, 0},   {0xB0, 100, 0},
        {0xB0, 6, 2}, {0xB0, 101, 127}, {0xB0, 100, 127},
    };
    EXPECT_EQ(before, chased);
    // Paced by the port's delays, the song after them.
    for (auto it = sent.begin() + 1; it != first; ++it)
        EXPECT_GE(it->Us, (it - 1)->Us);
    EXPECT_GT(first->Us, sent.front().Us);
    // The note held from tick 0 is not chased, and stopping leaves nothing sounding.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const TSent& m) { return m.IsNoteOn() && m.Bytes[1] == 40; }),
              0);
    EXPECT_EQ(SoundingNotes(sent), 0);
}

// A song made for two ports played on one: what was meant for port 1 plays on port 0, and
// chasing brings its controls along.
TEST(Transport, ChasingTakesTheControlsOfAPortThatDoesNotExistToPortZero) {
    TPlayRig rig("chase-port");
    TSong song;
    song.On(1).Channel(1).Port(0, 1).Program(0, 7).Control(0, 10, 20);
    for (int m = 0; m < 3; ++m)
        song.Note(m * kMeasure, 50, 240);
    song.LoadInto(*rig.Seq);
    rig.Transport->SetPosition(kMeasure);
    rig.Transport->Play();
    rig.Driver->Run(200);
    rig.Transport->Stop();
    const auto sent = rig.Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].Bytes, (std::vector<uint8_t>{0xC1, 7}));
    EXPECT_EQ(sent[1].Bytes, (std::vector<uint8_t>{0xB1, 10, 20}));
    EXPECT_EQ(sent[2].Bytes, (std::vector<uint8_t>{0x91, 50, 100}));
}

// Played as stored (format 0), the conductor's port events say where its events go: after
// they are edited, Play takes each event's port from the port event before it, whichever
// page the musician looks at.
TEST(Transport, PureModeTakesTheConductorsPortsFromItsPortEventsAtPlay) {
    for (const TViewMode view : {vmTrackList, vmEventList}) {
        SCOPED_TRACE(view);
        TPlayRig rig("pure-ports", 2);
        TSong song(480, 0);
        song.Port(0, 1).Note(0, 60, 240).Port(480, 0).Note(480, 62, 240);
        song.LoadInto(*rig.Seq);
        ASSERT_TRUE(rig.Seq->Pure);
        rig.Seq->UserViewMode = view;
        rig.Seq->SetViewMode(view);
        TTrack& conductor = rig.Seq->Conductor();
        // The first port event goes; the second now says port 1.
        TTrackEvent* first = conductor[0];
        TTrackEvent* second = conductor[3];
        ASSERT_EQ(second->Category(), catPortBinding);
        auto changed = TTrackEvent::Clone(*second);
        static_cast<TMetaEvent&>(*changed).SetPort(1);
        rig.Seq->ReplaceEvent(conductor, second, std::move(changed));
        rig.Seq->DeleteEvents(conductor, {first}, nullptr);
        rig.Transport->Play();
        rig.Driver->RunUntilStopped(5000);
        const auto onsOf = [&](int device) {
            std::vector<int> keys;
            for (const TSent& m : rig.Sent(device))
                if (m.IsNoteOn()) keys.push_back(m.Bytes[1]);
            return keys;
        };
        EXPECT_EQ(onsOf(0), std::vector<int>{60});
        EXPECT_EQ(onsOf(1), std::vector<int>{62});
    }
}

// The sequence tells the transport itself when tracks go or come: a track deleted while the
// song plays is heard no more, a copy made while it plays is heard.
TEST(Transport, FollowsTheTracksOfTheSequenceWhilePlaying) {
    TPlayRig rig("follows");
    TSong song;
    song.Tempo(0, 120).On(1).Note(0, 60, 240).Note(1920, 61, 240);
    song.On(2).Channel(1).Note(1920, 70, 240);
    song.LoadInto(*rig.Seq);
    rig.Transport->Play();
    rig.Driver->Run(500);  // a quarter in; the second notes come at 2 s
    rig.Seq->DeleteTrack(2);
    ASSERT_NE(rig.Seq->CopyTrack(1, 2, 0, false, 0xFFFFFFFF, -1, -1), nullptr);  // on channel 3
    rig.Driver->RunUntilStopped(10000);
    std::vector<std::vector<uint8_t>> ons;
    for (const TSent& m : rig.Sent())
        if (m.IsNoteOn()) ons.push_back(m.Bytes);
    EXPECT_EQ(ons, (std::vector<std::vector<uint8_t>>{
                       {0x90, 60, 100}, {0x90, 61, 100}, {0x92, 61, 100}}));
}

TEST(Transport, PauseReleasesNotesAndResumeGoesOnWithoutResendingControllers) {
    TPlayRig rig("pause");
    loadSong(*rig.Seq);
    rig.Transport->Play();
    rig.Driver->Run(1300);  // into the third quarter
    rig.Transport->PlayPause();
    ASSERT_EQ(rig.Transport->PlayState(), psPaused);
    const int32_t paused = rig.Transport->PausePosition();
    EXPECT_NEAR(paused, 1300 * 0.96, 8);
    const auto atPause = rig.Sent();
    EXPECT_EQ(SoundingNotes(atPause), 0);

    rig.Driver->Run(500);
    EXPECT_EQ(rig.Sent().size(), atPause.size());  // silence while paused
    rig.Transport->PlayPause();
    EXPECT_EQ(rig.Transport->PlayState(), psPlaying);
    rig.Driver->Run(600);
    rig.Transport->Stop();
    const auto sent = rig.Sent();
    const std::vector<TSent> after(sent.begin() + static_cast<long>(atPause.size()), sent.end());
    // Only the keyboard track's sound goes out again, on its own channel.
    const int keyboard = rig.Seq->KeyboardTrack().Channel;
    EXPECT_NE(keyboard, 0);
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), [&](const TSent& m) {
        return (m.Status() & 15) != keyboard &&
               (m.IsControl(7) || m.IsControl(101) || (m.Status() & 0xF0) == 0xC0);
    }));
    const auto ons = noteOns(after);
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons[0].Bytes[1], 63);  // the next quarter's note (tick 1440), not a repeat
}

TEST(Transport, ALoopWrapsWithNotesSilencedAndTheTracksStartedAgain) {
    TPlayRig rig("loop");
    loadSong(*rig.Seq);
    int loops = 0;
    auto keep = rig.Transport->RealPlayer().OnLoop;
    rig.Transport->RealPlayer().OnLoop = [&](int32_t start) {
        EXPECT_EQ(start, 0);
        ++loops;
        keep(start);
    };
    // The held note of track 2 sounds across the end of the loop.
    rig.Transport->Loop(0, kMeasure);
    EXPECT_EQ(rig.Transport->PlayState(), psLive);
    rig.Driver->Run(4500);  // a measure at 120 beats per minute lasts 2 s
    rig.Transport->Stop();
    const auto sent = rig.Sent();
    std::vector<size_t> starts;
    for (size_t i = 0; i < sent.size(); ++i)
        if (sent[i].IsNoteOn() && sent[i].Bytes[1] == 60) starts.push_back(i);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(sent[starts[1]].Us - sent[starts[0]].Us, 2000000);
    EXPECT_EQ(sent[starts[2]].Us - sent[starts[1]].Us, 2000000);
    EXPECT_EQ(loops, 3);  // once as the loop starts, then once per wrap
    // Before each repeat every channel's pedal goes up and the held note is ended; the
    // controllers at the loop start come again.
    for (size_t lap = 1; lap < starts.size(); ++lap) {
        bool pedalUp = false, heldEnded = false, volume = false;
        for (size_t i = starts[lap - 1] + 1; i < starts[lap]; ++i) {
            pedalUp |= sent[i].IsControl(64) && (sent[i].Status() & 15) == 15;
            heldEnded |= sent[i].IsNoteOff() && sent[i].Bytes[1] == 40;
            volume |= sent[i].IsControl(7) && sent[i].Bytes[2] == 100;
        }
        EXPECT_TRUE(pedalUp && heldEnded && volume) << "lap " << lap;
    }
    EXPECT_EQ(SoundingNotes(sent), 0);
}

// Track 1 plays a note every 333 ticks, whose times fall between microseconds, through two
// measures at 110 beats a minute and two at 157; its keys count the notes from 40.
void loadOddSong(TMidiSeq& seq) {
    TSong song;
    song.Tempo(0, 110).Tempo(2 * kMeasure, 157);
    song.On(1);
    for (int32_t tick = 0; tick < 4 * kMeasure; tick += 333)
        song.Note(tick, 40 + tick / 333, 100);
    song.LoadInto(seq);
}

int32_t oddTick(const TSent& on) {
    return (on.Bytes[1] - 40) * 333;
}

// Note-ons played in one stretch of time, and their ideal times from where it started.
struct TStretch {
    int64_t StartUs = -1;  // -1: known only from its first note
    std::vector<int64_t> Us;
    std::vector<double> IdealUs;
    void Add(const TSent& on, double idealUs) {
        Us.push_back(on.Us);
        IdealUs.push_back(idealUs);
    }
};

struct TTimingCase {
    const char* Name;
    std::function<std::vector<TStretch>(TPlayRig&)> Play;
};

// Every note comes at the microsecond its tick is reached: through a tempo change as the song
// plays, through laps of a loop across one (each lap starting again at the tempo of the loop's
// start), and across a pause, after which the song goes on from the tick it paused at once the
// keyboard track's sound is out again.
TEST(Transport, EveryNoteComesAtTheMicrosecondItsTickIsReached) {
    const TTimingCase cases[] = {
        {"tempo change",
         [](TPlayRig& rig) {
             rig.Transport->Play();
             rig.Driver->RunUntilStopped(20000);
             TStretch song;
             for (const TSent& on : noteOns(rig.Sent()))
                 song.Add(on, rig.Seq->SecondsAt(oddTick(on)) * 1e6);
             return std::vector<TStretch>{song};
         }},
        {"loop wrap",
         [](TPlayRig& rig) {
             const TMidiSeq& seq = *rig.Seq;
             rig.Transport->Loop(kMeasure, 3 * kMeasure);
             rig.Driver->Run(12000);  // three laps of 3.71 s and a part
             rig.Transport->Stop();
             const double lapUs = (seq.SecondsAt(3 * kMeasure) - seq.SecondsAt(kMeasure)) * 1e6;
             TStretch laps;
             int lap = 0;
             int32_t last = 0;
             for (const TSent& on : noteOns(rig.Sent())) {
                 if (oddTick(on) < last) ++lap;
                 last = oddTick(on);
                 laps.Add(on, lap * lapUs + (seq.SecondsAt(last) - seq.SecondsAt(kMeasure)) * 1e6);
             }
             EXPECT_EQ(lap, 3);
             return std::vector<TStretch>{laps};
         }},
        {"pause and resume",
         [](TPlayRig& rig) {
             TMidiSeq& seq = *rig.Seq;
             rig.Transport->Play();
             rig.Driver->Run(1234);
             rig.Transport->PlayPause();
             const int32_t paused = rig.Transport->PausePosition();
             const size_t before = rig.Sent().size();
             rig.Driver->Run(500);
             rig.Transport->PlayPause();
             rig.Driver->RunUntilStopped(20000);
             const auto sent = rig.Sent();
             TStretch first, second;
             for (size_t i = 0; i < sent.size(); ++i) {
                 const uint32_t keyboard = 0xC0u | uint32_t(seq.KeyboardTrack().Channel);
                 if (i >= before && sent[i].Status() == keyboard) second.StartUs = sent[i].Us;
                 if (!sent[i].IsNoteOn()) continue;
                 const double at = seq.SecondsAt(oddTick(sent[i]));
                 if (i < before)
                     first.Add(sent[i], at * 1e6);
                 else
                     second.Add(sent[i], (at - seq.SecondsAt(paused)) * 1e6);
             }
             EXPECT_GE(second.StartUs, 0);
             return std::vector<TStretch>{first, second};
         }},
    };
    for (const TTimingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlayRig rig("timing");
        loadOddSong(*rig.Seq);
        for (const TStretch& stretch : c.Play(rig)) {
            ASSERT_GT(stretch.Us.size(), 2u);
            const int64_t start = stretch.StartUs >= 0
                                      ? stretch.StartUs
                                      : stretch.Us[0] - dueMicrosecond(stretch.IdealUs[0]);
            for (size_t i = 0; i < stretch.Us.size(); ++i)
                EXPECT_EQ(stretch.Us[i] - start, dueMicrosecond(stretch.IdealUs[i]))
                    << "note " << i;
        }
    }
}

TEST(Transport, SoloFollowsTheCurrentTrack) {
    TPlayRig rig("solo");
    loadSong(*rig.Seq);
    rig.Transport->SetPlayMode(pmSolo);
    rig.Transport->SetCurrentTrack(1);
    // What the track grid's activity lights ask: the other tracks are not heard.
    EXPECT_FALSE(rig.Transport->IsSilenced(1));
    EXPECT_TRUE(rig.Transport->IsSilenced(2));
    rig.Transport->Loop(0, kMeasure);
    rig.Driver->Run(600);
    auto sent = rig.Sent();
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const TSent& m) {
        return m.IsNoteOn() && (m.Status() & 15) == 1;
    }));
    const size_t before = sent.size();
    rig.Transport->SetCurrentTrack(2);
    rig.Driver->Run(1500);
    sent = rig.Sent();
    const std::vector<TSent> after(sent.begin() + static_cast<long>(before), sent.end());
    // Switching releases the melody's held note at once and only channel 2 sounds after it.
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.front().IsNoteOff());
    EXPECT_EQ(after.front().Status() & 15, 0);
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), [](const TSent& m) {
        return m.IsNoteOn() && (m.Status() & 15) == 0;
    }));
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [](const TSent& m) { return m.IsNoteOn() && (m.Status() & 15) == 1; }));
}

// Solo holds while the song streams (written ahead of time) too: only the current track's
// channel sounds; switching the current track moves the sound at once and ends the notes the
// track falling silent held, while a note of a track that goes on sounding ends in its time.
TEST(Transport, SoloHoldsWhileTheSongStreams) {
    TPlayRig rig("solo-stream");
    loadSong(*rig.Seq);
    const auto noteOnsOf = [](const std::vector<TSent>& sent, int channel) {
        return std::count_if(sent.begin(), sent.end(), [&](const TSent& m) {
            return m.IsNoteOn() && (m.Status() & 15) == channel;
        });
    };
    const auto sentSince = [&](size_t first) {
        const auto sent = rig.Sent();
        return std::vector<TSent>(sent.begin() + static_cast<long>(first), sent.end());
    };
    rig.Transport->SetPlayMode(pmSolo);
    rig.Transport->SetCurrentTrack(2);
    rig.Transport->Play();
    rig.Driver->Run(1100);  // a quarter lasts 500 ms: the melody's third note is due
    EXPECT_EQ(noteOnsOf(rig.Sent(), 0), 0);
    EXPECT_EQ(noteOnsOf(rig.Sent(), 1), 1);  // the held bass note

    size_t mark = rig.Sent().size();
    rig.Transport->SetCurrentTrack(1);
    rig.Driver->Run(1500);  // on to 2.6 s, inside the melody note at tick 2400 (2.5 s)
    std::vector<TSent> after = sentSince(mark);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.front().IsNoteOff() && after.front().Bytes[1] == 40);
    EXPECT_EQ(noteOnsOf(after, 1), 0);
    EXPECT_EQ(noteOnsOf(after, 0), 3);  // ticks 1440, 1920 and 2400

    // Solo off: the melody's sounding note ends when its own note-off is due (tick 2640), give
    // or take the pass of the player that takes the stream up again.
    mark = rig.Sent().size();
    const int64_t switched = rig.Session.Clock().NowMicroseconds();
    rig.Transport->SetPlayMode(pmNormal);
    rig.Driver->Run(400);
    after = sentSince(mark);
    const auto end = std::find_if(after.begin(), after.end(),
                                  [](const TSent& m) { return m.IsNoteOff() && m.Bytes[1] == 65; });
    ASSERT_NE(end, after.end());
    EXPECT_NEAR(static_cast<double>(end->Us - switched), (rig.Seq->SecondsAt(2640) - 2.6) * 1e6,
                10000);
    rig.Transport->Stop();
    EXPECT_EQ(SoundingNotes(rig.Sent()), 0);
}

// Held, fast wind speeds up, and stops at the end of the song (forward) or at its start.
TEST(Transport, FastWindSpeedsUpWhileHeldAndStopsAtTheEnds) {
    TPlayRig rig("wind");
    TSong song;
    song.On(1).Note(0, 60, 480).Note(10 * kMeasure - 480, 62, 480);  // ends at measure 10
    song.LoadInto(*rig.Seq);
    const int32_t end = 10 * kMeasure;
    ASSERT_EQ(rig.Seq->EndOfSong(), end);
    rig.Transport->SetPosition(700);
    EXPECT_EQ(rig.Transport->FastWindStart(true), 200);
    EXPECT_EQ(rig.Transport->WindPosition(), 960);  // down to a quarter, then one on
    std::vector<int> intervals;
    for (int i = 0; i < 17; ++i)
        intervals.push_back(rig.Transport->FastWindTick());
    EXPECT_EQ(intervals[3], 200);
    EXPECT_EQ(intervals[4], 20);
    EXPECT_EQ(intervals[15], 20);
    EXPECT_EQ(intervals[16], 1);
    EXPECT_EQ(rig.Transport->WindPosition(), 960 + 17 * 480);
    int ticks = 0;
    while (rig.Transport->FastWindTick() != 0 && ticks < 1000)
        ++ticks;
    EXPECT_EQ(ticks, (end - (960 + 17 * 480)) / 480 - 1);
    rig.Transport->FastWindRelease();
    EXPECT_EQ(rig.Transport->Position(), end);
    // At the end already: nothing further.
    rig.Transport->FastWindStart(true);
    EXPECT_EQ(rig.Transport->WindPosition(), end);
    EXPECT_EQ(rig.Transport->FastWindTick(), 0);
    rig.Transport->FastWindRelease();

    rig.Transport->FastWindStart(false);
    ticks = 0;
    while (rig.Transport->FastWindTick() != 0)
        ++ticks;
    rig.Transport->FastWindRelease();
    EXPECT_EQ(rig.Transport->Position(), 0);
    EXPECT_EQ(ticks, end / 480 - 1);
}

TEST(Transport, ResetNowSendsTheResetAndThenTheSongsStateAtThePosition) {
    TPlayRig rig("reset");
    loadSong(*rig.Seq);
    rig.Transport->SetPosition(2 * kMeasure);
    rig.Transport->ResetNow(true);
    rig.Driver->Run(300);
    const auto sent = rig.Sent();
    ASSERT_GT(sent.size(), 17u);
    EXPECT_EQ(sent[0].Bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(sent[1 + channel].Bytes, (std::vector<uint8_t>{uint8_t(0xB0 + channel), 121, 0}));
    EXPECT_GT(sent[1].Us, sent[0].Us);  // the device is given time to reset
    EXPECT_EQ(sent[17].Bytes, (std::vector<uint8_t>{0xC0, 5}));
    EXPECT_EQ(sent[18].Bytes, (std::vector<uint8_t>{0xB0, 7, 80}));
    EXPECT_EQ(sent.back().Bytes, (std::vector<uint8_t>{0xB0, 100, 127}));
}

// "Send XG Set-up": XG System On, the port's reset delay, then the set-up in write-back order,
// each message the short system-exclusive delay after the one before.
TEST(Transport, SendingTheXGSetupWaitsThePortsResetDelayAndKeepsTheSongsOrder) {
    TPlayRig rig("xgsetup");
    rig.Outputs.Port(0).Settings.Delays[dldevicereset] = {120, false};
    rig.Outputs.Port(0).Settings.Delays[dlsysexshort] = {5, true};  // paced as milliseconds
    TXGMemory xg;
    xg.SetValue(90, xtmultipart, 0, 1, 1, 0x0B);  // part 2 volume
    xg.SetValue(100, xtsystem, 0, 0, 1, 0x04);    // master volume: written first
    xg.SetValue(20, xtmultipart, 0, 0, 1, 0x0E);  // part 1 pan
    const std::vector<std::vector<uint8_t>> setup = XGSetupMessages(xg);
    ASSERT_EQ(setup.size(), 4u);
    ASSERT_TRUE(rig.Transport->SendSetup(0, setup));
    rig.Driver->Run(400);
    const auto sent = rig.Sent();
    ASSERT_EQ(sent.size(), setup.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].Bytes, setup[i]) << i;
    EXPECT_TRUE(TSysExEvent(sent[0].Bytes).IsXGSystemOn());
    EXPECT_EQ(sent[1].Bytes[4], 0x00);  // the system block before the parts
    EXPECT_EQ(sent[1].Us - sent[0].Us, 120000);
    EXPECT_EQ(sent[2].Us - sent[1].Us, 5000);
    EXPECT_EQ(sent[3].Us - sent[2].Us, 5000);
}

TEST(Transport, TheDeviceStreamPortPlaysInStepWithTheOthers) {
    TPlayRig rig("devicestream", 2);
    // The mapper plays port 0's device; port 1 is opened as a device stream.
    rig.Outputs.SetMapperMode(mmMapperInsteadOf);
    rig.Outputs.SetReplacedPort(1);
    rig.Outputs.SetStreamCapability(true);
    loadSong(*rig.Seq);
    rig.Seq->SetTrackPort(rig.Seq->Track(2), 1);
    rig.Transport->Play();
    ASSERT_EQ(rig.Outputs.StreamPort(), 1);
    rig.Driver->RunUntilStopped(20000);
    const auto own = noteOns(rig.Sent(0)), device = noteOns(rig.Sent(1));
    ASSERT_EQ(own.size(), 16u);
    ASSERT_EQ(device.size(), 1u);
    EXPECT_EQ(device[0].Bytes, (std::vector<uint8_t>{0x91, 40, 100}));
    EXPECT_LE(std::abs(device[0].Us - own[0].Us), 1000);  // both streams start together
    const auto offs = rig.Sent(1);
    EXPECT_TRUE(std::any_of(offs.begin(), offs.end(), [&](const TSent& m) {
        return m.IsNoteOff() && m.Bytes[1] == 40 &&
               std::abs(static_cast<double>(m.Us - own[0].Us) - 6e6) < 2000;
    }));
    EXPECT_EQ(SoundingNotes(rig.Sent(1)), 0);
}

// A device that goes away after a number of messages.
class TVanishingDevice final : public TMidiDevice {
public:
    explicit TVanishingDevice(int lasts) : lasts_(lasts) {}
    std::string Name() const override { return "Vanishing"; }
    bool Open(std::string&) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool SendShort(uint32_t, std::string& error) override { return take(error); }
    bool SendLong(std::span<const uint8_t>, std::string& error) override { return take(error); }

private:
    bool take(std::string& error) {
        if (--lasts_ >= 0) return true;
        error = "the device was unplugged";
        return false;
    }
    int lasts_;
    bool open_ = false;
};

TEST(Transport, ADeviceThatGoesAwayWhilePlayingIsReportedOnceAndThePlayEnds) {
    TPlayRig rig("vanishing");
    std::vector<std::unique_ptr<TMidiDevice>> devices;
    devices.push_back(std::make_unique<TVanishingDevice>(12));
    rig.Outputs.Rebuild(std::move(devices), TOutputSettings{});
    loadSong(*rig.Seq);
    std::vector<std::string> errors;
    const auto subscription = rig.Outputs.ErrorReported.Subscribe(
        [&](const TMMError& e) { errors.push_back(rig.Outputs.ErrorText(e)); });
    rig.Transport->Play();
    // The play stops at the failure, long before the song's six seconds are over.
    EXPECT_LT(rig.Driver->RunUntilStopped(20000), 1000);
    EXPECT_EQ(rig.Transport->PlayState(), psStopped);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Device : Vanishing the device was unplugged , Short Message");
}

// The track's own volume and program before its first note would undo the preview's sound each
// time the preview passes them; later changes of the track play as they are.
TEST(Transport, TheCopyPreviewPlaysItsSoundInPlaceOfTheTracksSetup) {
    TPlayRig rig("copysetup");
    loadSong(*rig.Seq);
    TTransport::TCopySettings copy;
    copy.Channel = 5;
    copy.Volume = 90;
    copy.Patch = 0xFFFF0700;  // program 7, no bank
    rig.Transport->StartCopyPreview(1, copy);
    rig.Driver->Run(2600);  // past the volume change of the second measure
    std::vector<int> volumes, programs;
    for (const TSent& m : rig.Sent()) {
        if (m.Bytes.size() == 3 && m.Bytes[0] == 0xB5 && m.Bytes[1] == 7)
            volumes.push_back(m.Bytes[2]);
        if (m.Bytes.size() == 2 && m.Bytes[0] == 0xC5) programs.push_back(m.Bytes[1]);
    }
    // Sent at the start, then the track's own setup replaced, then its change to 80 as it is.
    EXPECT_EQ(volumes, (std::vector<int>{90, 90, 80}));
    EXPECT_EQ(programs, (std::vector<int>{7, 7}));
    rig.Transport->EndCopyPreview();
}

TEST(Transport, TheCopyPreviewPlaysTheTrackWithItsOwnChannelAndSound) {
    TPlayRig rig("copy");
    loadSong(*rig.Seq);
    TTransport::TCopySettings copy;
    copy.Channel = 5;
    copy.Volume = 90;
    copy.Pan = 20;
    copy.Patch = 0xFFFF0700;  // program 7, no bank
    rig.Transport->StartCopyPreview(1, copy);
    EXPECT_TRUE(rig.Transport->CopyPreviewing());
    rig.Driver->Run(1100);  // idle tempo: 120 beats per minute
    auto sent = rig.Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].Bytes, (std::vector<uint8_t>{0xB5, 7, 90}));
    EXPECT_EQ(sent[1].Bytes, (std::vector<uint8_t>{0xB5, 10, 20}));
    EXPECT_EQ(sent[2].Bytes, (std::vector<uint8_t>{0xC5, 7}));
    auto ons = noteOns(sent);
    ASSERT_EQ(ons.size(), 3u);
    for (size_t i = 0; i < ons.size(); ++i) {
        EXPECT_EQ(ons[i].Status(), 0x95);
        EXPECT_EQ(ons[i].Bytes[1], 60 + i);
        EXPECT_NEAR(static_cast<double>(ons[i].Us - ons[0].Us), 500000.0 * i, 2000);
    }
    // Another channel: the old one is silenced first.
    const size_t before = sent.size();
    copy.Channel = 6;
    rig.Transport->ChangeCopyPreview(copy);
    rig.Driver->Run(600);
    rig.Transport->EndCopyPreview();
    EXPECT_FALSE(rig.Transport->CopyPreviewing());
    sent = rig.Sent();
    const std::vector<TSent> after(sent.begin() + static_cast<long>(before), sent.end());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].Bytes, (std::vector<uint8_t>{0x95, 62, 0}));  // the note it held
    ons = noteOns(after);
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons[0].Status(), 0x96);
    EXPECT_EQ(SoundingNotes(sent), 0);
}

TEST(Transport, SelectionPlayLoopsTheSelectedMeasuresOfTheSelectedTracks) {
    TPlayRig rig("selection");
    loadSong(*rig.Seq);
    rig.Transport->SetPlayMode(pmSelection);
    rig.Transport->SetSelection(1, 1, 1, 1);  // measure 1 of track 1
    EXPECT_EQ(rig.Transport->SelectionStart(), kMeasure);
    EXPECT_EQ(rig.Transport->SelectionEnd(), 2 * kMeasure);
    rig.Transport->Loop(rig.Transport->SelectionStart(), rig.Transport->SelectionEnd());
    rig.Driver->Run(2500);
    // Changing the selection's measures restarts the loop over the new range.
    rig.Transport->SetSelection(0, 1, 0, 1);
    EXPECT_EQ(rig.Transport->RealPlayer().LoopStart, 0);
    rig.Driver->Run(500);
    rig.Transport->Stop();
    const auto ons = noteOns(rig.Sent());
    EXPECT_FALSE(std::any_of(ons.begin(), ons.end(), [](const TSent& m) {
        return (m.Status() & 15) == 1;  // track 2 is outside the selection
    }));
    std::vector<int> keys;
    for (const TSent& m : ons)
        keys.push_back(m.Bytes[1]);
    // Measure 1 (keys 64-67), its first note again after the wrap, then measure 0 from its start.
    EXPECT_EQ(keys, (std::vector<int>{64, 65, 66, 67, 64, 60}));
}

TEST(Transport, RecordingWithTheMetronomeClicksOnEveryBeat) {
    TPlayRig rig("metronome");
    loadSong(*rig.Seq);
    rig.Seq->MetroTrack().Enabled = true;
    rig.Transport->Record();
    EXPECT_TRUE(rig.Transport->Recording);
    rig.Driver->Run(1100);  // three beats at 120 beats per minute
    rig.Transport->Stop();
    EXPECT_FALSE(rig.Transport->Recording);
    const auto sent = rig.Sent();
    std::vector<TSent> clicks;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(clicks),
                 [](const TSent& m) { return m.Status() == 0x99 && m.Bytes[1] == 37; });
    // Each click is sent twice: silenced first, then sounded.
    ASSERT_EQ(clicks.size(), 6u);
    for (size_t i = 0; i < clicks.size(); i += 2) {
        EXPECT_EQ(clicks[i].Bytes[2], 0);
        EXPECT_EQ(clicks[i + 1].Bytes[2], 127);
        EXPECT_EQ(clicks[i].Us, clicks[i + 1].Us);
    }
    EXPECT_NEAR(static_cast<double>(clicks[2].Us - clicks[0].Us), 500000, 1500);
    EXPECT_NEAR(static_cast<double>(clicks[4].Us - clicks[2].Us), 500000, 1500);

    // Only playing: no clicks.
    TPlayRig quiet("metronome-play");
    loadSong(*quiet.Seq);
    quiet.Seq->MetroTrack().Enabled = true;
    quiet.Transport->Play();
    quiet.Driver->Run(1100);
    const auto played = quiet.Sent();
    EXPECT_FALSE(std::any_of(played.begin(), played.end(),
                             [](const TSent& m) { return m.Status() == 0x99; }));
}

TEST(Transport, NothingPlaysWhenThePortsCannotBeTaken) {
    TPlayRig rig("noports");
    loadSong(*rig.Seq);
    rig.Transport->TakePorts = [] { return false; };
    rig.Transport->Play();
    EXPECT_EQ(rig.Transport->PlayState(), psStopped);
    rig.Transport->Loop(0, kMeasure);
    EXPECT_EQ(rig.Transport->PlayState(), psStopped);
    // Record that starts nothing leaves nothing armed: a later Play only plays.
    rig.Transport->Record();
    EXPECT_EQ(rig.Transport->PlayState(), psStopped);
    EXPECT_FALSE(rig.Transport->Recording);
    rig.Transport->TakePorts = nullptr;
    rig.Transport->Play();
    EXPECT_EQ(rig.Transport->PlayState(), psPlaying);
    EXPECT_FALSE(rig.Transport->Recording);
    rig.Transport->Stop();
}

}  // namespace
}  // namespace cadenzo
