/*
 * Tests how TMidiParams follows registered (101, 100) and non-registered (99, 98) parameter
 * selections fed in as controller changes. It keeps one packed entry per parameter, and these
 * entries are later sent back out and described. TPNList::Pack takes the two number bytes, then
 * the data MSB and LSB. The expected lists show 0x81 where no data LSB was given and 128 where the
 * value came from stepping.
 */
#include "core/MidiParams.h"

#include <gtest/gtest.h>

#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// Each pair is a controller number and its value, fed in order as one channel's stream.
void feed(TMidiParams& params, std::initializer_list<std::pair<int, int>> controls) {
    for (const auto& [controller, value] : controls)
        params.FeedValue(controller, value);
}

TEST(MidiParams, KeepsOneEntryPerParameterWithItsLatestData) {
    TMidiParams params;
    // Selecting the same parameter again and sending new data replaces its entry rather than
    // adding one.
    feed(params, {{101, 0}, {100, 0}, {6, 2}, {101, 0}, {100, 0}, {6, 12}});
    EXPECT_EQ(params.RPN.Entries, (std::vector<uint32_t>{TPNList::Pack(0, 0, 12, 0x81)}));
    EXPECT_TRUE(params.NRPN.Entries.empty());
    feed(params, {{101, 0}, {100, 1}, {6, 64}, {38, 0}});
    ASSERT_EQ(params.RPN.Entries.size(), 2u);
    EXPECT_EQ(params.RPN.Entries[1], TPNList::Pack(0, 1, 64, 0));
    EXPECT_TRUE(TPNList::IsComplete(params.RPN.Entries[1]));
    EXPECT_FALSE(TPNList::IsComplete(TPNList::EmptyEntry));
}

TEST(MidiParams, SelectingAnNRPNDeselectsTheRPN) {
    TMidiParams params;
    // RPN 0/0 is selected but gets no data before the NRPN selection, so only the NRPN keeps an
    // entry.
    feed(params, {{101, 0}, {100, 0}, {99, 1}, {98, 8}, {6, 5}});
    EXPECT_TRUE(params.RPN.Entries.empty());
    EXPECT_EQ(params.NRPN.Entries, (std::vector<uint32_t>{TPNList::Pack(1, 8, 5, 0x81)}));
}

TEST(MidiParams, AnIncrementWithoutDataStartsAtOne) {
    TMidiParams params;
    feed(params, {{101, 0}, {100, 2}, {96, 0}});
    EXPECT_EQ(params.RPN.Entries, (std::vector<uint32_t>{TPNList::Pack(0, 2, 1, 128)}));
}

// Only what the song selected and set is ever kept, and so ever sent: a parameter needs both
// number bytes and a data MSB, and stepping never leaves the data range.
TEST(MidiParams, KeepsOnlyParametersTheSongSelectedAndSet) {
    // Each case feeds a fresh TMidiParams and lists the RPN entries it must keep. Decrementing
    // with no data gives 0, and stepping stops at 0 and at 127.
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> controls;
        std::vector<uint32_t> rpn;
    } cases[] = {
        {"number MSB only", {{101, 0}, {6, 5}}, {}},
        {"number LSB only", {{100, 3}, {6, 5}}, {}},
        {"data LSB without MSB", {{101, 0}, {100, 0}, {38, 5}}, {}},
        {"decrement from nothing", {{101, 0}, {100, 2}, {97, 0}}, {TPNList::Pack(0, 2, 0, 128)}},
        {"decrement below zero",
         {{101, 0}, {100, 2}, {6, 1}, {97, 0}, {97, 0}},
         {TPNList::Pack(0, 2, 0, 128)}},
        {"increment above 127",
         {{101, 0}, {100, 2}, {6, 127}, {96, 0}},
         {TPNList::Pack(0, 2, 127, 128)}},
    };
    for (const Case& c : cases) {
        TMidiParams params;
        feed(params, c.controls);
        EXPECT_EQ(params.RPN.Entries, c.rpn) << c.what;
    }
}

TEST(MidiParams, NeverSendsAnIncompleteEntryOrTheSteppedMarker) {
    TPNList list(TPNList::pkNRPN);
    // The first entry selects number MSB 127 and the second has no data, so only the third is
    // sent. Its data LSB of 128 is left out, and the deselecting pair 127, 127 follows.
    list.Entries = {TPNList::Pack(127, 0, 5, 0x81), TPNList::Pack(1, 2, 0x81, 0x81),
                    TPNList::Pack(1, 3, 9, 128)};
    std::vector<uint32_t> sent;
    list.Send(0, [&](uint32_t m) { sent.push_back(m); });
    // Packs a control change as a short message: status in the low byte, controller in the second
    // byte, value in the third. Channel 0 here gives status 0xB0.
    auto cc = [](int controller, int value) {
        return 0xB0u | (static_cast<uint32_t>(controller) << 8) |
               (static_cast<uint32_t>(value) << 16);
    };
    EXPECT_EQ(sent,
              (std::vector<uint32_t>{cc(99, 1), cc(98, 3), cc(6, 9), cc(99, 127), cc(98, 127)}));
}

TEST(MidiParams, SendsEachEntryThenDeselects) {
    TMidiParams params;
    feed(params, {{101, 0}, {100, 0}, {6, 2}, {101, 0}, {100, 1}, {6, 64}, {38, 10}});
    std::vector<uint32_t> sent;
    // Send takes the channel, 3, which puts 0xB3 in every message.
    params.Send(3, [&](uint32_t m) { sent.push_back(m); });
    auto cc = [](int controller, int value) {
        return 0xB3u | (static_cast<uint32_t>(controller) << 8) |
               (static_cast<uint32_t>(value) << 16);
    };
    EXPECT_EQ(sent, (std::vector<uint32_t>{cc(101, 0), cc(100, 0), cc(6, 2), cc(101, 0), cc(100, 1),
                                           cc(6, 64), cc(38, 10), cc(101, 127), cc(100, 127)}));
    // Descriptions show data bytes in hex, so 64 appears as 40 and 10 as a.
    EXPECT_EQ(params.DescribeEntries(),
              (std::vector<std::string>{"    RPN Number(msb=0 lsb=0) Data=(msb=2)",
                                        "    RPN Number(msb=0 lsb=1) Data=(msb=40lsb=a)"}));
}

TEST(MidiParams, KeepsTheControllerEventsItWasFed) {
    TTestList track;
    TMidiParams params;
    auto* select = track.Add(Control(0, 0, 101, 0));
    track.Add(Control(0, 0, 7, 100));
    auto* data = track.Add(Control(1, 0, 6, 12));
    // Feed keeps only the controllers that select a parameter or carry its data, so the volume
    // controller 7 is left out.
    for (TTrackEvent* e : track)
        params.Feed(e);
    EXPECT_EQ(std::vector<TTrackEvent*>(params.begin(), params.end()),
              (std::vector<TTrackEvent*>{select, data}));
    // ClearParams empties both the kept events and the entries.
    params.ClearParams();
    EXPECT_TRUE(params.Empty());
    EXPECT_FALSE(params.HasEntries());
}

}  // namespace
}  // namespace cadenzo
