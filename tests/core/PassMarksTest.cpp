// The two sets that edits use in place of hash sets of events: marks in the events' flags for one
// pass, and an open-addressing set of pointers for what a command keeps.
#include "core/PassMarks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/PointerSet.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

TEST(PassMarks, MarkForOnePassOnlyAndNeverTravelWithACopy) {
    TTestList list;
    for (int32_t t : {0, 10, 20, 30})
        list.Add(NoteOn(t, 0, 60));
    list[1]->SetSelected(true);
    std::vector<uint8_t> flagsBefore;
    for (const TTrackEvent* e : list)
        flagsBefore.push_back(e->Flags);
    std::unique_ptr<TTrackEvent> copy;
    {
        TPassMarks marks;
        EXPECT_TRUE(marks.Add(list[1]));
        EXPECT_FALSE(marks.Add(list[1]));
        EXPECT_TRUE(marks.Add(list[3]));
        {
            TPassMarks outer(efOuterPassMark);
            EXPECT_TRUE(outer.Add(list[1]));  // the other bit: a set of its own
            EXPECT_FALSE(marks.Add(list[1]));
        }
        EXPECT_TRUE(marks.Has(list[1]) && !marks.Has(list[0]) && !marks.Has(list[2]));
        copy = TTrackEvent::Clone(*list[1]);
        EXPECT_FALSE(marks.Has(copy.get()));
        EXPECT_TRUE(marks.Take(list[3]));
        EXPECT_FALSE(marks.Take(list[3]));
        EXPECT_EQ(marks.Added().size(), 2u);
    }
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i]->Flags, flagsBefore[static_cast<size_t>(i)]) << i;
    EXPECT_TRUE(copy->IsSelected());
}

TEST(PassMarks, RepositioningSeveralEventsSortsThemAndLeavesTheirFlags) {
    TTestList list;
    for (int32_t t : {0, 10, 20, 30, 40})
        list.Add(NoteOn(t, 0, 60));
    TTrackEvent* first = list[0];
    TTrackEvent* third = list[2];
    first->Time = 35;
    third->Time = 5;
    third->SetSelected(true);
    list.RepositionEvents({first, third});
    std::vector<int32_t> times;
    for (const TTrackEvent* e : list)
        times.push_back(e->Time);
    EXPECT_EQ(times, (std::vector<int32_t>{5, 10, 30, 35, 40}));
    EXPECT_EQ(list[0], third);
    EXPECT_EQ(list[3], first);
    EXPECT_EQ(third->Flags, efSelected);
    EXPECT_EQ(first->Flags, 0);
}

TEST(PointerSet, HoldsEachPointerOnceThroughGrowth) {
    std::vector<int64_t> storage(5000);
    TPointerSet set;
    EXPECT_FALSE(set.Contains(&storage[0]));
    for (size_t i = 0; i < storage.size(); i += 2)
        EXPECT_TRUE(set.Insert(&storage[i]));
    for (size_t i = 0; i < storage.size(); i += 2)
        EXPECT_FALSE(set.Insert(&storage[i])) << i;
    EXPECT_EQ(set.Size(), storage.size() / 2);
    for (size_t i = 0; i < storage.size(); ++i)
        EXPECT_EQ(set.Contains(&storage[i]), i % 2 == 0) << i;
}

}  // namespace
}  // namespace cadenzo
