// Real files through the sequence: every valid file loads and saves, the saved file keeps every
// channel, system-exclusive and meta event at its tick (end-of-track events are re-placed after
// the last event of each track), and elapsed seconds agree with a computation made here from
// the raw tempo events.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "seq/MidiSeq.h"
#include "tests/core/IndependentDecoder.h"

namespace cadenzo {
namespace {

using namespace test;

bool isEndOfTrack(const RawEvent& e) {
    return e.message.size() >= 2 && e.message[0] == 0xFF && e.message[1] == 0x2F;
}

std::vector<RawEvent> withoutEnds(const std::vector<RawEvent>& events) {
    std::vector<RawEvent> kept;
    for (const RawEvent& e : events)
        if (!isEndOfTrack(e)) kept.push_back(e);
    return kept;
}

// The conductor chunk's tempo events by tick: 120 BPM until the first one, of several at one
// tick the last in the file counts.
std::map<int64_t, uint32_t> tempoMap(const std::vector<RawEvent>& events) {
    std::map<int64_t, uint32_t> tempos = {{0, 500000}};
    for (const RawEvent& e : events) {
        if (e.chunk != 0 || e.message.size() != 5 || e.message[0] != 0xFF || e.message[1] != 0x51)
            continue;
        tempos[e.tick] = (uint32_t{e.message[2]} << 16) | (e.message[3] << 8) | e.message[4];
    }
    return tempos;
}

double independentSeconds(const std::map<int64_t, uint32_t>& tempos, int division, int64_t tick) {
    double seconds = 0;
    for (auto it = tempos.begin(); it != tempos.end() && it->first < tick; ++it) {
        const auto next = std::next(it);
        const int64_t end = next == tempos.end() || next->first > tick ? tick : next->first;
        seconds += double(end - it->first) * it->second / (division * 1e6);
    }
    return seconds;
}

TEST(SequenceCorpus, EveryValidFileLoadsSavesAndTimesLikeTheFile) {
    const auto files = corpusFiles("valid");
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the checkout";
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const Bytes original = ReadWholeFile(path.string());
        const auto expected = decodeIndependently(original);
        ASSERT_TRUE(expected.has_value());
        TMidiSeq seq;
        ASSERT_TRUE(seq.LoadBytes(original)) << seq.LastLoadError;
        const Bytes saved = seq.SaveBytes();
        const auto written = decodeIndependently(saved);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(withoutEnds(*written), withoutEnds(*expected));

        // One end of track per chunk, last, at the tick of the event before it.
        std::map<size_t, std::vector<const RawEvent*>> chunks;
        for (const RawEvent& e : *written)
            chunks[e.chunk].push_back(&e);
        for (const auto& [chunk, events] : chunks) {
            ASSERT_TRUE(isEndOfTrack(*events.back())) << chunk;
            const int64_t before = events.size() > 1 ? events[events.size() - 2]->tick : 0;
            EXPECT_EQ(events.back()->tick, before) << chunk;
        }

        // Every tempo change and a spread of other events.
        const auto tempos = tempoMap(*expected);
        for (size_t i = 0; i < expected->size(); ++i) {
            const RawEvent& e = (*expected)[i];
            const bool tempo = e.chunk == 0 && e.message.size() == 5 && e.message[1] == 0x51;
            if (e.tick > INT32_MAX || (!tempo && i % 97 != 0)) continue;
            const double mine = seq.SecondsAt(static_cast<int32_t>(e.tick));
            const double theirs = independentSeconds(tempos, seq.Division, e.tick);
            ASSERT_NEAR(mine, theirs, 1e-9 * std::max(1.0, theirs)) << "tick " << e.tick;
        }
    }
}

// Everything summarising leaves in a track, with the ports it gives the events.
struct TSummary {
    TKindSet EarlyKinds, LateKinds;
    std::array<int32_t, KindCount> FirstTime, LastTime;
    uint16_t States;
    uint8_t Channel;
    int LastChannel, ChannelPrefix, CurrentPort, Port;
    std::string Name, Instrument, Copyright;
    const TMetaEvent* EndEvent;
    std::vector<const TTrackEvent*> Setup, LoadingSetup, Params;
    std::vector<uint8_t> EventPorts;
    bool operator==(const TSummary&) const = default;
};

TSummary summaryOf(const TTrack& t, const std::vector<TTrackEvent*>& events) {
    TSummary s{t.EarlyKinds,
               t.LateKinds,
               t.FirstTime,
               t.LastTime,
               t.States,
               t.Channel,
               t.LastChannel,
               t.ChannelPrefix,
               t.CurrentPort,
               t.Port,
               t.Name,
               t.Instrument,
               t.Copyright,
               t.EndEvent,
               {},
               {},
               {},
               {}};
    for (int kind = 0; kind < ControlKindCount; ++kind) {
        s.Setup.push_back(t.Setup.Get(kind));
        s.LoadingSetup.push_back(t.LoadingSetup.Get(kind));
    }
    for (const TTrackEvent* e : t.Params)
        s.Params.push_back(e);
    for (const TTrackEvent* e : events)
        s.EventPorts.push_back(e->Port);
    return s;
}

// Loading and refreshing summarise runs of channel messages in one go once a track's first
// note-on has come; what that leaves must be what summarising one event at a time leaves.
TEST(SequenceCorpus, SummariesTakenInRunsMatchThoseTakenOneEventAtATime) {
    const auto files = corpusFiles("valid");
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the checkout";
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        TMidiSeq seq;
        ASSERT_TRUE(seq.LoadBytes(ReadWholeFile(path.string()))) << seq.LastLoadError;
        for (int i = 1; i < seq.TrackCount(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<TTrackEvent*> events(seq.Track(i).begin(), seq.Track(i).end());
            // Each pass starts from ports other than those it should give.
            std::vector<uint8_t> loaded;
            for (const TTrackEvent* e : events)
                loaded.push_back(e->Port);
            auto scramblePorts = [&] {
                for (size_t k = 0; k < events.size(); ++k)
                    events[k]->Port = static_cast<uint8_t>(loaded[k] ^ 0x5A);
            };
            TTrack oneAtATime(seq.Environment()), inRuns(seq.Environment());
            scramblePorts();
            for (TTrackEvent* e : events)
                oneAtATime.Summarise(e, AllKinds);
            const TSummary expected = summaryOf(oneAtATime, events);
            scramblePorts();
            inRuns.SummariseAll(events, AllKinds);
            EXPECT_TRUE(summaryOf(inRuns, events) == expected);
        }
    }
}

}  // namespace
}  // namespace cadenzo
