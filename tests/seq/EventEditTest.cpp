// The event list's edits, as operations of the sequence.

#include <gtest/gtest.h>

#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

std::vector<std::string> briefs(const TEventList& list) {
    std::vector<std::string> lines;
    for (const TTrackEvent* e : list)
        if (!e->IsEndOfTrack()) lines.push_back(brief(*e));
    return lines;
}

// Tempo edits in the event list show in seconds and measures at once, whether the song is
// played as stored (format 0, pure) or not, although the event list leaves every other kind
// of event unrefreshed while it is shown.
TEST(EventEdits, TheTempoMapFollowsEveryTempoEditInTheEventList) {
    for (const uint16_t format : {0, 1}) {
        SCOPED_TRACE(format);
        TMidiSeq seq;
        TSong song(480, format);
        song.On(0).Tempo(0, 120).Note(0, 60, 480).Note(1920, 62, 480);
        song.LoadInto(seq);
        ASSERT_EQ(seq.Pure, format == 0);
        seq.UserViewMode = vmEventList;
        seq.SetViewMode(vmEventList);
        TTrack& conductor = seq.Conductor();
        TChangeLog log(seq);
        ASSERT_DOUBLE_EQ(seq.SecondsAt(1920), 2.0);

        // 60 beats a minute from tick 960 (one second in): the next 960 ticks take two seconds.
        TTrackEvent* tempo = seq.InsertEvent(conductor, Tempo(960, 1000000));
        EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 3.0);
        auto faster = TTrackEvent::Clone(*tempo);
        static_cast<TTempoEvent&>(*faster).SetMicrosecondsPerQuarter(250000);
        seq.ReplaceEvent(conductor, tempo, std::move(faster));
        EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 1.5);
        seq.DeleteEvents(conductor, {tempo}, nullptr);
        EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 2.0);
        EXPECT_LT(seq.TempoTrack().IndexOf(tempo), 0);
        seq.Undo();
        EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 1.5);
        // Three quarters a measure: tick 1920 (four quarters in) is the second beat of measure 1.
        seq.InsertEvent(conductor, Signature(0, 3, 4));
        EXPECT_EQ(seq.PositionText(1920), "1.1.0");
        EXPECT_EQ(log.CountKind(catTempo), 4);
        EXPECT_EQ(log.CountKind(catTimeSignature), 1);
    }
}

TEST(EventEdits, PastingAndUndoingLeaveTheTrackAsItWas) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Name("Lead").Note(0, 60, 240).Control(100, 7, 90).Note(240, 62, 240);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    const auto before = briefs(track);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(CopyEventRows(seq, track, {track[1], track[2]}, clipboard));
    for (const auto mode : {TMidiSeq::epNormal, TMidiSeq::epBefore, TMidiSeq::epAfter}) {
        SCOPED_TRACE(mode);
        const auto pasted = seq.PasteEvents(track, clipboard, mode, track[3]);
        ASSERT_EQ(pasted.size(), 2u);
        EXPECT_EQ(track.Count(), 9);
        seq.Undo();
        EXPECT_EQ(briefs(track), before);
    }
    // A cut goes to the clipboard and comes back at its own times.
    EXPECT_EQ(seq.DeleteEvents(track, {track[1], track[2]}, &clipboard), 2);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Cut");
    seq.PasteEvents(track, clipboard, TMidiSeq::epNormal, nullptr);
    EXPECT_EQ(briefs(track), before);
}

}  // namespace
}  // namespace cadenzo
