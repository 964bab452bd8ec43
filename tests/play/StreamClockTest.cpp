#include <gtest/gtest.h>

#include <vector>

#include "play/StreamClock.h"

namespace cadenzo {
namespace {

struct TPlayed {
    int64_t Us;
    uint32_t StreamId;
    std::vector<uint8_t> Bytes;  // a short message as its packed word's three bytes
};

class TRecorder final : public TStreamOutput {
public:
    explicit TRecorder(const TMonotonicClock& clock) : clock_(clock) {}
    void StreamShort(uint32_t id, uint32_t message) override {
        Played.push_back({clock_.NowMicroseconds(),
                          id,
                          {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)}});
    }
    int StreamLong(uint32_t id, std::span<const uint8_t> message) override {
        Played.push_back({clock_.NowMicroseconds(), id, {message.begin(), message.end()}});
        return message.size() > 1 && message[1] == 0x7E ? ResetPauseMs : 0;
    }
    // The pause a message whose first data byte is 7E asks for.
    int ResetPauseMs = 0;
    std::vector<TPlayed> Played;

private:
    const TMonotonicClock& clock_;
};

// The simulated clock as a busy machine runs it: every callback comes lateUs after its deadline.
class TLateTimer final : public TPlayTimer {
public:
    TLateTimer(TSimulatedClock& clock, int64_t lateUs) : clock_(clock), lateUs_(lateUs) {}
    int64_t NowMicroseconds() const override { return clock_.NowMicroseconds(); }
    int Schedule(int64_t deadline, std::function<void()> callback) override {
        return clock_.Schedule(deadline + lateUs_, std::move(callback));
    }
    bool Cancel(int id) override { return clock_.Cancel(id); }

private:
    TSimulatedClock& clock_;
    int64_t lateUs_;
};

struct TClockRig {
    explicit TClockRig(int64_t lateUs = 0) : Timer(Simulated, lateUs) {}
    TSimulatedClock Simulated;
    TLateTimer Timer;
    TRecorder Output{Simulated};
    std::vector<std::pair<TStreamNotice, int64_t>> Notices;
    TStreamClock Clock{Timer, Output,
                       [this](TStreamNotice n, int64_t v) { Notices.emplace_back(n, v); }};
    std::vector<std::unique_ptr<TStreamBuffer>> Handed;
    TMyOutStream Writer{
        [this](std::unique_ptr<TStreamBuffer> b) { Handed.push_back(std::move(b)); }};
    void QueueHanded() {
        for (auto& buffer : Handed)
            Clock.Queue(std::move(buffer));
        Handed.clear();
    }
    std::vector<int64_t> PlayedAt() const {
        std::vector<int64_t> times;
        for (const TPlayed& played : Output.Played)
            times.push_back(played.Us);
        return times;
    }
};

TEST(StreamClock, CountsTicksAtTheDivisionAndTempo) {
    struct Case {
        int division;
        uint32_t tempo;
        int32_t ticksPerSecond;
    } cases[] = {{480, 500000, 960},  {96, 500000, 192},       {768, 600000, 1280},
                 {960, 250000, 3840}, {32767, 16777215, 1953}, {24, 1000000, 24}};
    for (const Case& c : cases) {
        TClockRig rig;
        rig.Clock.Start(c.division, c.tempo);
        rig.Writer.Write(100000000, 0, StreamWord(setShort, 0x90));  // far away: keeps it running
        rig.Writer.Flush();
        rig.QueueHanded();
        for (int i = 0; i < 10; ++i)
            rig.Simulated.Advance(1000000);  // 10 s in steps of one
        EXPECT_EQ(rig.Clock.PositionNow(), 10 * c.ticksPerSecond) << c.division << " / " << c.tempo;
    }
}

// A tick lasts tempo / division microseconds, a fraction at most tempos: each record plays at
// the first microsecond its tick is reached. A tempo record starts the new tempo at its own
// tick's moment. Callbacks that come late (a busy machine) make each record that late, and no
// later: the deadlines are absolute.
TEST(StreamClock, PlaysEachRecordAtTheFirstMicrosecondItsTickIsReached) {
    // At 480 ticks a quarter, a tick lasts 1041.67 us at 500000 us a quarter, 833.33 us at
    // 400000 from tick 7 (reached at 7291.67 us).
    const std::vector<int64_t> onTime = {1042, 3125, 7292, 7292, 8125, 9792};
    for (const int64_t late : {0, 300}) {
        SCOPED_TRACE(late);
        TClockRig rig(late);
        rig.Clock.Start(480, 500000);
        for (const int32_t tick : {1, 3, 7})
            rig.Writer.Write(tick, 0, StreamWord(setShort, 0x90));
        rig.Writer.Write(7, 0, StreamWord(setTempo, 400000));
        for (const int32_t tick : {7, 8, 10})
            rig.Writer.Write(tick, 0, StreamWord(setShort, 0x90));
        rig.Writer.Flush();
        rig.QueueHanded();
        rig.Simulated.Advance(20000);
        std::vector<int64_t> expected;
        for (const int64_t us : onTime)
            expected.push_back(us + late);
        EXPECT_EQ(rig.PlayedAt(), expected);
    }
}

TEST(StreamClock, ATempoAtTheStartOfABufferTimesTheNextEvent) {
    TClockRig rig;
    rig.Clock.Start(480, 500000);
    rig.Writer.Write(0, 0, StreamWord(setTempo, 250000));  // twice as fast from the start
    rig.Writer.Write(480, 3, StreamWord(setShort, 0x403C90));
    rig.Writer.Write(960, 3, StreamWord(setMarker, 0));
    rig.Writer.Flush();
    rig.QueueHanded();
    rig.Simulated.Advance(2000000);
    ASSERT_EQ(rig.Output.Played.size(), 1u);
    EXPECT_EQ(rig.Output.Played[0].StreamId, 3u);
    EXPECT_EQ(rig.Output.Played[0].Bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x40}));
    EXPECT_EQ(rig.Output.Played[0].Us, 250000);
    using N = std::pair<TStreamNotice, int64_t>;
    EXPECT_EQ(rig.Notices,
              (std::vector<N>{{snTempo, 250000}, {snPosition, 960}, {snLastBufferDone, 0}}));
    EXPECT_FALSE(rig.Clock.IsRunning());
}

TEST(StreamClock, BuffersHoldTwelveByteRecordsAndPlayOneAfterAnother) {
    TClockRig rig;
    rig.Clock.Start(480, 500000);
    constexpr int perBuffer = (TStreamBuffer::Size - TStreamBuffer::HeaderSize) / 12;  // 677
    for (int i = 0; i < perBuffer; ++i)
        rig.Writer.Write(i, 0, StreamWord(setShort, 0xF8));
    EXPECT_TRUE(rig.Handed.empty());
    const std::vector<uint8_t> sysex = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    rig.Writer.WriteLong(perBuffer, 1, sysex);  // does not fit: the first buffer is handed over
    ASSERT_EQ(rig.Handed.size(), 1u);
    EXPECT_EQ(rig.Handed[0]->BytesRecorded, TStreamBuffer::HeaderSize + perBuffer * 12u);
    rig.Writer.Flush();
    ASSERT_EQ(rig.Handed.size(), 2u);
    EXPECT_EQ(rig.Handed[1]->BytesRecorded, TStreamBuffer::HeaderSize + 16u);
    rig.QueueHanded();
    EXPECT_EQ(rig.Clock.QueuedCount(), 2);
    rig.Simulated.Advance(2000000);
    ASSERT_EQ(rig.Output.Played.size(), perBuffer + 1u);
    EXPECT_EQ(rig.Output.Played.back().Bytes, sysex);
    EXPECT_EQ(rig.Output.Played.back().StreamId, 1u);
    using N = std::pair<TStreamNotice, int64_t>;
    EXPECT_EQ(rig.Notices, (std::vector<N>{{snBufferDone, 0}, {snLastBufferDone, 0}}));
}

// After a reset the port asks for a pause: a message due sooner waits for its end exactly, and
// what follows keeps its spacing; a message due after the pause is not moved.
TEST(StreamClock, AMessageDueDuringAResetsPauseWaitsAndTheRestKeepTheirSpacing) {
    const std::vector<uint8_t> gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    struct Case {
        int32_t firstNote;  // ticks; 480 ticks are 500 ms
        int64_t firstUs, secondUs;
    } cases[] = {{0, 200000, 700000}, {24, 200000, 700000}, {480, 500000, 1000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstNote);
        TClockRig rig;
        rig.Output.ResetPauseMs = 200;
        rig.Clock.Start(480, 500000);
        rig.Writer.WriteLong(0, 0, gmOn);
        rig.Writer.Write(c.firstNote, 0, StreamWord(setShort, 0x403C90));
        rig.Writer.Write(c.firstNote + 480, 0, StreamWord(setShort, 0x403E90));
        rig.Writer.Flush();
        rig.QueueHanded();
        rig.Simulated.Advance(3000000);
        EXPECT_EQ(rig.PlayedAt(), (std::vector<int64_t>{0, c.firstUs, c.secondUs}));
    }
}

TEST(StreamClock, StopsAtOnceAndForgetsItsBuffers) {
    TClockRig rig;
    rig.Clock.Start(480, 500000);
    rig.Writer.Write(0, 0, StreamWord(setShort, 0x90));
    rig.Writer.Write(4800, 0, StreamWord(setShort, 0x80));
    rig.Writer.Flush();
    rig.QueueHanded();
    rig.Simulated.Advance(100000);
    rig.Clock.Stop();
    EXPECT_EQ(rig.Clock.QueuedCount(), 0);
    EXPECT_EQ(rig.Simulated.NextDeadline(), -1);
    rig.Simulated.Advance(10000000);
    EXPECT_EQ(rig.Output.Played.size(), 1u);
}

}  // namespace
}  // namespace cadenzo
