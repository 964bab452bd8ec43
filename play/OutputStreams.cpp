/*
 * Turns a sequence's events into timed MIDI output through two parallel pipelines. The program's
 * own stream (writer_, clock_, sender_) sends to each open port, using the port as the stream id.
 * When one port is opened as a device stream, a second pipeline (deviceWriter_, deviceClock_,
 * deviceSender_) serves that port. Writers hand full buffers to bufferReady, which queues them on
 * the matching clock. The clocks pass messages to a TPortSender, which sends them and counts
 * sounding notes per port, channel and key. Notices and failures are posted to the dispatcher and
 * act only while alive_ is true.
 */
#include "play/OutputStreams.h"

#include "platform/Dispatcher.h"

namespace cadenzo {

// alive_ is shared with every posted closure, so a closure that runs after destruction sees false
// and does nothing. The bool in each sender marks the device stream.
TOutputStreams::TOutputStreams(TMidiOutputs& outputs, TPlayTimer& timer, TDispatcher& dispatcher)
    : outputs_(outputs),
      timer_(timer),
      dispatcher_(dispatcher),
      alive_(std::make_shared<bool>(true)),
      sender_{*this, false},
      deviceSender_{*this, true},
      clock_(timer, sender_, [this](TStreamNotice n, int64_t v) { notice(false, n, v); }),
      writer_([this](std::unique_ptr<TStreamBuffer> b) { bufferReady(std::move(b), false); }),
      deviceWriter_([this](std::unique_ptr<TStreamBuffer> b) { bufferReady(std::move(b), true); }) {
}

// The flag is cleared first so that closures already posted do nothing; then the drain timer and
// both clocks are stopped.
TOutputStreams::~TOutputStreams() {
    *alive_ = false;
    if (draining_) timer_.Cancel(drainTimer_);
    clock_.Stop();
    if (deviceClock_) deviceClock_->Stop();
}

void TOutputStreams::SetStreamTick(int32_t tick) {
    writer_.LastTick = tick;
    deviceWriter_.LastTick = tick;
}

// Reads the device port again on each start. failed_ is reset so each play can report one failure,
// and firstBuffer_ is reset so OnStreamStart fires again. The device clock is created on first
// need and kept. Both streams get the starting tempo at the tick set by SetStreamTick.
void TOutputStreams::StartStream(int division, uint32_t tempo) {
    devicePort_ = outputs_.StreamPort();
    // Notes a cut stream left sounding stay counted: this stream ends them.
    sounding_.resize(static_cast<size_t>(outputs_.PortCount()));
    failed_ = false;
    firstBuffer_ = true;
    clock_.Start(division, tempo);
    if (DeviceStreamInUse()) {
        if (!deviceClock_)
            deviceClock_ = std::make_unique<TStreamClock>(
                timer_, deviceSender_, [this](TStreamNotice n, int64_t v) { notice(true, n, v); },
                TStreamClock::sfDevice);
        deviceWriter_.Discard();
        deviceClock_->Start(division, tempo);
        writer_.Write(writer_.LastTick, 0, StreamWord(setTempo, tempo));
        deviceWriter_.Write(deviceWriter_.LastTick, 0, StreamWord(detTempo, tempo));
    }
    if (outputs_.QueuesEmpty() && OnQueuesEmpty) OnQueuesEmpty();
}

// A beat event (marker flag 3) becomes a position marker and a tempo event a tempo record,
// in both streams. Other channel messages and system exclusive go to the port's stream: the
// device stream for the port opened as one, else the program's own stream with the port as
// stream id. Nothing is written for a port that is not open.
void TOutputStreams::StreamEvent(const TTrackEvent& event) {
    const int32_t tick = event.Time;
    if (event.IsChannelMessage() && event.Spare == 3) {
        const uint32_t bits = event.Packed() & 0xFFFFFF;
        writer_.Write(tick, 0, StreamWord(setMarker, bits));
        if (DeviceStreamInUse()) deviceWriter_.Write(tick, 0, StreamWord(detCallbackNop, bits));
        return;
    }
    if (event.IsMeta()) {
        if (static_cast<const TMetaEvent&>(event).MetaType != mtTempo) return;
        const uint32_t tempo = static_cast<const TTempoEvent&>(event).MicrosecondsPerQuarter();
        writer_.Write(tick, 0, StreamWord(setTempo, tempo));
        if (DeviceStreamInUse()) deviceWriter_.Write(tick, 0, StreamWord(detTempo, tempo));
        return;
    }
    const int port = outputs_.PortOfEvent(event.Port);
    if (!outputs_.PortExists(port) || !outputs_.PortOutput(port)) return;
    const bool toDevice = port == devicePort_;
    if (event.IsChannelMessage()) {
        const uint32_t message = event.Packed() & 0xFFFFFF;
        if (toDevice)
            deviceWriter_.Write(tick, 0, StreamWord(detShortMsg, message));
        else
            writer_.Write(tick, static_cast<uint32_t>(port), StreamWord(setShort, message));
    } else if (event.IsSysEx() && !toDevice) {
        writer_.WriteLong(tick, static_cast<uint32_t>(port),
                          static_cast<const TSysExEvent&>(event).Bytes());
    }
}

// Keeps the two writers in step: whichever hands over a buffer first hands over the other's.
void TOutputStreams::bufferReady(std::unique_ptr<TStreamBuffer> buffer, bool device) {
    if (device)
        writer_.Flush();
    else if (DeviceStreamInUse())
        deviceWriter_.Flush();
    // OnStreamStart fires once per StartStream, when the first buffer of either stream is queued.
    if (firstBuffer_) {
        firstBuffer_ = false;
        if (OnStreamStart) OnStreamStart();
    }
    (device ? *deviceClock_ : clock_).Queue(std::move(buffer));
}

// When the own writer is empty, only the device writer can have anything to hand over. Otherwise,
// flushing the own writer goes through bufferReady, which also flushes the device writer.
void TOutputStreams::FlushStreams() {
    if (writer_.HasData())
        writer_.Flush();
    else
        deviceWriter_.Flush();
}

// Asks the clock of the stream that carries the end. With two buffers queued it wants more; with
// three it does not.
bool TOutputStreams::StreamNeedsData() const {
    const TStreamClock& clock = DeviceStreamInUse() && deviceClock_ ? *deviceClock_ : clock_;
    return clock.QueuedCount() < 3;
}

bool TOutputStreams::IsPlaying() const {
    return clock_.IsRunning() || (deviceClock_ && deviceClock_->IsRunning());
}

// The clocks stop before the counted notes are released, so no queued note-on can follow the
// note-offs. AllNotesOff then goes to the ports as well.
void TOutputStreams::StopStream() {
    CutStream();
    releaseStreamNotes();
    outputs_.AllNotesOff();
}

// Leaves sounding_ as it is, so notes still sounding stay counted for the next stream or for
// StopStream.
void TOutputStreams::CutStream() {
    clock_.Stop();
    if (deviceClock_) deviceClock_->Stop();
    writer_.Discard();
    deviceWriter_.Discard();
}

// draining_ allows only one chain of timer callbacks. Each link pumps the queues once and
// schedules the next one 1000 microseconds later, until the queues are empty.
void TOutputStreams::DrainQueues() {
    if (draining_ || outputs_.QueuesEmpty()) return;
    draining_ = true;
    outputs_.PumpQueues();
    scheduleDrain();
}

void TOutputStreams::scheduleDrain() {
    if (outputs_.QueuesEmpty()) {
        draining_ = false;
        return;
    }
    // The callback runs on the timer's thread and may outlive us: it touches only the
    // dispatcher (which outlives us) until the main thread finds us still alive.
    TDispatcher& dispatcher = dispatcher_;
    drainTimer_ =
        timer_.Schedule(timer_.NowMicroseconds() + 1000, [this, &dispatcher, alive = alive_] {
            dispatcher.Post([this, alive] {
                if (!*alive) return;
                outputs_.PumpQueues();
                scheduleDrain();
            });
        });
}

// Bounded by both sizes because the port count may have shrunk since StartStream. Afterwards every
// count is cleared, including those of ports past PortCount.
void TOutputStreams::releaseStreamNotes() {
    for (size_t p = 0; p < sounding_.size() && static_cast<int>(p) < outputs_.PortCount(); ++p)
        for (uint32_t channel = 0; channel < 16; ++channel)
            releaseChannel(static_cast<int>(p), channel);
    sounding_.assign(sounding_.size(), {});
}

// Only channel & 15 is used, so channel 17 acts on channel 1. A sustain-off follows the note-offs.
void TOutputStreams::ReleaseStreamNotes(int port, int channel) {
    if (port < 0 || static_cast<size_t>(port) >= sounding_.size() || port >= outputs_.PortCount())
        return;
    releaseChannel(port, static_cast<uint32_t>(channel & 15));
    outputs_.SustainOff(port, channel & 15);
}

// Sends one note-off with velocity 64 for each counted note-on. For channel 2, key 60 with a count
// of 2, it sends 0x403C82 twice and leaves the count at 0.
void TOutputStreams::releaseChannel(int port, uint32_t channel) {
    for (uint32_t key = 0; key < 128; ++key)
        for (int16_t& count = sounding_[static_cast<size_t>(port)][channel][key]; count > 0;
             --count)
            outputs_.SendShort(port, 0x80u | channel | (key << 8) | (64u << 16));
}

// A failed send is reported and not counted. A note-on with velocity 0 counts as a note-off, and
// no count goes below zero. For example, 0x643C90 adds one for channel 0, key 60, while 0x003C90
// or 0x403C80 takes one away.
void TOutputStreams::TPortSender::StreamShort(uint32_t streamId, uint32_t message) {
    const int port = Device ? Owner.devicePort_ : static_cast<int>(streamId);
    std::string error;
    TMidiDevice* device = Owner.outputs_.PortOutput(port);
    if (!device || !device->SendShort(message, error)) {
        Owner.deviceFailed(opShortMessage, port, error);
        return;
    }
    const uint32_t kind = message & 0xF0;
    if (kind != 0x80 && kind != 0x90) return;
    int16_t& count =
        Owner.sounding_[static_cast<size_t>(port)][message & 0x0F][(message >> 8) & 0x7F];
    if (kind == 0x90 && ((message >> 16) & 0x7F) > 0)
        ++count;
    else if (count > 0)
        --count;
}

// Returns what ResetPause gives for the port and the message just sent, or 0 when the send fails.
int TOutputStreams::TPortSender::StreamLong(uint32_t streamId, std::span<const uint8_t> message) {
    const int port = Device ? Owner.devicePort_ : static_cast<int>(streamId);
    std::string error;
    TMidiDevice* device = Owner.outputs_.PortOutput(port);
    if (!device || !device->SendLong(message, error)) {
        Owner.deviceFailed(opLongMessage, port, error);
        return 0;
    }
    return Owner.outputs_.ResetPause(port, message);
}

// Only the first failure since StartStream posts a report. The report names the port's device
// byte, the operation and the device's error text.
void TOutputStreams::deviceFailed(uint8_t operation, int port, const std::string& text) {
    // One report per play: a device that is gone fails every message after the first.
    if (failed_.exchange(true)) return;
    dispatcher_.Post([this, alive = alive_, operation, port, text] {
        if (!*alive) return;
        outputs_.ReportError(
            {mmDeviceError, outputs_.PortDeviceByte(port), true, operation, 5, text});
        if (OnDeviceFailed) OnDeviceFailed();
    });
}

// Runs the clocks' notices on the dispatcher. Buffers are freed on whichever clock finished them;
// position and tempo come only from the own stream's clock.
void TOutputStreams::notice(bool device, TStreamNotice notice, int64_t value) {
    dispatcher_.Post([this, alive = alive_, device, notice, value] {
        if (!*alive) return;
        TStreamClock& clock = device ? *deviceClock_ : clock_;
        switch (notice) {
            case snBufferDone:
            case snLastBufferDone:
                clock.FreeFinished();
                // The play ends with the last buffer of the stream that carries the end.
                if (notice == snLastBufferDone && device == DeviceStreamInUse() && OnStreamEnd)
                    OnStreamEnd();
                break;
            case snPosition:
                if (!device && OnPosition) OnPosition(static_cast<int32_t>(value));
                break;
            case snTempo:
                if (!device && OnTempo) OnTempo(static_cast<uint32_t>(value));
                break;
        }
    });
}

}  // namespace cadenzo
