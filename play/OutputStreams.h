#pragma once
// The stream side of the output ports: the program's own stream (a writer and a software
// clock that plays any port) and, when one port is opened as a device stream, that port's
// writer and clock. The player writes events ahead of time through StreamEvent; the clocks
// play them on the timer's thread and report back through the dispatcher on the main thread;
// a device failing there is reported through the output ports' error record.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "play/MidiOutputs.h"
#include "play/StreamClock.h"

namespace cadenzo {

class TDispatcher;

class TOutputStreams final {
public:
    TOutputStreams(TMidiOutputs& outputs, TPlayTimer& timer, TDispatcher& dispatcher);
    ~TOutputStreams();

    TMidiOutputs& Outputs() const { return outputs_; }
    TPlayTimer& Timer() const { return timer_; }
    TDispatcher& Dispatcher() const { return dispatcher_; }

    // Both writers measure their deltas from this tick.
    void SetStreamTick(int32_t tick);
    // Zeroes the clocks at the division and tempo; with the device stream also writes the
    // tempo into both writers. Calls OnQueuesEmpty at once when no paced message waits.
    void StartStream(int division, uint32_t tempo);
    // Writes one event into the stream it belongs to (see the .cpp for the routing).
    void StreamEvent(const TTrackEvent& event);
    // Stops both clocks, frees their buffers and silences every port.
    void StopStream();
    // Stops both clocks and frees what was written ahead, leaving the notes the clocks started
    // sounding and counted: the stream started next, from where this one was, ends them.
    void CutStream();
    // Note-offs for the notes the clocks started on the port and channel (0-15), then the
    // pedals up; only while no clock runs.
    void ReleaseStreamNotes(int port, int channel);
    // Hands over the partial buffers.
    void FlushStreams();
    // Fewer than three buffers wait to be played.
    bool StreamNeedsData() const;
    int32_t StreamTick() const { return clock_.Position(); }
    int32_t StreamTickNow() const { return clock_.PositionNow(); }
    // The monotonic time in microseconds at which the stream reaches the tick (counted as
    // StreamTick counts) at its tempo now; -1 while it does not play.
    int64_t StreamTimeOf(int32_t tick) const { return clock_.TimeOfPosition(tick); }
    bool DeviceStreamInUse() const { return devicePort_ >= 0; }
    // A clock still has buffers to play.
    bool IsPlaying() const;

    // Sends the paced messages, every millisecond on the main thread, until every queue is
    // empty: while no player runs nobody else does.
    void DrainQueues();

    // Notifications, all on the main thread.
    std::function<void()> OnQueuesEmpty;
    std::function<void()> OnStreamStart;            // the first buffer of a play went out
    std::function<void(int32_t ticks)> OnPosition;  // a position marker, ticks since the start
    std::function<void(uint32_t tempo)> OnTempo;
    std::function<void()> OnStreamEnd;     // the last queued buffer finished
    std::function<void()> OnDeviceFailed;  // a device failed while the stream played

private:
    // Sends what a clock plays (on the timer's thread) and counts the notes it starts.
    struct TPortSender final : TStreamOutput {
        TPortSender(TOutputStreams& owner, bool device) : Owner(owner), Device(device) {}
        void StreamShort(uint32_t streamId, uint32_t message) override;
        int StreamLong(uint32_t streamId, std::span<const uint8_t> message) override;
        TOutputStreams& Owner;
        bool Device;  // plays the device stream: the stream id is always 0
    };

    void bufferReady(std::unique_ptr<TStreamBuffer> buffer, bool device);
    void notice(bool device, TStreamNotice notice, int64_t value);
    void deviceFailed(uint8_t operation, int port, const std::string& text);
    void releaseStreamNotes();
    void releaseChannel(int port, uint32_t channel);
    void scheduleDrain();

    TMidiOutputs& outputs_;
    TPlayTimer& timer_;
    TDispatcher& dispatcher_;
    std::shared_ptr<bool> alive_;  // posted notices check it: they may arrive after we are gone
    TPortSender sender_;
    TPortSender deviceSender_;
    TStreamClock clock_;
    TMyOutStream writer_;
    std::unique_ptr<TStreamClock> deviceClock_;
    TMMOutStream deviceWriter_;
    int devicePort_ = -1;
    bool draining_ = false;
    int drainTimer_ = 0;
    bool firstBuffer_ = true;
    std::atomic<bool> failed_{false};
    // Notes the clocks started and did not end, per port, channel and key (timer's thread
    // while playing; the main thread once the clocks are stopped).
    std::vector<std::array<std::array<int16_t, 128>, 16>> sounding_;
};

}  // namespace cadenzo
