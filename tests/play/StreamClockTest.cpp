#include <gtest/gtest.h>

#include <vector>

#include "play/StreamClock.h"

namespace cadenzo {
namespace {

struct TPlayed {
    int64_t Ms;
    uint32_t StreamId;
    std::vector<uint8_t> Bytes;  // a short message as its packed word's three bytes
};

class TRecorder final : public TStreamOutput {
public:
    explicit TRecorder(const TSimulatedClock& clock) : clock_(clock) {}
    void StreamShort(uint32_t id, uint32_t message) override {
        Played.push_back({clock_.NowMs(),
                          id,
                          {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)}});
    }
    int StreamLong(uint32_t id, std::span<const uint8_t> message) override {
        Played.push_back({clock_.NowMs(), id, {message.begin(), message.end()}});
        return message.size() > 1 && message[1] == 0x7E ? ResetPauseMs : 0;
    }
    // The pause a message whose first data byte is 7E asks for.
    int ResetPauseMs = 0;
    std::vector<TPlayed> Played;

private:
    const TSimulatedClock& clock_;
};

struct TClockRig {
    TSimulatedClock Timer;
    TRecorder Output{Timer};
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
            rig.Timer.Advance(1000000);  // 10 s in steps of one
        EXPECT_NEAR(rig.Clock.Position(), 10 * c.ticksPerSecond, 1)
            << c.division << " / " << c.tempo;
        EXPECT_LE(rig.Clock.Position(), 10 * c.ticksPerSecond);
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
    rig.Timer.Advance(2000000);
    ASSERT_EQ(rig.Output.Played.size(), 1u);
    EXPECT_EQ(rig.Output.Played[0].StreamId, 3u);
    EXPECT_EQ(rig.Output.Played[0].Bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x40}));
    EXPECT_NEAR(rig.Output.Played[0].Ms, 250, 2);
    using N = std::pair<TStreamNotice, int64_t>;
    ASSERT_EQ(rig.Notices.size(), 3u);
    EXPECT_EQ(rig.Notices[0], N(snTempo, 250000));
    EXPECT_EQ(rig.Notices[1].first, snPosition);
    EXPECT_NEAR(rig.Notices[1].second, 960, 1);
    EXPECT_EQ(rig.Notices[2], N(snLastBufferDone, 0));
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
    rig.Timer.Advance(2000000);
    ASSERT_EQ(rig.Output.Played.size(), perBuffer + 1u);
    EXPECT_EQ(rig.Output.Played.back().Bytes, sysex);
    EXPECT_EQ(rig.Output.Played.back().StreamId, 1u);
    using N = std::pair<TStreamNotice, int64_t>;
    EXPECT_EQ(rig.Notices, (std::vector<N>{{snBufferDone, 0}, {snLastBufferDone, 0}}));
}

// After a reset the port asks for a pause: a message due sooner waits for its end, and what
// follows keeps its spacing; a message due after the pause is not moved.
TEST(StreamClock, AMessageDueDuringAResetsPauseWaitsAndTheRestKeepTheirSpacing) {
    const std::vector<uint8_t> gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    struct Case {
        int32_t firstNote;  // ticks; 480 ticks are 500 ms
        int64_t firstMs, secondMs;
    } cases[] = {{0, 200, 700}, {24, 200, 700}, {480, 500, 1000}};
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
        rig.Timer.Advance(3000000);
        ASSERT_EQ(rig.Output.Played.size(), 3u);
        EXPECT_NEAR(rig.Output.Played[1].Ms, c.firstMs, 2);
        EXPECT_NEAR(rig.Output.Played[2].Ms, c.secondMs, 2);
    }
}

TEST(StreamClock, StopsAtOnceAndForgetsItsBuffers) {
    TClockRig rig;
    rig.Clock.Start(480, 500000);
    rig.Writer.Write(0, 0, StreamWord(setShort, 0x90));
    rig.Writer.Write(4800, 0, StreamWord(setShort, 0x80));
    rig.Writer.Flush();
    rig.QueueHanded();
    rig.Timer.Advance(100000);
    rig.Clock.Stop();
    EXPECT_EQ(rig.Clock.QueuedCount(), 0);
    EXPECT_EQ(rig.Timer.NextDeadline(), -1);
    rig.Timer.Advance(10000000);
    EXPECT_EQ(rig.Output.Played.size(), 1u);
}

}  // namespace
}  // namespace cadenzo
