/*
 * Tests how an event list links events that belong together: note ons with their note offs,
 * sustain pedal down with pedal up, and key pressure and, when asked, other controllers into the
 * chain of a note. It also tests how those links drive range selection, the writing of a selected
 * range and the building of per-key and per-kind event lists. Partner gives the other end of a
 * pair, and RingNext walks the chain that hangs off a note on. The tests call LinkNotes before
 * selecting wherever partners matter, since whole notes and pedal pairs are selected together.
 */
#include <gtest/gtest.h>

#include "core/ControlLists.h"
#include "core/MidiFile.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

TEST(LinkNotes, EndsOverlappingStrikesOfAKeyFirstInFirstOut) {
    TTestList list;
    // Two strikes of key 60 overlap; the first off goes to the first on, and the second off to the
    // second on.
    auto* first = list.Add(NoteOn(0, 0, 60));
    auto* second = list.Add(NoteOn(10, 0, 60));
    auto* off20 = list.Add(NoteOff(20, 0, 60));
    // A note on with velocity 0 counts as a note off.
    auto* off30 = list.Add(NoteOn(30, 0, 60, 0));
    list.LinkNotes();
    EXPECT_EQ(first->Partner(), off20);
    EXPECT_EQ(off20->Partner(), first);
    EXPECT_EQ(second->Partner(), off30);
    EXPECT_EQ(off30->Partner(), second);
    EXPECT_EQ(first->RingNext(), off20);
    EXPECT_EQ(second->RingNext(), off30);
    // An off reports the tick at which its partner started: 10.
    EXPECT_EQ(off30->NoteStart(), 10);
}

TEST(LinkNotes, KeepsChannelsAndPortsApart) {
    TTestList list;
    auto* onChannel1 = list.Add(NoteOn(0, 1, 60));
    auto* onPort1 = list.Add(NoteOn(0, 1, 60));
    onPort1->Port = 1;
    // No note on channel 2 is held, so this off stays unpaired.
    auto* offChannel2 = list.Add(NoteOff(5, 2, 60));
    auto* offPort1 = list.Add(NoteOff(6, 1, 60));
    offPort1->Port = 1;
    auto* offChannel1 = list.Add(NoteOff(7, 1, 60));
    list.LinkNotes();
    EXPECT_EQ(offChannel2->Partner(), nullptr);
    EXPECT_EQ(onPort1->Partner(), offPort1);
    EXPECT_EQ(onChannel1->Partner(), offChannel1);
}

TEST(LinkNotes, PairsTheFirstPedalDownWithItsRelease) {
    TTestList list;
    // Controller 64 at 127 is down and at 0 is up. The repeated down and the value 60 get no
    // partner, and controller 66 going up with nothing held stays alone.
    auto* down = list.Add(Control(0, 0, 64, 127));
    auto* again = list.Add(Control(5, 0, 64, 127));
    auto* half = list.Add(Control(6, 0, 64, 60));
    auto* up = list.Add(Control(10, 0, 64, 0));
    auto* loneUp = list.Add(Control(12, 0, 66, 0));
    list.LinkNotes();
    EXPECT_EQ(down->Partner(), up);
    EXPECT_EQ(up->Partner(), down);
    EXPECT_EQ(again->Partner(), nullptr);
    EXPECT_EQ(half->Partner(), nullptr);
    EXPECT_EQ(loneUp->Partner(), nullptr);
}

TEST(LinkNotes, PutsKeyPressureIntoTheChainOfItsNote) {
    TTestList list;
    auto* other = list.Add(NoteOn(0, 0, 50));
    auto* on = list.Add(NoteOn(0, 0, 60));
    auto* pressure = list.Add(KeyPressure(5, 0, 60, 30));
    auto* off = list.Add(NoteOff(10, 0, 60));
    auto* stray = list.Add(KeyPressure(12, 0, 61, 30));  // no note of its key is held
    list.LinkNotes();
    // The chain runs from the note-on over everything linked to it.
    std::vector<TTrackEvent*> chain;
    for (TTrackEvent* e = on->RingNext(); e; e = e->RingNext())
        chain.push_back(e);
    // The chain lists the events from the latest tick to the earliest: 12, 10, then 5.
    EXPECT_EQ(chain, (std::vector<TTrackEvent*>{stray, off, pressure}));
    // The note on key 50 has nothing linked to it.
    EXPECT_EQ(other->RingNext(), nullptr);
    // Linking again gives the same links, not doubled chains.
    list.LinkNotes();
    chain.clear();
    for (TTrackEvent* e = on->RingNext(); e; e = e->RingNext())
        chain.push_back(e);
    EXPECT_EQ(chain.size(), 3u);
}

TEST(SelectRange, TakesWholeNotesThatStartInsideAndLeavesNotesThatStartedBefore) {
    TTestList list;
    auto* earlyOn = list.Add(NoteOn(500, 0, 50));
    auto* inOn = list.Add(NoteOn(1000, 0, 60));
    auto* earlyOff = list.Add(NoteOff(1000, 0, 50));
    auto* volume = list.Add(Control(1200, 0, 7, 90));
    auto* pedalDown = list.Add(Control(1300, 0, 64, 127));
    auto* tempo = list.Add(Tempo(1400, 400000));
    auto* lyric = list.Add(std::make_unique<TStringEvent>(mtLyric, "la", 1500));
    auto* pedalUp = list.Add(Control(2000, 0, 64, 0));
    auto* inOff = list.Add(NoteOff(2500, 0, 60));
    list.LinkNotes();
    // Range 960 to 1920. The note that starts at 1000 is taken with its off at 2500, and the note
    // begun at 500 is left out together with its off at 1000. The tempo is taken, the lyric is
    // not.
    const int counted = list.SelectRange(960, 1920);
    EXPECT_TRUE(inOn->IsSelected());
    EXPECT_TRUE(inOff->IsSelected());
    EXPECT_FALSE(earlyOn->IsSelected());
    EXPECT_FALSE(earlyOff->IsSelected());
    EXPECT_TRUE(volume->IsSelected());
    EXPECT_TRUE(pedalDown->IsSelected());
    EXPECT_TRUE(pedalUp->IsSelected());  // travels with its pedal-down
    EXPECT_TRUE(tempo->IsSelected());
    EXPECT_FALSE(lyric->IsSelected());
    EXPECT_EQ(counted, 3);  // the note, the volume and the tempo; the pedal counts 0
    // SelectedCount counts every selected event: both ends of the note, the volume, both pedal
    // events and the tempo.
    EXPECT_EQ(list.SelectedCount, 6);
}

TEST(SelectRange, ShiftsNotesAndControlsByTheFineGrid) {
    TTestList list;
    auto* early = list.Add(NoteOn(950, 0, 60));
    auto* signature = list.Add(std::make_unique<TMetroEvent>());
    signature->Time = 955;
    auto* late = list.Add(NoteOn(1910, 0, 62));
    // With a grid of 48, the note 10 ticks before the range start is taken and the one 10 ticks
    // before its end is left out. The time signature 5 ticks before the start stays out.
    list.SelectRange(960, 1920, 48);
    EXPECT_TRUE(early->IsSelected());
    EXPECT_FALSE(late->IsSelected());
    EXPECT_FALSE(signature->IsSelected());
}

TEST(SelectRange, WritesTheSelectionAsAChunkFromTheRangeStart) {
    TTestList list;
    list.Add(NoteOn(100, 0, 60));
    list.Add(NoteOn(1000, 0, 62));
    list.Add(NoteOff(1100, 0, 62));
    list.LinkNotes();
    TByteWriter out;
    // The range starts at 960, so the note at 1000 reads back at 40 and its off at 1100 at 140.
    // The note at 100 lies before the range and is not written.
    list.WriteSelectedRange(out, 960, 0, 1920);
    TByteReader in(out.Bytes());
    TTestList read;
    ReadTrackChunk(read, in);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read[0]->Time, 40);
    EXPECT_EQ(read[1]->Time, 140);
}

TEST(NoteLists, ListNotesByKeyAndAssociateControllersWhenAsked) {
    TMidiEnvironment env;
    env.AssociatePortamentoControl = true;
    env.AssociatePitchWheel = true;
    TTestList list(env);
    // Controller 84 and the pitch wheel join a note's chain only because the two environment flags
    // are set.
    auto* portamento = list.Add(Control(0, 0, 84, 55));
    auto* low = list.Add(NoteOn(0, 0, 55));
    auto* bend = list.Add(PitchBend(5, 0, 9000));
    auto* high = list.Add(NoteOn(6, 1, 55));  // another channel, same key: one state for all
    auto* off = list.Add(NoteOff(10, 3, 55));
    TEventLists lists(env);
    BuildNoteLists(list, lists);
    ASSERT_NE(lists.List(55), nullptr);
    // Key 55 holds both strikes; key 60, never played, has no list.
    EXPECT_EQ(lists.List(55)->Count(), 2);
    EXPECT_EQ(lists.List(60), nullptr);
    std::vector<TTrackEvent*> chain;
    for (TTrackEvent* e = low->RingNext(); e; e = e->RingNext())
        chain.push_back(e);
    // The chain of the first strike holds the off, the bend and the portamento control, latest
    // first.
    EXPECT_EQ(chain, (std::vector<TTrackEvent*>{off, bend, portamento}));
    EXPECT_EQ(low->Partner(), off);  // the oldest strike of the key ends first
    // The single off ends the older strike, so the second stays without a partner.
    EXPECT_EQ(high->Partner(), nullptr);
}

TEST(ControlLists, ListControlsByKindAndKeyPressureOfOneKey) {
    TTestList list;
    list.Add(Control(0, 0, 7, 1));
    list.Add(Control(1, 0, 7, 2));
    list.Add(KeyPressure(2, 0, 60, 3));
    list.Add(KeyPressure(3, 0, 61, 3));
    list.Add(PitchBend(4, 0, 0));
    list.Add(NoteOn(5, 0, 60));
    TEventLists lists;
    // Key pressure is kept only for key 61, the key passed in. Controllers are listed by their
    // number and the pitch wheel by ckPitchBend.
    BuildControlLists(list, lists, 61);
    EXPECT_EQ(lists.List(7)->Count(), 2);
    EXPECT_EQ(lists.List(ckKeyPressure)->Count(), 1);
    EXPECT_EQ(lists.List(ckKeyPressure)->First()->Data1, 61);
    EXPECT_EQ(lists.List(ckPitchBend)->Count(), 1);
    // No list is made for a kind that never occurs.
    EXPECT_EQ(lists.List(134), nullptr);
}

TEST(ControlList, HoldsOneEventPerKindInTimeAndPriorityOrder) {
    auto volume = Control(10, 0, 7, 1), bank = Control(10, 0, 0, 1), program = Program(10, 0, 1),
         newer = Control(20, 0, 7, 9), early = PitchBend(0, 0, 1);
    TControlList controls;
    // An empty list reports INT32_MAX as its earliest time.
    EXPECT_EQ(controls.EarliestTime(), INT32_MAX);
    controls.Set(7, volume.get());
    controls.Set(ckProgramChange, program.get());
    controls.Set(0, bank.get());
    controls.Set(ckPitchBend, early.get());
    // Setting kind 7 again replaces the volume, so four kinds stay set.
    controls.Set(7, newer.get());
    EXPECT_EQ(controls.Count(), 4);
    EXPECT_EQ(controls.Get(7), newer.get());
    EXPECT_EQ(controls.Get(200), nullptr);
    // Clearing a kind with nullptr drops it from the items once SortAndReindex runs.
    controls.Set(ckPitchBend, nullptr);
    controls.SortAndReindex();
    ASSERT_EQ(controls.Count(), 3);
    // Items are ordered by time, and at the same tick the bank select comes before the program
    // change.
    EXPECT_EQ(controls.Items(0), bank.get());
    EXPECT_EQ(controls.Items(1), program.get());
    EXPECT_EQ(controls.Items(2), newer.get());
    EXPECT_EQ(controls.Get(ckProgramChange), program.get());
    EXPECT_EQ(controls.Get(ckPitchBend), nullptr);
    // EarliestTime is 10 once the pitch bend at tick 0 is gone.
    EXPECT_EQ(controls.EarliestTime(), 10);

    // TChannelList holds one such slot per channel and kind.
    TChannelList channels;
    EXPECT_EQ(channels.Get(3, 7), nullptr);
    channels.Set(3, 7, volume.get());
    EXPECT_EQ(channels.Get(3, 7), volume.get());
    EXPECT_EQ(channels.Get(3, 134), nullptr);
    channels.ClearAll();
    EXPECT_EQ(channels.Get(3, 7), nullptr);
}

}  // namespace
}  // namespace cadenzo
