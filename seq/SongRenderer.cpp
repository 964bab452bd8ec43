#include "seq/SongRenderer.h"

#include <algorithm>
#include <vector>

#include "core/Errors.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/PlaySession.h"
#include "seq/SimulatedDriver.h"
#include "seq/Transport.h"

namespace cadenzo {

namespace {

// The device stays the caller's, to render from, while the output ports send to it.
class TBorrowedDevice final : public TMidiDevice {
public:
    explicit TBorrowedDevice(TMidiDevice& device) : device_(device) {}
    std::string Name() const override { return device_.Name(); }
    TMidiTechnology Technology() const override { return device_.Technology(); }
    bool Open(std::string& error) override {
        if (device_.IsOpen()) return true;
        error = "The device to render with is not open";
        return false;
    }
    void Close() override {}
    bool IsOpen() const override { return device_.IsOpen(); }
    bool SendShort(uint32_t packed, std::string& error) override {
        return device_.SendShort(packed, error);
    }
    bool SendLong(std::span<const uint8_t> bytes, std::string& error) override {
        return device_.SendLong(bytes, error);
    }

private:
    TMidiDevice& device_;
};

// Frames handed on at once: big enough that the sink is called seldom, small enough to be
// nothing beside the synthesizer's own memory.
constexpr size_t kBlockFrames = 8192;

}  // namespace

TSongRenderer::TSongRenderer(std::span<const uint8_t> fileBytes, TSoundDevice& device)
    : session_(std::make_unique<TPlaySession>(
          TSessionClock::Simulated, TPlaySession::Devices([&device](const TMonotonicClock&) {
              std::vector<std::unique_ptr<TMidiDevice>> devices;
              devices.push_back(std::make_unique<TBorrowedDevice>(device));
              return devices;
          }))),
      device_(device) {
    TMidiSeq& seq = session_->Seq();
    if (!seq.LoadBytes(fileBytes)) throw EMidiReadError(seq.LastLoadError);
}

TSongRenderer::~TSongRenderer() = default;

double TSongRenderer::SongSeconds() const {
    return session_->Seq().SecondsAt(session_->Seq().EndOfSong());
}

double TSongRenderer::LastNoteSeconds() const {
    const TMidiSeq& seq = session_->Seq();
    int32_t last = 0;
    for (int t = 0; t < seq.TrackCount(); ++t) {
        const TTrack& track = seq.Track(t);
        for (int i = track.Count() - 1; i >= 0; --i)
            if (track[i]->IsNoteOn()) {
                last = std::max(last, track[i]->Time);
                break;
            }
    }
    return seq.SecondsAt(last);
}

namespace {
// A sample that a 16-bit file holds as 0.
bool silent(float sample) {
    return sample < 0.5f / 32767 && sample > -0.5f / 32767;
}

// A song that does not stop by itself plays on for its length again and a minute at most.
int64_t limitMs(double songSeconds) {
    return static_cast<int64_t>(songSeconds * 1000) * 2 + 60000;
}
}  // namespace

int64_t TSongRenderer::MaxFrames(const TRenderOptions& options) const {
    return (limitMs(SongSeconds()) + options.TailMs + 1) * device_.SampleRate() / 1000 + 1;
}

int64_t TSongRenderer::Render(const TAudioSink& sink, const TRenderOptions& options) {
    TTransport& transport = session_->Transport();
    TSimulatedDriver& driver = session_->Driver();

    const int rate = device_.SampleRate();
    const double expectedMs = SongSeconds() * 1000 + options.TailMs;
    std::vector<float> block(kBlockFrames * 2);
    size_t filled = 0;  // frames in the block
    int64_t frames = 0;
    int64_t ms = 0;
    bool cancelled = false;
    // Once the last note has started, the render ends where the sound has been silent for the
    // tail.
    const auto lastNoteMs = static_cast<int64_t>(LastNoteSeconds() * 1000);
    const int64_t tailFrames = int64_t{options.TailMs} * rate / 1000;
    int64_t quietFrames = 0;
    bool died = false;
    // Scans rendered frames for the end of the sound; true (keeping only the frames up to it)
    // when it is there.
    auto soundDied = [&](size_t from, size_t& count) {
        if (ms <= lastNoteMs) return false;
        for (size_t f = from; f < from + count; ++f) {
            quietFrames = silent(block[2 * f]) && silent(block[2 * f + 1]) ? quietFrames + 1 : 0;
            if (quietFrames >= tailFrames) {
                count = f + 1 - from;
                return true;
            }
        }
        return false;
    };
    // The frames of the next milliseconds (counted exactly over the whole song), rendered in as
    // few calls as the block allows: nothing is sent to the device meanwhile.
    auto render = [&](int64_t milliseconds) {
        auto count = static_cast<size_t>((ms + milliseconds) * rate / 1000 - ms * rate / 1000);
        while (count > 0 && !died) {
            if (filled == kBlockFrames) {
                sink(std::span<const float>(block.data(), filled * 2));
                frames += static_cast<int64_t>(filled);
                filled = 0;
            }
            size_t part = std::min(count, kBlockFrames - filled);
            device_.Render(std::span<float>(block.data() + filled * 2, part * 2));
            count -= part;
            died = soundDied(filled, part);
            filled += part;
        }
        const bool newSecond = (ms + milliseconds) / 1000 != ms / 1000;
        ms += milliseconds;
        if (newSecond) {
            if (options.Progress)
                options.Progress(std::min(1.0, static_cast<double>(ms) / expectedMs));
            if (options.Cancelled && options.Cancelled()) cancelled = true;
        }
    };
    transport.Play();
    if (transport.PlayState() != psPlaying)
        throw ECadenzoError("The synthesizer could not be opened: " +
                            session_->Outputs().ErrorText(session_->Outputs().LastError()));
    const int64_t limit = limitMs(SongSeconds());
    while (transport.PlayState() != psStopped && ms < limit && !cancelled && !died) {
        // Where nothing happens the sound is rendered in one go.
        render(driver.SkipQuiet(std::min<int64_t>(limit - ms - 1, 1000 - ms % 1000 - 1)));
        driver.Step();
        render(1);
    }
    transport.Shutdown();
    for (int64_t tail = 0; tail < options.TailMs && !cancelled && !died; tail += 1000)
        render(std::min<int64_t>(1000, options.TailMs - tail));
    if (filled > 0) sink(std::span<const float>(block.data(), filled * 2));
    frames += static_cast<int64_t>(filled);
    if (!cancelled && options.Progress) options.Progress(1.0);
    return frames;
}

}  // namespace cadenzo
