/*
 * Tests TControlInit, which scans a song up to a tick and keeps the latest control value for each
 * port and channel, together with the parameter-number entries. It can send that state, describe
 * it, or flush single slots marked pending. Each test calls CollectState first, because the later
 * calls read what it gathered.
 */
#include "play/ControlInit.h"

#include <gtest/gtest.h>

#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// The predicate TControlInit is given for which slots are parameter slots: data entry 6 and 38,
// the 96 to 101 range, and slots 129 and 133.
bool parameterSlot(int slot) {
    return slot == 6 || slot == 38 || (slot >= 96 && slot <= 101) || slot == 129 || slot == 133;
}

// Packs a controller message as the outputs expect: status 0xB0 plus the channel in the low byte,
// the controller in the next byte, the value in the third. For example, cc(3, 11, 90) is 0xB3 |
// 0x0B00 | 0x5A0000 = 0x5A0BB3.
uint32_t cc(int channel, int controller, int value) {
    return (0xB0u | static_cast<uint32_t>(channel)) | (static_cast<uint32_t>(controller) << 8) |
           (static_cast<uint32_t>(value) << 16);
}

// Two ports: what is addressed to port 1 is not port 0's.
class TTwoPorts final : public TPortDirectory {
public:
    int PortCount() const override { return 2; }
    std::string PortDisplayName(int) const override { return {}; }
    const TSysExEvent* PortResetMessage(int) const override { return nullptr; }
};

TEST(ControlInit, CollectsTheLatestValueOfEachControlBeforeTheTick) {
    TTwoPorts ports;
    TMidiEnvironment env;
    env.Ports = &ports;
    TTestList song;
    song.Add(Control(0, 0, 7, 100));
    song.Add(Program(0, 0, 5));
    song.Add(Control(0, 0, 101, 0));
    song.Add(Control(0, 0, 100, 0));
    song.Add(Control(0, 0, 6, 12));
    song.Add(Control(100, 0, 7, 80));
    // Pan on port 1 must not show up in port 0's latest values below.
    auto* otherPort = song.Add(Control(150, 0, 10, 0));
    otherPort->Port = 1;
    song.Add(NoteOn(200, 0, 60));
    song.Add(Control(480, 0, 7, 20));  // at the tick: not yet in force
    TControlInit init(0, parameterSlot, env);
    init.CollectState(song, 480);
    ASSERT_NE(init.Latest(0).Get(7), nullptr);
    // Volume 100 at tick 0 is overwritten by 80 at tick 100; the 20 at tick 480 is excluded
    // because only events before the tick count.
    EXPECT_EQ(init.Latest(0).Get(7)->Data2, 80);
    EXPECT_EQ(init.Latest(0).Get(10), nullptr);
    EXPECT_EQ(init.Params(0).RPN.Entries, (std::vector<uint32_t>{TPNList::Pack(0, 0, 12, 0x81)}));

    std::vector<uint32_t> sent;
    // Expected: the program change packed as 0x05C0 (status 0xC0, program 5), then volume, then
    // the parameter selection and data entry, closed by both number controls set to 127.
    init.SendState([&](uint32_t m) { sent.push_back(m); }, true);
    // In time order, controls of one tick by their priority; then the parameters.
    EXPECT_EQ(sent, (std::vector<uint32_t>{0x05C0, cc(0, 7, 80), cc(0, 101, 0), cc(0, 100, 0),
                                           cc(0, 6, 12), cc(0, 101, 127), cc(0, 100, 127)}));
    // Describe lists each port and channel with its program, controls and parameter entries, and
    // ends with a blank separator line.
    EXPECT_EQ(init.Describe(),
              (std::vector<std::string>{"Port 0 Channel 1", "    Program Change 5 T=0",
                                        "    Channel Volume MSB 80 T=100",
                                        "    RPN Number(msb=0 lsb=0) Data=(msb=c)", " "}));
    // ClearInit empties the collected state, so there is nothing left to describe.
    init.ClearInit();
    EXPECT_TRUE(init.Describe().empty());
}

TEST(ControlInit, FlushesPendingSlotsWithTheirValuesOrDefaults) {
    TTestList song;
    song.Add(Control(0, 3, 11, 90));
    song.Add(Control(0, 3, 101, 0));
    song.Add(Control(0, 3, 100, 2));
    song.Add(Control(0, 3, 6, 1));
    // No environment is given here, unlike the first test, and channel 3 is used throughout.
    TControlInit init(0, parameterSlot);
    init.CollectState(song, 10);
    init.MarkPending(*Control(0, 3, 11, 0));                 // stored: sends 90
    init.MarkPending(*Control(0, 3, 7, 0));                  // nothing stored: its default 100
    init.MarkPending(*PitchBend(0, 3, 0));                   // default 8192 in two bytes
    init.MarkPending(*TTrackEvent::Create(0, 0xA3, 60, 1));  // key pressure has no default
    init.MarkPending(*Control(0, 3, 6, 0));                  // a parameter: the lists go
    std::vector<uint32_t> sent;
    // Pending slots go out in marking order. Pitch bend's default of 8192 is 64 × 128 + 0, so the
    // first data byte is 0x00 and the second is 0x40, giving 0x4000E3. The data-entry slot resends
    // the whole parameter selection, not just control 6.
    init.FlushPending(3, [&](uint32_t m) { sent.push_back(m); });
    EXPECT_EQ(sent, (std::vector<uint32_t>{cc(3, 11, 90), cc(3, 7, 100), 0x4000E3, cc(3, 101, 0),
                                           cc(3, 100, 2), cc(3, 6, 1), cc(3, 101, 127),
                                           cc(3, 100, 127)}));
    EXPECT_TRUE(init.IsPending(3, ckKeyPressure));  // stays pending: nothing to send
    // Slots that were sent leave the pending set.
    EXPECT_FALSE(init.IsPending(3, 7));
}

}  // namespace
}  // namespace cadenzo
