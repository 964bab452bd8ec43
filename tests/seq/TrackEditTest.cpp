/*
 * Tests the track-level edits of TMidiSeq: copying a track, setting real-time settings and snap,
 * stripping leading controls, flattening overlapping notes, splitting a multi-channel track by
 * channel, and the limit on how many tracks a file holds. Each test builds a song with TSong,
 * loads it into a TMidiSeq, runs one operation and compares tracks as lists of brief strings from
 * briefs and songPicture. It then checks the undo history (count, command kind, caption) and that
 * Undo brings back the earlier picture. The limit tests instead load raw file bytes built by
 * songOfTracks and compare saved bytes before and after a refused operation.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ClipLists.h"
#include "core/Errors.h"
#include "core/MidiFile.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// Builds a meta string event such as a track name or marker; note the constructor takes type and
// text first and the time last.
std::unique_ptr<TStringEvent> Text(int32_t time, uint8_t type, const std::string& text) {
    return std::make_unique<TStringEvent>(type, text, time);
}

// The events of a track without its end (which a loaded track gains when first shown), and
// without port events too when asked.
std::vector<std::string> briefs(const TEventList& list, bool withPortEvents = true) {
    std::vector<std::string> lines;
    for (const TTrackEvent* e : list) {
        // Dropping the end of track keeps lists taken before and after a track is shown
        // comparable.
        if (e->IsEndOfTrack()) continue;
        // Passing false ignores port binding events, which copied and split tracks gain at time 0,
        // so expectations can list only the musical events.
        if (!withPortEvents && e->Category() == catPortBinding) continue;
        lines.push_back(brief(*e));
    }
    return lines;
}

// Every track's events, the whole song as one picture.
std::vector<std::vector<std::string>> songPicture(const TMidiSeq& seq) {
    // One list per track index, so a comparison also catches tracks that were added, removed or
    // moved.
    std::vector<std::vector<std::string>> picture;
    for (int i = 0; i < seq.TrackCount(); ++i)
        picture.push_back(briefs(seq.Track(i)));
    return picture;
}

// --- copy track ---------------------------------------------------------------------------

TEST(TrackEditCopy, DelaysEveryCopiedEventInTicksOrAtTheTempoInForce) {
    // The shift is the expected tick offset of every copied event. The millisecond cases match 480
    // ticks per quarter: 100 ms at 500000 µs per quarter is 0.2 quarter, which is 96 ticks. 1 ms
    // at 2000000 is 0.24 tick, which still becomes one tick.
    struct Case {
        const char* name;
        uint32_t tempo;  // microseconds per quarter
        int delay;
        bool inMilliseconds;
        int32_t shift;
    };
    const Case cases[] = {
        {"100 ms at 120 BPM", 500000, 100, true, 96},
        {"250 ms at 60 BPM", 1000000, 250, true, 120},
        {"1 ms at 30 BPM is still one tick", 2000000, 1, true, 1},
        {"ticks whatever the tempo", 2000000, 50, false, 50},
        {"no delay", 500000, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSong song;
        song.Add(0, Tempo(0, c.tempo));
        song.Add(1, Text(0, mtTrackName, "Lead"))
            .Add(1, NoteOn(480, 0, 60))
            .Add(1, Control(600, 0, 1, 30))
            .Add(1, NoteOff(960, 0, 60));
        TMidiSeq seq;
        song.LoadInto(seq);
        // Arguments are source index, channel, delay, whether the delay is in milliseconds, patch,
        // pan and volume; a program byte of 0xFF and -1 for pan and volume leave those settings
        // alone.
        TTrack* copy = seq.CopyTrack(1, 0, c.delay, c.inMilliseconds, 0xFFFFFFFF, -1, -1);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(seq.TrackCount(), 3);
        // The source is the last track here, so the copy lands at the end.
        EXPECT_EQ(copy, &seq.Track(2));
        // Maps a source event time to where the copy should have it.
        const auto at = [&](int32_t t) { return std::to_string(t + c.shift); };
        // The track name is rewritten with the source index as a prefix, and it is shifted by the
        // delay like every other event.
        EXPECT_EQ(briefs(*copy, false),
                  (std::vector<std::string>{at(0) + " FF03 Copy of 1 Lead", at(480) + " 90 3C 64",
                                            at(600) + " B0 01 1E", at(960) + " 80 3C 40"}));
    }
}

TEST(TrackEditCopy, TakesChannelVolumePanPatchAndNameAndUndoesCompletely) {
    TSong song;
    song.Add(0, Tempo(0, 500000));
    song.Add(1, Text(0, mtTrackName, "Bass"))
        .Add(1, Program(0, 2, 33))
        .Add(1, NoteOn(480, 2, 40))
        .Add(1, PitchBend(600, 2, 9000))
        .Add(1, NoteOff(960, 2, 40));
    song.Add(2, Text(0, mtTrackName, "Drums")).Add(2, NoteOn(0, 9, 36)).Add(2, NoteOff(240, 9, 36));
    TMidiSeq seq;
    song.LoadInto(seq);
    TTrack& drums = seq.Track(2);
    const auto before = songPicture(seq);
    // Taken before the copy so the test can tell that exactly one command was added.
    const int commands = seq.UndoCount();
    // Counts the change notifications the sequence sends from here on; one Tracks notification is
    // expected for the copy.
    TChangeLog log(seq);

    // The program sits in the second byte and the two bank bytes in the top two bytes; the low
    // byte is zero.
    const uint32_t patch = (5u << 8) | (1u << 16) | (2u << 24);
    TTrack* copy = seq.CopyTrack(1, 5, 0, false, patch, 20, 100);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(seq.TrackCount(), 4);
    // Right after its source; the track that followed moves down.
    EXPECT_EQ(copy, &seq.Track(2));
    // The same object, not a rebuilt track, is now one index further down.
    EXPECT_EQ(&seq.Track(3), &drums);
    EXPECT_EQ(copy->Name, "Copy of 1 Bass");
    EXPECT_EQ(copy->Channel, 5);
    // Every channel message of the copy is moved to channel 5, including the program change and
    // pitch bend that were on channel 2.
    for (const TTrackEvent* e : *copy) {
        if (e->IsChannelMessage()) {
            EXPECT_EQ(e->GetChannel(), 5) << brief(*e);
        }
    }
    // Controller 7 is volume and 10 is pan; the copy gains both from the last two CopyTrack
    // arguments.
    EXPECT_EQ(seq.GetSetupValue(*copy, 7), 100);
    EXPECT_EQ(seq.GetSetupValue(*copy, 10), 20);
    EXPECT_EQ(seq.GetPatch(*copy), patch);
    EXPECT_EQ(log.Count(&TSequenceChange::Tracks), 1);
    // The source is left as it was.
    EXPECT_EQ(briefs(seq.Track(1)), before[1]);
    // -1 means the source has no volume setting, so the copy's volume was not written back into
    // the source.
    EXPECT_EQ(seq.GetSetupValue(seq.Track(1), 7), -1);
    // One command.
    ASSERT_EQ(seq.UndoCount(), commands + 1);
    EXPECT_EQ(seq.LastCommand()->Kind, ukCopyTrack);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Copy Track");

    // Undo removes the copy and its settings, and the drums return to index 2 at the same address.
    seq.Undo();
    EXPECT_EQ(seq.UndoCount(), commands);
    EXPECT_EQ(songPicture(seq), before);
    EXPECT_EQ(&seq.Track(2), &drums);
}

TEST(TrackEditCopy, LeavesPatchVolumeAndPanAloneWhenNotGiven) {
    TSong song;
    song.Add(1, Program(0, 0, 12)).Add(1, Control(0, 0, 7, 90)).Add(1, NoteOn(480, 0, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    // A program byte of 255 means no patch, whatever the bank bytes say.
    TTrack* copy = seq.CopyTrack(1, 1, 0, false, 0x0102FF00u, -1, -1);
    ASSERT_NE(copy, nullptr);
    // The copy keeps the source's own volume 90 and program 12, since neither was overridden.
    EXPECT_EQ(seq.GetSetupValue(*copy, 7), 90);
    EXPECT_EQ(seq.GetSetupValue(*copy, 10), -1);
    // No bank was ever set, so both bank bytes read back as 0xFF.
    EXPECT_EQ(seq.GetPatch(*copy), (12u << 8) | 0xFFFF0000u);
}

TEST(TrackEditCopy, IgnoresInvalidSources) {
    TSong song;
    song.Add(1, NoteOn(0, 0, 60)).Add(1, NoteOff(10, 0, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    const auto before = songPicture(seq);
    // -1, 2 and 99 are out of range, and 0 is the conductor track, which holds the tempo; each is
    // refused without recording a command.
    for (const int source : {-1, 0, 2, 99}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(seq.CopyTrack(source, 1, 0, false, 0xFFFFFFFF, -1, -1), nullptr);
        EXPECT_EQ(songPicture(seq), before);
        EXPECT_EQ(seq.UndoCount(), 0);
    }
}

// --- strip controls -----------------------------------------------------------------------

// A track's real-time settings and snap are one undo step, and an unchanged setting none.
TEST(TrackEditSettings, RealTimeSettingsAndSnapUndoToWhatTheyWere) {
    TMidiSeq seq;
    TSong song(480);
    song.On(1).Note(0, 60, 480);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    // A track starts with no snap object; setting a snap creates one, and undo takes it away
    // again.
    ASSERT_EQ(track.Snap, nullptr);
    TRealTimeSettings realTime;
    // Non-default values, so that the setting is a real change and the undo back to
    // TRealTimeSettings{} shows.
    realTime.TranspositionType = 2;
    realTime.IntervalSet = 0xAB5;
    realTime.BaseNote = 62;
    TSnap snap;
    snap.Interval = siEighth;
    snap.Enabled = true;
    seq.SetTrackSettings(track, realTime, snap);
    EXPECT_EQ(track.RealTime, realTime);
    ASSERT_NE(track.Snap, nullptr);
    EXPECT_EQ(*track.Snap, snap);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Set Track Properties");
    const int undo = seq.UndoCount();
    seq.SetTrackSettings(track, realTime, snap);  // nothing changes: nothing recorded
    EXPECT_EQ(seq.UndoCount(), undo);
    seq.Undo();
    // The single undo reverts both the real-time settings and the snap, because they were recorded
    // as one step.
    EXPECT_EQ(track.RealTime, TRealTimeSettings{});
    EXPECT_EQ(track.Snap, nullptr);
}

TEST(TrackEditStrip, TakesOutTheControlsBeforeTheFirstNoteAndUndoes) {
    TSong song;
    song.Add(1, Text(0, mtTrackName, "Keys"))
        .Add(1, Program(0, 0, 4))
        .Add(1, Control(0, 0, 7, 100))
        .Add(1, Control(0, 0, 101, 0))  // a parameter number, not a control
        .Add(1, SysEx(10, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}))
        .Add(1, PitchBend(20, 0, 8000))
        .Add(1, NoteOn(480, 0, 60))
        .Add(1, Control(600, 0, 7, 50))
        .Add(1, NoteOff(960, 0, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    ASSERT_EQ(seq.GetSetupValue(track, 7), 100);
    const auto before = briefs(track);

    // Only the program, the volume control and the pitch bend before the note at 480 go. The
    // parameter-number control and the SysEx stay, and so does the volume change at 600 after the
    // first note.
    seq.StripControls(track);
    EXPECT_EQ(briefs(track, false),
              (std::vector<std::string>{"0 FF03 Keys", "0 B0 65 00", "10 F0 (5 bytes)",
                                        "480 90 3C 64", "600 B0 07 32", "960 80 3C 40"}));
    // With the leading controls gone, the track reports no volume and a patch with no program or
    // bank.
    EXPECT_EQ(seq.GetSetupValue(track, 7), -1);
    EXPECT_EQ(seq.GetPatch(track), 0xFFFFFF00u);  // no program, no bank
    ASSERT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.LastCommand()->Kind, ukStripControls);

    seq.Undo();
    EXPECT_EQ(briefs(track), before);
    EXPECT_EQ(seq.GetSetupValue(track, 7), 100);
    // Undo also puts back the program change, read through the same setup lookup as volume.
    EXPECT_EQ(seq.GetSetupValue(track, ckProgramChange), 4);
}

TEST(TrackEditStrip, RecordsNothingWithoutLeadingControls) {
    TSong song;
    // The control at 10 follows the note at 0, so no control leads the track and nothing is
    // recorded.
    song.Add(1, NoteOn(0, 0, 60)).Add(1, Control(10, 0, 7, 100)).Add(1, NoteOff(480, 0, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    const auto before = briefs(seq.Track(1));
    seq.StripControls(seq.Track(1));
    EXPECT_EQ(briefs(seq.Track(1)), before);
    EXPECT_EQ(seq.UndoCount(), 0);
}

// --- flatten notes ------------------------------------------------------------------------

struct TNote {
    int32_t on, off;
    int key;
    bool selected = false;
};

TEST(TrackEditFlatten, KeepsOneOfNotesStartingTogetherAndEndsOverlapsBeforeTheNext) {
    struct Case {
        const char* name;
        std::vector<TNote> notes;
        bool selectedOnly;
        std::vector<std::string> expected;  // the notes after flattening; empty: unchanged
    };
    const Case cases[] = {
        // Note-offs end the oldest strike of a key first: the note kept is the one that ends
        // first.
        {"two notes starting together leave one",
         {{0, 480, 60}, {0, 240, 60}},
         false,
         {"0 90 3C 64", "240 80 3C 40"}},
        {"an overlapping note ends one tick before the next",
         {{0, 600, 60}, {480, 720, 60}},
         false,
         {"0 90 3C 64", "479 80 3C 40", "480 90 3C 64", "720 80 3C 40"}},
        {"a note ending where the next starts is shortened too",
         {{0, 480, 60}, {480, 720, 60}},
         false,
         {"0 90 3C 64", "479 80 3C 40", "480 90 3C 64", "720 80 3C 40"}},
        {"three together, then the one left overlaps the next",
         {{0, 500, 62}, {0, 600, 62}, {0, 650, 62}, {400, 700, 62}},
         false,
         {"0 90 3E 64", "399 80 3E 40", "400 90 3E 64", "700 80 3E 40"}},
        {"selected only: a pair without a selected note stays",
         {{0, 600, 60}, {480, 720, 60}},
         true,
         {}},
        {"selected only: a pair whose later note is selected is shortened",
         {{0, 600, 60}, {480, 720, 60, true}},
         true,
         {"0 90 3C 64", "479 80 3C 40", "480 90 3C 64", "720 80 3C 40"}},
        {"selected only: duplicates go all the same",
         {{0, 480, 60}, {0, 240, 60}},
         true,
         {"0 90 3C 64", "240 80 3C 40"}},
        {"notes that do not overlap stay", {{0, 400, 60}, {480, 720, 60}}, false, {}},
        {"other pitches do not count", {{0, 600, 60}, {480, 720, 61}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSong song;
        song.Add(1, Text(0, mtTrackName, "Row"));
        TMidiSeq seq;
        {
            // Note-ons and note-offs in time order, as a file holds them.
            TTestList events;
            for (const TNote& n : c.notes) {
                events.AddSorted(NoteOn(n.on, 0, n.key));
                events.AddSorted(NoteOff(n.off, 0, n.key));
            }
            for (TTrackEvent* e : events)
                song.Add(1, TTrackEvent::Clone(*e));
        }
        song.LoadInto(seq);
        TTrack& track = seq.Track(1);
        // Select the notes asked for (by start and key, each one once).
        for (const TNote& n : c.notes) {
            if (!n.selected) continue;
            // Selects the note-on at that start and key; note-offs are not selected.
            for (TTrackEvent* e : track)
                if (e->IsNoteOn() && e->Time == n.on && e->Data1 == n.key) track.Select(e);
        }
        const auto before = briefs(track);
        // Keeps only note lines, dropping the track name event and port events, so the comparison
        // sees just the notes.
        std::vector<std::string> notesBefore;
        for (const std::string& line : briefs(track, false))
            if (line.find("FF03") == std::string::npos) notesBefore.push_back(line);

        seq.FlattenNotes(track, c.selectedOnly);
        std::vector<std::string> notesAfter;
        for (const std::string& line : briefs(track, false))
            if (line.find("FF03") == std::string::npos) notesAfter.push_back(line);
        // An empty expectation means FlattenNotes must leave the notes alone and record no
        // command.
        if (c.expected.empty()) {
            EXPECT_EQ(notesAfter, notesBefore);
            EXPECT_EQ(seq.UndoCount(), 0);
            continue;
        }
        // In "three together" the notes ending at 500, 600 and 650 start at 0; the one ending at
        // 500 is kept, and it overlaps the note at 400, so it ends at 399.
        EXPECT_EQ(notesAfter, c.expected);
        ASSERT_EQ(seq.UndoCount(), 1);
        EXPECT_EQ(seq.LastCommand()->Kind, ukFlattenNotes);
        seq.Undo();
        // Undo restores the whole track, port events included, not just the notes.
        EXPECT_EQ(briefs(track), before);
    }
}

// --- break up -----------------------------------------------------------------------------

TEST(TrackEditBreakUp, SplitsAMultiChannelTrackByChannelAndClearsTheHistory) {
    TSong song;
    song.Add(0, Tempo(0, 500000));
    song.Add(1, Text(0, mtTrackName, "Mix"))
        .Add(1, NoteOn(480, 1, 60))
        .Add(1, NoteOn(480, 0, 48))
        .Add(1, Control(600, 0, 1, 20))
        .Add(1, NoteOff(720, 1, 60))
        .Add(1, Text(800, mtMarker, "verse"))
        .Add(1, NoteOff(960, 0, 48));
    song.Add(2, Text(0, mtTrackName, "Solo")).Add(2, NoteOn(0, 5, 70)).Add(2, NoteOff(10, 5, 70));
    TMidiSeq seq;
    song.LoadInto(seq);
    // Track 1 holds notes on channels 1 and 0, so it is multi-channel; track 2 is on channel 5
    // alone.
    ASSERT_TRUE(seq.Track(1).IsMultiChannel());
    // Records one command so the test can see that breaking up clears the history.
    seq.SetTrackString(seq.Track(2), tsTrackName, "Lead");
    ASSERT_EQ(seq.UndoCount(), 1);
    const auto solo = briefs(seq.Track(2));
    TChangeLog log(seq);

    // The note on channel 1 is added before the one on channel 0 at the same time, so channel 1
    // gets the first new track.
    seq.BreakUpTrack(1);
    ASSERT_EQ(seq.TrackCount(), 5);
    EXPECT_EQ(seq.UndoCount(), 0);
    // Splitting is reported as one change of the whole song, not as track changes.
    EXPECT_EQ(log.Count(&TSequenceChange::Song), 1);
    // The source keeps what carries no channel; the new tracks follow the last one, in the
    // order their channels first occur.
    EXPECT_EQ(briefs(seq.Track(1), false),
              (std::vector<std::string>{"0 FF03 Mix", "800 FF06 verse"}));
    EXPECT_EQ(briefs(seq.Track(2)), solo);
    EXPECT_EQ(briefs(seq.Track(3), false),
              (std::vector<std::string>{"480 91 3C 64", "720 81 3C 40"}));
    EXPECT_EQ(briefs(seq.Track(4), false),
              (std::vector<std::string>{"480 90 30 64", "600 B0 01 14", "960 80 30 40"}));
    for (const int i : {3, 4}) {
        SCOPED_TRACE(i);
        const TTrack& t = seq.Track(i);
        EXPECT_FALSE(t.IsMultiChannel());
        EXPECT_EQ(t.Channel, i == 3 ? 1 : 0);
        ASSERT_GT(t.Count(), 0);
        // Each new track is built whole: a port binding at time 0 first and an end of track last.
        EXPECT_EQ(t[0]->Category(), catPortBinding);
        EXPECT_EQ(t[0]->Time, 0);
        EXPECT_TRUE(t[t.Count() - 1]->IsEndOfTrack());
    }
    // Nothing to take back: undo changes nothing.
    const auto after = songPicture(seq);
    // The history is empty, so Undo has nothing to take back.
    seq.Undo();
    EXPECT_EQ(songPicture(seq), after);
}

TEST(TrackEditBreakUp, LeavesSingleChannelTracksAndInvalidIndicesAlone) {
    TSong song;
    song.Add(1, NoteOn(0, 3, 60)).Add(1, NoteOff(10, 3, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    seq.SetTrackString(seq.Track(1), tsTrackName, "One");
    const auto before = songPicture(seq);
    // -1, 2 and 50 are out of range and track 1 plays only channel 3; none of them may change the
    // song or drop the one rename command.
    for (const int index : {-1, 1, 2, 50}) {
        SCOPED_TRACE(index);
        seq.BreakUpTrack(index);
        EXPECT_EQ(songPicture(seq), before);
        EXPECT_EQ(seq.UndoCount(), 1);
    }
}

// --- the most tracks a file holds --------------------------------------------------------

// A file of so many tracks: the conductor, then two-note tracks, the first of them playing on
// channels 1 and 2.
std::vector<uint8_t> songOfTracks(int count) {
    TMidiFile file;
    file.Division = 480;
    for (int i = 0; i < count; ++i) {
        // Track 0 stays empty as the conductor; each list takes ownership of the raw events
        // released into it.
        auto& list = *file.Tracks.emplace_back(std::make_unique<TCountedEventList>());
        if (i == 0) continue;
        list.Append(NoteOn(0, 0, 60).release());
        list.Append(NoteOff(480, 0, 60).release());
        // The extra note on channel 1 makes track 1 play two channels, which the break-up case
        // relies on.
        if (i == 1) {
            list.Append(NoteOn(960, 1, 62).release());
            list.Append(NoteOff(1440, 1, 62).release());
        }
    }
    return file.Write();
}

TEST(TrackLimit, AnOperationThatWouldPassTheLimitIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        int tracks;  // in the song before
        void (*run)(TMidiSeq&);
    };
    // Each case starts just where its operation would pass MaxFileTracks: one new track at the
    // limit, and two pasted or split tracks one below it.
    const Case cases[] = {
        {"new track", MaxFileTracks, [](TMidiSeq& s) { s.NewTrack(1); }},
        {"copy track", MaxFileTracks,
         [](TMidiSeq& s) { s.CopyTrack(1, 3, 0, false, 0xFFFFFFFFu, -1, -1); }},
        {"append a file of three tracks", MaxFileTracks - 1,
         [](TMidiSeq& s) { s.AppendFile(songOfTracks(3)); }},
        {"paste two tracks of measures after the last", MaxFileTracks - 1,
         [](TMidiSeq& s) {
             TMemoryClipboard clipboard;
             ASSERT_TRUE(CopyMeasures(s, {0, 0, 1, 2}, clipboard));
             s.PasteMeasures(clipboard, TMidiSeq::pmMerge, 0, s.TrackCount());
         }},
        {"break up a track on two channels", MaxFileTracks - 1,
         [](TMidiSeq& s) { s.BreakUpTrack(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMidiSeq seq;
        ASSERT_TRUE(seq.LoadBytes(songOfTracks(c.tracks)));
        // One recorded command, so the check after the refusal can show the history was left as it
        // was.
        seq.SetTrackString(seq.Track(2), tsTrackName, "Kept");
        // Saved bytes are compared so that any change to the song, not just to the track count, is
        // caught.
        const std::vector<uint8_t> before = seq.SaveBytes();
        try {
            c.run(seq);
            // Reached only if run returned without throwing.
            ADD_FAILURE() << "not refused";
        } catch (const ECadenzoError& e) {
            // The refusal must be an ECadenzoError whose message names the 65535-track limit.
            EXPECT_NE(std::string(e.what()).find("at most 65535 tracks"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(seq.TrackCount(), c.tracks);
        EXPECT_EQ(seq.SaveBytes(), before);
        // The history is as it was: the one command before the refusal undoes.
        EXPECT_EQ(seq.UndoCount(), 1);
    }
}

// A take is never refused: at the limit, channels without a track of their own share the last
// one that fits, and with no room at all the song's last track takes them.
TEST(TrackLimit, ATakeAtTheLimitKeepsEveryMessage) {
    // Each entry pairs a time with a packed channel message; the test only checks that all four
    // messages land in some track.
    const std::vector<TRecordedMessage> take = {
        {100, 0x643C90}, {120, 0x503E93}, {300, 0x003C90}, {310, 0x003E93}};
    auto channelMessages = [](const TMidiSeq& seq) {
        size_t count = 0;
        for (int t = 0; t < seq.TrackCount(); ++t)
            for (const TTrackEvent* e : seq.Track(t))
                count += e->IsChannelMessage();
        return count;
    };
    // One below the limit leaves room for one new track, which the channels must share; at the
    // limit there is no room, so the song's last track takes them.
    for (const int tracks : {MaxFileTracks - 1, MaxFileTracks}) {
        SCOPED_TRACE(tracks);
        TMidiSeq seq;
        ASSERT_TRUE(seq.LoadBytes(songOfTracks(tracks)));
        const size_t before = channelMessages(seq);
        seq.MergeRecording(take);
        EXPECT_EQ(seq.TrackCount(), MaxFileTracks);
        EXPECT_EQ(channelMessages(seq), before + take.size());
        // Reading the saved bytes back shows that the file's header really holds MaxFileTracks
        // tracks.
        EXPECT_EQ(TMidiFile::Read(seq.SaveBytes()).Tracks.size(), size_t{MaxFileTracks});
    }
}

TEST(TrackLimit, TheWriterRefusesACountTheHeaderCannotHold) {
    TMidiFile file;
    // The loop runs MaxFileTracks + 1 times, one track over what the header can count.
    for (int i = 0; i <= MaxFileTracks; ++i)
        file.Tracks.push_back(std::make_unique<TCountedEventList>());
    EXPECT_THROW(file.Write(), EMidiWriteError);
    // Dropping one track brings the count to exactly the limit, which must write and read back.
    file.Tracks.pop_back();
    const std::vector<uint8_t> bytes = file.Write();
    EXPECT_EQ(TMidiFile::Read(bytes).Tracks.size(), size_t{MaxFileTracks});
}

}  // namespace
}  // namespace cadenzo
