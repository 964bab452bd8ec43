// The controller editor's edits and row rules: drawing at the port's thinning spacing, moving
// within the rows' bounds, auto-correcting after a drag, and the values of rows and pixels.

#include <gtest/gtest.h>

#include "platform/Clipboard.h"
#include "seq/ControlRows.h"
#include "seq/MidiSeq.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// One port that spaces thinned controls 10 ms apart.
class TTenMillisecondPort final : public TPortDirectory {
public:
    int PortCount() const override { return 1; }
    std::string PortDisplayName(int) const override { return "Test"; }
    const TSysExEvent* PortResetMessage(int) const override { return nullptr; }
    TDelay PortDelay(int, TDelayType type) const override {
        return type == dlthin ? TDelay{10, false} : DefaultDelay(type);
    }
};

struct TControlRig {
    TTenMillisecondPort ports;
    TMidiEnvironment env;
    std::unique_ptr<TMidiSeq> seq;
    explicit TControlRig(const TSong& song) {
        env.Ports = &ports;
        seq = std::make_unique<TMidiSeq>(env);
        song.LoadInto(*seq);
    }
    TTrack& track() const { return seq->Track(1); }
    Lines row(int index, int pressureNote = 60) const {
        Lines lines;
        for (const TTrackEvent* e : seq->RowEvents(track(), index, pressureNote))
            lines.push_back(brief(*e));
        return lines;
    }
};

// Ten milliseconds are ten ticks at 120 beats a minute and 480 ticks a quarter.
TEST(ControlEdits, ALineIsDrawnAtThePortsThinningSpacing) {
    TSong song;
    song.On(1).Control(50, 1, 3).Control(200, 1, 9);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        TControlRig rig(song);
        TMidiSeq& seq = *rig.seq;
        EXPECT_EQ(seq.ThinSpacing(0, 0), 10);
        const int drawn = reversed ? seq.DrawControlLine(rig.track(), 1, 100, 100, 0, 0, 60)
                                   : seq.DrawControlLine(rig.track(), 1, 0, 0, 100, 100, 60);
        EXPECT_EQ(drawn, 11);
        const auto row = seq.RowEvents(rig.track(), 1, 60);
        ASSERT_EQ(row.size(), 12u);
        for (size_t i = 0; i + 2 < row.size(); ++i) {
            EXPECT_EQ(row[i + 1]->Time - row[i]->Time, 10);
            EXPECT_EQ(ControlValueOf(*row[i]), static_cast<int>(i) * 10);
        }
        EXPECT_EQ(brief(*row[10]), "100 B0 01 64");
        EXPECT_EQ(brief(*row[11]), "200 B0 01 09");
        EXPECT_EQ(seq.UndoCaption(), "&Undo Draw Controls");
        seq.Undo();
        EXPECT_EQ(rig.row(1), (Lines{"50 B0 01 03", "200 B0 01 09"}));
    }
}

// One drawing is one command, however many points it took; each point clears the row back to
// the point before it, and only that row.
TEST(ControlEdits, DrawingReplacesTheRowUpToEachPoint) {
    TSong song;
    song.On(1).Channel(2).Control(120, 7, 5).Add(KeyPressure(120, 2, 61, 9));
    TControlRig rig(song);
    TMidiSeq& seq = *rig.seq;
    TTrack& track = rig.track();
    {
        // A drawing in two steps, as a drag makes it: one command.
        TCommandHold drawing = seq.HoldCommand(ukDrawControl);
        ASSERT_NE(seq.DrawControl(track, 7, 100, 90, 61, 100), nullptr);
        ASSERT_NE(seq.DrawControl(track, 7, 150, 80, 61, 101), nullptr);
    }
    EXPECT_EQ(rig.row(7), (Lines{"100 B2 07 5A", "150 B2 07 50"}));
    EXPECT_EQ(rig.row(ckKeyPressure, 61), (Lines{"120 A2 3D 09"}));
    EXPECT_EQ(seq.SelectedEvents(track).size(), 2u);
    EXPECT_EQ(seq.UndoCount(), 1);

    TTrackEvent* pressure = seq.DrawControl(track, ckKeyPressure, 300, 40, 61, 300);
    ASSERT_NE(pressure, nullptr);
    EXPECT_EQ(brief(*pressure), "300 A2 3D 28");
    EXPECT_EQ(seq.DrawControl(track, 129, 300, 40, 61, 300), nullptr);
    EXPECT_EQ(seq.DrawControl(track, 7, -1, 40, 61, -1), nullptr);

    seq.Undo();
    seq.Undo();
    EXPECT_EQ(rig.row(7), (Lines{"120 B2 07 05"}));
}

// Controller events cut from one track land on another at a tick, on that track's channel,
// keeping their distances; notes in the payload stay out. Each is one step of undo.
TEST(ControlEdits, CutAndPasteMoveControllersToATickAndAnotherChannel) {
    TSong song;
    song.On(1)
        .Channel(2)
        .Control(100, 7, 90)
        .Bend(160, 9000)
        .Note(120, 60, 100)
        .Control(400, 10, 30);
    song.On(2).Channel(5).Control(0, 7, 64);
    TControlRig rig(song);
    TMidiSeq& seq = *rig.seq;
    TTrack& track = rig.track();
    TMemoryClipboard clipboard;
    std::vector<TTrackEvent*> picked;
    for (TTrackEvent* e : track)
        if (e->Time <= 160 && e->IsChannelMessage()) picked.push_back(e);  // the note too
    ASSERT_EQ(seq.DeleteEvents(track, picked, &clipboard), 3);
    EXPECT_TRUE(rig.row(7).empty());
    EXPECT_EQ(seq.UndoCaption(), "&Undo Cut");

    TTrack& other = seq.Track(2);
    const int before = other.Count();
    const std::vector<TTrackEvent*> pasted = seq.PasteControls(other, clipboard, 1000);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(brief(*pasted[0]), "1000 B5 07 5A");
    EXPECT_EQ(pasted[1]->Time, 1060);
    EXPECT_EQ(pasted[1]->Status, 0xE5);
    EXPECT_TRUE(pasted[0]->IsSelected() && pasted[1]->IsSelected());
    EXPECT_EQ(seq.UndoCaption(), "&Undo Paste");
    seq.Undo();
    EXPECT_EQ(other.Count(), before);
    seq.Undo();
    EXPECT_EQ(rig.row(7), (Lines{"100 B2 07 5A"}));

    // Nothing to paste changes nothing.
    TMemoryClipboard empty;
    EXPECT_TRUE(seq.PasteControls(other, empty, 0).empty());
}

TEST(ControlEdits, MovesAreClampedSoThatNoEventLeavesItsBounds) {
    TSong song;
    song.On(1).Control(100, 7, 10).Bend(200, 16000).Control(300, 7, 120);
    TControlRig rig(song);
    TMidiSeq& seq = *rig.seq;
    TTrack& track = rig.track();
    const auto volume = seq.RowEvents(track, 7, 60);
    EXPECT_TRUE(seq.MoveControls(track, volume, 20, -500));
    EXPECT_EQ(rig.row(7), (Lines{"0 B0 07 11", "200 B0 07 7F"}));
    EXPECT_TRUE(seq.MoveControls(track, seq.RowEvents(track, ckPitchBend, 60), 1000, 0));
    EXPECT_EQ(ControlValueOf(*seq.RowEvents(track, ckPitchBend, 60)[0]), 16383);
    EXPECT_FALSE(seq.MoveControls(track, seq.RowEvents(track, ckPitchBend, 60), 5, 0));
    EXPECT_EQ(seq.UndoCount(), 2);
    seq.Undo();
    seq.Undo();
    EXPECT_EQ(rig.row(7), (Lines{"100 B0 07 0A", "300 B0 07 78"}));
}

// After a drag the row is auto-corrected in the drag's command: a repeated value goes, and of
// two events closer than the port's spacing the earlier goes. One Undo restores all.
TEST(ControlEdits, AutoCorrectAfterADragIsUndoneWithIt) {
    TSong song;
    song.On(1).Control(0, 7, 10).Control(100, 7, 12).Control(200, 7, 20).Control(300, 7, 30);
    song.Control(400, 7, 40);
    TControlRig rig(song);
    TMidiSeq& seq = *rig.seq;
    TTrack& track = rig.track();
    const Lines before = rig.row(7);
    const auto row = seq.RowEvents(track, 7, 60);

    TCommandHold drag = seq.BeginEventChange(track, ukMoveControl, {row[1], row[3]}, false);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(seq.MoveControls(track, {row[1], row[3]}, -2, 0));
    EXPECT_TRUE(seq.MoveControls(track, {row[1], row[3]}, 0, -95));
    EXPECT_EQ(seq.AutoCorrectRow(track, 7), 2);
    drag.Release();
    EXPECT_EQ(rig.row(7), (Lines{"0 B0 07 0A", "205 B0 07 1C", "400 B0 07 28"}));
    EXPECT_EQ(seq.UndoCount(), 1);
    seq.Undo();
    EXPECT_EQ(rig.row(7), before);
}

TEST(ControlRows, RowsAndValuesOfEvents) {
    struct TCase {
        std::unique_ptr<TTrackEvent> event;
        int index, value, range;
    };
    TCase cases[] = {
        {Control(0, 3, 7, 99), 7, 99, 128},
        {KeyPressure(0, 0, 61, 33), ckKeyPressure, 33, 128},
        {Program(0, 0, 5), ckProgramChange, 5, 128},
        {TTrackEvent::Create(0, 0xD1, 70, 0), ckChannelPressure, 70, 128},
        {PitchBend(0, 0, 8192), ckPitchBend, 8192, 16384},
        {NoteOn(0, 0, 60), -1, 100, 128},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ControlIndexOf(*c.event), c.index);
        EXPECT_EQ(ControlValueOf(*c.event), c.value);
        if (c.index >= 0) {
            EXPECT_EQ(ControlRange(c.index), c.range);
        }
    }
    auto bend = PitchBend(0, 0, 0);
    SetControlValueOf(*bend, 20000);
    EXPECT_EQ(ControlValueOf(*bend), 16383);
    SetControlValueOf(*bend, -4);
    EXPECT_EQ(ControlValueOf(*bend), 0);

    EXPECT_EQ(ControlCentre(ckPitchBend, true, 0), 8192);
    EXPECT_EQ(ControlCentre(10, true, 0), 64);
    EXPECT_EQ(ControlCentre(126, true, 0), 8);
    EXPECT_EQ(ControlCentre(7, false, 100), 100);
}

// A band 130 pixels high has a line for each of 128 values; reading a line back gives its value.
TEST(ControlRows, ValueLinesAndPixelsAgree) {
    for (int value = 0; value < 128; ++value)
        ASSERT_EQ(ValueFromY(ValueLineY(0, 130, value, 128), 0, 130, ctContinuous, 128), value);
    EXPECT_EQ(ValueLineY(10, 140, 0, 128), 139);
    EXPECT_EQ(ValueFromY(-50, 0, 130, ctContinuous, 128), 127);
    EXPECT_EQ(ValueFromY(500, 0, 130, ctContinuous, 128), 0);
    EXPECT_EQ(ValueFromY(2, 0, 130, ctContinuous, 16384), 16256);
    EXPECT_EQ(ValueFromY(0, 0, 130, ctContinuous, 16384), 16383);
    EXPECT_EQ(ValueLineY(0, 130, 8192, 16384), 65);
    // On/Off rows are on at or above the band's middle; One Shot rows are always 0.
    EXPECT_EQ(ValueFromY(65, 0, 130, ctOnOff, 128), 127);
    EXPECT_EQ(ValueFromY(66, 0, 130, ctOnOff, 128), 0);
    EXPECT_EQ(ValueFromY(10, 0, 130, ctOneShot, 128), 0);
}

TEST(ControlRows, ValueSnapRoundsToTheGridAroundTheCentre) {
    EXPECT_EQ(SnapValue(70, 16, 64, 128), 64);
    EXPECT_EQ(SnapValue(75, 16, 64, 128), 80);
    EXPECT_EQ(SnapValue(125, 16, 0, 128), 127);  // 128 is beyond the row
    EXPECT_EQ(SnapValue(16383, 128, 8192, 16384), 16383);
    EXPECT_EQ(SnapValue(8200, 128, 8192, 16384), 8192);
    EXPECT_EQ(SnapValue(33, 1, 0, 128), 33);
}

}  // namespace
}  // namespace cadenzo
