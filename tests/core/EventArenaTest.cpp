#include "core/EventArena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// Events of every class, enough to fill several blocks, kept by a list after the arena is gone
// and freed in another order than they were made: each keeps its data to the end, and every
// block goes back once its last event is freed (the sanitizer build checks both).
TEST(EventArena, EventsOutliveTheArenaAndFreeTheirBlocksWithTheLastOfThem) {
    TCountedEventList kept;
    std::vector<TTrackEvent*> dropped;
    {
        TEventArena arena;
        for (int i = 0; i < 6000; ++i) {
            TTrackEvent* e;
            switch (i % 4) {
                case 0:
                    e = arena.Make<TTrackEvent>(i, 0x90, i % 128, 100);
                    break;
                case 1:
                    e = arena.Make<TStringEvent>(
                        mtMarker, "a marker long enough for the heap " + std::to_string(i));
                    break;
                case 2:
                    e = arena.Make<TSysExEvent>(
                        std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
                    break;
                default:
                    e = arena.Make<TTempoEvent>();
                    break;
            }
            e->Time = i;
            if (i % 3 == 0)
                kept.Append(e);
            else
                dropped.push_back(e);
        }
    }
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        delete *it;
    ASSERT_EQ(kept.Count(), 2000);
    for (int k = 0; k < kept.Count(); ++k) {
        const TTrackEvent& e = *kept[k];
        EXPECT_EQ(e.Time, 3 * k);
        if (e.Time % 4 == 1) {
            EXPECT_EQ(static_cast<const TStringEvent&>(e).Text,
                      "a marker long enough for the heap " + std::to_string(e.Time));
        } else if (e.Time % 4 == 2) {
            EXPECT_TRUE(static_cast<const TSysExEvent&>(e).IsGMReset());
        }
    }
    // A copy made from an arena's event is an event of its own, freed on its own.
    auto copy = TTrackEvent::Clone(*kept[1]);
    kept.Clear();
    EXPECT_EQ(copy->Time, 3);
}

// Blocks whose events are gone are used again by the next arena rather than given back.
TEST(EventArena, UsesTheBlocksOfFreedEventsAgain) {
    auto makeMany = [] {
        TEventArena arena;
        std::vector<std::unique_ptr<TTrackEvent>> events;
        for (int i = 0; i < 20000; ++i)
            events.emplace_back(arena.Make<TTrackEvent>(i, 0xB0, 7, 100));
        return events;
    };
    makeMany();
    const size_t reserved = TEventArena::ReservedBytes();
    EXPECT_GT(reserved, 0u);
    auto held = makeMany();
    EXPECT_LT(TEventArena::ReservedBytes(), reserved);
}

}  // namespace
}  // namespace cadenzo
