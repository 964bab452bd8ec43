/*
 * Exercises the event list through fresh TTestList objects that are filled with the EventBuilders
 * helpers. It covers lookups by time, index and type errors, and the two ways of keeping events
 * ordered. It also covers repositioning after an edit, selection counts, shared counted ownership,
 * time rescaling, bulk edits and range tests. No state passes between tests.
 */
#include "core/EventList.h"

#include <gtest/gtest.h>

#include <random>

#include "core/Errors.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// Appends in the order given, each a note-on at key 60 on channel 0; every caller passes times
// already ascending.
void addNotesAt(TTestList& list, std::initializer_list<int32_t> times) {
    for (int32_t t : times)
        list.Add(NoteOn(t, 0, 60));
}

// With times 0,10,10,20, FindFirst(10) gives the first of the tie (1) and FindLast(10) the second
// (2). Times outside the list clamp to 0 or 3. FindAtOrBefore(15) gives 2, but FindAtOrBefore(10)
// gives 1, the first tied event. An empty list answers -1.
TEST(EventList, FindsByTime) {
    TTestList list;
    addNotesAt(list, {0, 10, 10, 20});
    EXPECT_EQ(list.FindFirst(10), 1);
    EXPECT_EQ(list.FindFirst(25), 3);
    EXPECT_EQ(list.FindFirst(-3), 0);
    EXPECT_EQ(list.FindLast(10), 2);
    EXPECT_EQ(list.FindLast(-5), 0);
    EXPECT_EQ(list.FindLast(99), 3);
    EXPECT_EQ(list.FindAtOrBefore(15), 2);
    EXPECT_EQ(list.FindAtOrBefore(10), 1);
    const TTestList empty;
    EXPECT_EQ(empty.FindFirst(0), -1);
    EXPECT_EQ(empty.FindLast(0), -1);
}

TEST(EventList, ReportsIndexErrorsWithTheirText) {
    TTestList list;
    addNotesAt(list, {0});
    // The inner handler checks the exact text and then rethrows, so EXPECT_THROW still sees an
    // EListError.
    EXPECT_THROW(
        {
            try {
                list.Items(1);
            } catch (const EListError& e) {
                EXPECT_STREQ(e.what(), "Event List Index Out of Range");
                throw;
            }
        },
        EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    TSysExList sysex;
    sysex.Append(NoteOn(0, 0, 1).release());
    try {
        // The typed accessor must refuse an index that holds a note-on.
        sysex.SysEx(0);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Invalid Event Type:SysEx");
    }
}

TEST(EventList, InsertSortedPlacesANewEventBeforeItsEquals) {
    TTestList list;
    // AddSorted puts a new event ahead of any equal one already there, so b ends before a; c and d
    // are placed by time alone.
    auto* a = list.AddSorted(Control(10, 0, 7, 1));
    auto* b = list.AddSorted(Control(10, 0, 7, 2));  // equal under the ordering rule
    auto* c = list.AddSorted(Control(5, 0, 7, 3));
    auto* d = list.AddSorted(Control(20, 0, 7, 4));
    EXPECT_EQ(list.All(), (std::vector<TTrackEvent*>{c, b, a, d}));
    TTestList linear;
    auto* e = linear.Add(Control(10, 0, 7, 1));
    auto* f = linear.Add(Control(30, 0, 7, 1));
    auto* g = Control(10, 0, 0, 1).release();  // bank select goes before volume
    // InsertLinear puts g ahead of e although both sit at tick 10, giving g, e, f.
    linear.InsertLinear(g);
    EXPECT_EQ(linear.All(), (std::vector<TTrackEvent*>{g, e, f}));
}

TEST(EventList, SortAndInsertSortedBothLeaveNoPairOutOfOrder) {
    // A tick-crowded mix of every kind, in random order.
    std::mt19937 random(7);
    TTestList sorted, inserted;
    for (int i = 0; i < 400; ++i) {
        const int32_t time = static_cast<int32_t>(random() % 20);
        const int channel = static_cast<int>(random() % 3);
        std::unique_ptr<TTrackEvent> e;
        switch (random() % 6) {
            case 0:
                e = NoteOn(time, channel, 60 + static_cast<int>(random() % 4));
                break;
            case 1:
                e = NoteOff(time, channel, 60 + static_cast<int>(random() % 4));
                break;
            case 2:
                e = Control(time, channel, static_cast<int>(random() % 128), 1);
                break;
            case 3:
                e = Program(time, channel, 1);
                break;
            case 4:
                e = SysEx(time, {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00,
                                 static_cast<uint8_t>(random() % 8), 0x01, 0xF7});
                break;
            default:
                e = EndOfTrack(time);
                break;
        }
        // The event is cloned before the move on the next line, so each list gets its own copy of
        // the same event.
        inserted.AddSorted(TTrackEvent::Clone(*e));
        sorted.Add(std::move(e));
    }
    sorted.Sort();
    for (const TTestList* list : {&sorted, &inserted}) {
        ASSERT_EQ(list->Count(), 400);
        // Only neighbours are compared: SortsAfter must never place an event after the one that
        // follows it.
        for (int i = 1; i < list->Count(); ++i)
            EXPECT_FALSE(list->SortsAfter(*(*list)[i - 1], *(*list)[i])) << i;
    }
    // The assertion accepts either an end-of-track or an event at 19, the latest tick that
    // random() % 20 can give.
    EXPECT_TRUE(inserted[399]->IsEndOfTrack() || inserted[399]->Time == 19);
}

TEST(EventList, RepositionsAnEventAfterItsTimeChanged) {
    TTestList list;
    addNotesAt(list, {0, 10, 20, 30});
    TTrackEvent* moved = list[0];
    // Moving the first of 0,10,20,30 to 25 makes Reposition(0) return its new index 2, giving
    // 10,20,25,30. At time 5 the event returns to index 0, and at 100 it goes last.
    moved->Time = 25;
    EXPECT_EQ(list.Reposition(0), 2);
    EXPECT_EQ(list[2], moved);
    moved->Time = 5;
    EXPECT_EQ(list.RepositionEvent(moved), 0);
    moved->Time = 100;
    EXPECT_EQ(list.RepositionEventByTime(moved), 3);
    EXPECT_EQ(list.RepositionEvent(nullptr), -1);
    EXPECT_FALSE(list.CheckOrder("x").has_value());
    // The event at 10 becomes 50 and now sits ahead of 20. CheckOrder then starts with the first
    // event's debug text followed by the next event's time, and the caller's text appears later.
    list[0]->Time = 50;
    const auto message = list.CheckOrder("after edit");
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->rfind("Events Out of Time Order: 50 Note On C5 100 Ref:1 P0 20 ", 0), 0u);
    EXPECT_NE(message->find("after edit"), std::string::npos);
}

TEST(EventList, CountsItsSelection) {
    TTestList list;
    addNotesAt(list, {0, 1, 2});
    list.Select(list[0]);
    // Selecting an event twice counts it once, and ToggleSelect on an unselected event adds it,
    // which gives 2.
    list.Select(list[0]);
    list.ToggleSelect(list[1]);
    EXPECT_EQ(list.SelectedCount, 2);
    list.Deselect(list[0]);
    EXPECT_EQ(list.SelectedCount, 1);
    list.SelectOnly(list[2]);
    EXPECT_EQ(list.SelectedCount, 1);
    EXPECT_FALSE(list[1]->IsSelected());
    // SelectAllUncounted and ClearFlagBit change the flags without updating SelectedCount, which
    // stays stale until RecountSelection.
    list.SelectAllUncounted();
    EXPECT_EQ(list.SelectedCount, 1);
    list.RecountSelection();
    EXPECT_EQ(list.SelectedCount, 3);
    list.ClearFlagBit(efSelected);
    list.RecountSelection();
    EXPECT_EQ(list.SelectedCount, 0);
}

TEST(EventList, CountedListsShareAndFreeEvents) {
    auto* shared = NoteOn(0, 0, 60).release();
    {
        TCountedEventList outer;
        {
            TCountedEventList inner;
            // Each Append to a counted list raises the event's count. Destroying inner drops the
            // count back to 1, and outer's end drops the last one.
            inner.Append(shared);
            outer.Append(shared);
            EXPECT_EQ(shared->RefCount(), 2);
        }
        EXPECT_EQ(shared->RefCount(), 1);  // still alive: outer holds it
        EXPECT_EQ(outer.Remove(shared), 0);
    }
    // The sanitizer build reports a leak or a double free if the count went wrong.
}

TEST(EventList, RescalesTimes) {
    TTestList list;
    addNotesAt(list, {0, 1, 240, 480, 1000});
    // The factor is 768/480 = 1.6: 1 becomes 2 (1.6 rounded up), 240 becomes 384 and 1000 becomes
    // 1600.
    list.RescaleTimes(480, 768);
    std::vector<int32_t> times;
    for (const TTrackEvent* e : list)
        times.push_back(e->Time);
    EXPECT_EQ(times, (std::vector<int32_t>{0, 2, 384, 768, 1600}));
    // A source resolution of 0 leaves the times as they were. RescaleValue(96, 96, 1920) works out
    // as 96 × 1920 / 96.
    list.RescaleTimes(0, 768);
    EXPECT_EQ(list[4]->Time, 1600);
    EXPECT_EQ(RescaleValue(96, 96, 1920), 1920);
}

TEST(EventList, ModifiesAllOrSelectedItems) {
    TTestList list;
    auto* note = list.Add(NoteOn(10, 0, 60));
    auto* name = list.Add(std::make_unique<TStringEvent>(mtDeviceName, "A", 20));
    auto* other = list.Add(NoteOn(30, 0, 62));
    note->SetSelected(true);
    name->SetSelected(true);
    // Only the two selected events change. The note's 10 − 15 clamps to 0 and the name's 20 − 15
    // gives 5. Both take channel 5 and port 3.
    list.ModifyAll(TEventList::mmSelectedOnly | TEventList::mmAddTime | TEventList::mmSetPort |
                       TEventList::mmSetChannel,
                   -15, 5, 3);
    EXPECT_EQ(note->Time, 0);  // clamped at 0
    EXPECT_EQ(note->GetChannel(), 5);
    EXPECT_EQ(note->Port, 3);
    EXPECT_EQ(name->Time, 5);
    EXPECT_EQ(name->MetaValue(), 3u);  // a device-name event remembers its port
    EXPECT_EQ(other->Time, 30);
    EXPECT_EQ(other->GetChannel(), 0);
}

TEST(EventList, ReportsWhereItsEventsLieAgainstARange) {
    TTestList list;
    addNotesAt(list, {100, 200, 300});
    // For events at 100, 200 and 300, the results fit bit 1 for an event before the range, 2 for
    // one inside and 4 for one after. 150–250 has all three, 0–1000 only inside, and 210–290
    // before and after.
    EXPECT_EQ(list.RangeFlags(150, 250), 1 | 2 | 4);
    EXPECT_EQ(list.RangeFlags(0, 1000), 2);
    EXPECT_EQ(list.RangeFlags(210, 290), 1 | 4);
    EXPECT_EQ(TTestList().RangeFlags(0, 1), 0);
}

}  // namespace
}  // namespace cadenzo
