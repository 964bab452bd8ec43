// Copying and pasting measures keeps notes whole, and undo brings back the song exactly:
// every event at its tick and in its order, no event reached after it left its track.

#include <gtest/gtest.h>

#include "core/ClipLists.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

std::vector<std::string> channelMessages(const TEventList& list) {
    std::vector<std::string> lines;
    for (const TTrackEvent* e : list)
        if (e->IsChannelMessage()) lines.push_back(brief(*e));
    return lines;
}

// 2/4 at 480 per quarter, so that measure 1 is [960, 1920): a note that began before it and
// ends in it, a note from inside it to beyond it, a note that ends on its barline, a pedal held
// across its end, and with more, texts and a note on the barline that has the same key as the
// one ending there.
TSong notesAcrossAMeasure(bool more = false) {
    TSong song;
    song.On(0).Meter(0, 2, 4).Tempo(0, 120);
    if (more)
        song.Text(0, mtTrackName, "Song").Text(0, mtCopyright, "(c) us").Text(0, mtText, "Intro");
    song.On(1).Name("Piano").Control(0, 7, 100);
    song.Add(NoteOn(500, 0, 60)).Add(NoteOff(1000, 0, 60)).Add(NoteOn(1000, 0, 62));
    song.Control(1100, 64, 127).Add(NoteOn(1200, 0, 64)).Add(NoteOff(1920, 0, 64));
    if (more) song.Text(1920, mtMarker, "Bar").Add(NoteOn(1920, 0, 64));
    song.Control(2200, 64, 0);
    if (more) song.Add(NoteOff(2400, 0, 64));
    song.Add(NoteOff(2500, 0, 62));
    return song;
}

TEST(MeasureCopy, TakesWholeNotesAndPedalsStraightAfterLoading) {
    TMidiSeq seq;
    notesAcrossAMeasure().LoadInto(seq);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(CopyMeasures(seq, {1, 1, 1, 1}, clipboard));
    TClipLists clips(seq.Environment());
    clips.LoadFromClipboard(clipboard, MeasureFormat);
    ASSERT_EQ(clips.Count(), 3);  // time signatures, tempos, track 1
    // The note that began at 500 stays behind with its note-off at 1000; the one from 1000 comes
    // with its note-off at 2500; the one ending on the barline with its note-off; the pedal with
    // its release.
    EXPECT_EQ(channelMessages(clips.List(2)),
              (std::vector<std::string>{"1000 90 3E 64", "1100 B0 40 7F", "1200 90 40 64",
                                        "1920 80 40 40", "2200 B0 40 00", "2500 80 3E 40"}));
    clips.FreeAllWithEvents();
}

std::vector<std::vector<std::string>> songPicture(const TMidiSeq& seq) {
    std::vector<std::vector<std::string>> tracks;
    for (int i = 0; i < seq.TrackCount(); ++i) {
        auto& lines = tracks.emplace_back();
        for (const TTrackEvent* e : seq.Track(i))
            if (!e->IsEndOfTrack()) lines.push_back(brief(*e));
    }
    return tracks;
}

TEST(MeasureCopy, AMeasurePastedOverItselfLeavesTheSongAsItWas) {
    TMidiSeq seq;
    notesAcrossAMeasure().LoadInto(seq);
    const auto before = songPicture(seq);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(CopyMeasures(seq, {1, 1, 1, 1}, clipboard));
    ASSERT_TRUE(seq.PasteMeasures(clipboard, TMidiSeq::pmReplace, 1, 1));
    EXPECT_EQ(songPicture(seq), before);
}

// Each chain is undone step by step; after each undo the song is exactly as it was before the
// step, byte for byte when saved.
TEST(MeasureCopy, UndoRestoresEveryEventInItsPlace) {
    struct Step {
        const char* what;
        void (*run)(TMidiSeq&, TMemoryClipboard&);
    };
    const Step steps[] = {
        {"insert measures", [](TMidiSeq& s, TMemoryClipboard&) { s.InsertMeasures(1, 2, 3, 2); }},
        {"copy and paste-insert",
         [](TMidiSeq& s, TMemoryClipboard& c) {
             ASSERT_TRUE(CopyMeasures(s, {0, 1, 0, 1}, c));
             ASSERT_TRUE(s.PasteMeasures(c, TMidiSeq::pmInsert, 1, 0));
         }},
        {"remove measures", [](TMidiSeq& s, TMemoryClipboard&) { s.RemoveMeasures(1, 1); }},
        {"paste-merge",
         [](TMidiSeq& s, TMemoryClipboard& c) {
             ASSERT_TRUE(s.PasteMeasures(c, TMidiSeq::pmMerge, 0, 0));
         }},
        {"clear measures",
         [](TMidiSeq& s, TMemoryClipboard&) { s.ClearMeasures(0, 2, 0, s.TrackCount() - 1); }},
    };
    TMidiSeq seq;
    notesAcrossAMeasure(true).LoadInto(seq);
    TMemoryClipboard clipboard;
    std::vector<std::vector<uint8_t>> saved;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        saved.push_back(seq.SaveBytes());
        step.run(seq, clipboard);
    }
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        seq.Undo();
        TMidiSeq expected;
        ASSERT_TRUE(expected.LoadBytes(*it));
        EXPECT_EQ(songPicture(seq), songPicture(expected))
            << "undo number " << (it - saved.rbegin()) + 1;
        EXPECT_EQ(seq.SaveBytes(), *it);
    }
}

// A pedal-down whose release was cleared, the history dropped by breaking up another track,
// then the measure copied: the pedal-down must not lead to its freed release.
TEST(MeasureCopy, ALinkNeverLeadsToAnEventThatLeftItsTrack) {
    TMidiSeq seq;
    TSong song = notesAcrossAMeasure();
    song.On(2).Channel(1).Note(0, 40, 480).Channel(2).Note(0, 41, 480);  // two channels
    song.LoadInto(seq);
    seq.ClearMeasures(2, 2, 1, 1);  // the pedal-up at 2200 goes
    seq.BreakUpTrack(2);            // clears the history, which held the pedal-up
    ASSERT_EQ(seq.UndoCount(), 0);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(CopyMeasures(seq, {1, 1, 1, 1}, clipboard));
    TClipLists clips(seq.Environment());
    clips.LoadFromClipboard(clipboard, MeasureFormat);
    ASSERT_EQ(clips.Count(), 3);
    const auto copied = channelMessages(clips.List(2));
    EXPECT_NE(std::find(copied.begin(), copied.end(), "1100 B0 40 7F"), copied.end());
    clips.FreeAllWithEvents();
}

}  // namespace
}  // namespace cadenzo
