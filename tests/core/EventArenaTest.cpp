#include "core/EventArena.h"

#include <gtest/gtest.h>

#include <memory>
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

// Links join events wherever they lie (blocks of every size, the heap, the stack) both ways;
// setting or clearing one link leaves the other and the event's block alone, so that every
// event still goes back to where it came from (the sanitizer build checks that).
TEST(EventArena, LinksJoinEventsWhereverTheyLie) {
    TTrackEvent onStack(0, 0x80, 60, 0);
    std::vector<std::unique_ptr<TTrackEvent>> owned;
    {
        TEventArena arena;
        for (int i = 0; i < 3000; ++i) {  // past the largest block size
            owned.emplace_back(arena.Make<TTrackEvent>(i, 0x90, 60, 100));
            if (i % 100 == 0) owned.push_back(TTrackEvent::Create(i, 0x80, 60, 0));
        }
    }
    std::vector<TTrackEvent*> ring{&onStack};
    for (auto& e : owned)
        ring.push_back(e.get());
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        ring[i]->SetRingNext(ring[(i + 1) % n]);
        ring[i]->SetPartner(ring[(i + n - 1) % n]);
    }
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(ring[i]->RingNext(), ring[(i + 1) % n]);
        ASSERT_EQ(ring[i]->Partner(), ring[(i + n - 1) % n]);
    }
    ring[5]->SetRingNext(nullptr);
    EXPECT_EQ(ring[5]->Partner(), ring[4]);
    ring[6]->SetPartner(nullptr);
    EXPECT_EQ(ring[6]->RingNext(), ring[7]);
    ring[7]->ClearLinks();
    EXPECT_EQ(ring[7]->RingNext(), nullptr);
    EXPECT_EQ(ring[7]->Partner(), nullptr);
    // The farthest address a process may be given, in either link, leaves the other alone.
    auto* farthest = reinterpret_cast<TTrackEvent*>(uintptr_t{0xFFFF'FFFF'FFF8});
    ring[3]->SetRingNext(farthest);
    ring[4]->SetPartner(farthest);
    EXPECT_EQ(ring[3]->RingNext(), farthest);
    EXPECT_EQ(ring[3]->Partner(), ring[2]);
    EXPECT_EQ(ring[4]->Partner(), farthest);
    EXPECT_EQ(ring[4]->RingNext(), ring[5]);
    // A copy takes the links but is an event of its own heap allocation.
    auto copy = TTrackEvent::Clone(*ring[8]);
    EXPECT_EQ(copy->RingNext(), ring[9]);
    EXPECT_EQ(copy->Partner(), ring[7]);
    owned.clear();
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
