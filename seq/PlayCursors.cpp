/*
 * Plays events from cursors. A track cursor walks an event list by index and keeps DueTick as the
 * tick its next event plays at, which is the event's time plus Delay. PlayDue hands each event at
 * that tick to handle, which either streams it ahead of time or sends it at once. A clip cursor
 * reuses that walk, sends on its own port with transposition, and rewinds at each loop end by
 * growing Delay. The metronome cursor keeps no index: each pass works out the next grid point,
 * click or signature change from DueTick.
 */
#include "seq/PlayCursors.h"

#include <algorithm>

#include "core/EventList.h"
#include "play/OutputStreams.h"
#include "seq/CountIn.h"
#include "seq/MetroTrack.h"
#include "seq/PlayList.h"
#include "seq/Track.h"

namespace cadenzo {

TTrackCursor::TTrackCursor(const TEventList& list, TOutputStreams& streams, TCursorRole role,
                           bool streaming)
    : List(list), Role(role), Streaming(streaming), streams_(streams) {}

// Finds the first event at or after the due tick (less the delay).
void TTrackCursor::Reposition() {
    // DueTick is a play tick, so the delay is taken off to get a list time: DueTick 480 with Delay
    // 120 searches from list tick 360.
    const int32_t from = DueTick - Delay;
    // A negative result from FindFirst is clamped to the start of the list.
    NextIndex = from <= 0 ? 0 : std::max(List.FindFirst(from), 0);
    // When the index found still lies before the wanted time, the next event is taken, so an
    // earlier event is not replayed.
    if (NextIndex < List.Count() && List[NextIndex]->Time < from) ++NextIndex;
    // DueTick may move forward here to the first event that actually follows.
    advance();
}

// Skips ends of track; sets the due tick from the next event or finishes.
void TTrackCursor::advance() {
    // Ends of track never play and never set a due tick.
    while (NextIndex < List.Count() && List[NextIndex]->IsEndOfTrack())
        ++NextIndex;
    // DueTick is left unchanged once the cursor finishes.
    if (NextIndex >= List.Count() || List[NextIndex]->Time == EndOfTime) {
        Finished = true;
        return;
    }
    DueTick = dueTickOf(*List[NextIndex]);
}

int32_t TTrackCursor::dueTickOf(const TTrackEvent& event) const {
    // The sum is taken in 64 bits and capped, so a delayed event never reaches EndOfTime: Time
    // 2147483600 plus Delay 100 gives 2147483646.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{event.Time} + Delay, EndOfTime - 1));
}

void TTrackCursor::PlayDue() {
    // A stale index (delay changed, list edited, or past the end) is detected by its event no
    // longer falling at DueTick.
    if (NextIndex >= List.Count() || dueTickOf(*List[NextIndex]) != DueTick) Reposition();
    // The tick is kept because advance overwrites DueTick with the following event's tick while
    // the loop runs.
    const int32_t tick = DueTick;
    while (!Finished && NextIndex < List.Count() && dueTickOf(*List[NextIndex]) == tick) {
        const TTrackEvent& event = *List[NextIndex++];
        advance();
        handle(event);
    }
    if (NextIndex >= List.Count()) Finished = true;
}

void TTrackCursor::handle(const TTrackEvent& event) {
    if (Streaming)
        stream(event);
    else
        send(event);
}

void TTrackCursor::stream(const TTrackEvent& event) {
    // In pure mode the conductor carries tempo and system exclusive itself, in place of the tempo
    // and system-exclusive tracks.
    const bool carriesMaps = Role == crConductor && Pure;
    if (event.IsChannelMessage()) {
        // A muted track still ends its notes: muting while playing leaves none hanging.
        if (Muted && !event.IsNoteOff()) return;
        // An unchanged event goes out as it is; otherwise a clone takes the moved time and
        // channel, and the list's own event is never altered.
        if (Delay == 0 && ChannelOverride < 0) {
            streams_.StreamEvent(event);
        } else {
            auto moved = TTrackEvent::Clone(event);
            moved->Time = dueTickOf(event);
            if (ChannelOverride >= 0) moved->SetChannel(ChannelOverride);
            streams_.StreamEvent(*moved);
        }
    } else if (event.IsSysEx()) {
        // Each system-exclusive or tempo event is streamed by only one cursor: the role's own
        // track or a pure conductor. Other meta events are not streamed.
        if (Role == crSysEx || carriesMaps) streams_.StreamEvent(event);
    } else if (event.IsMeta() && static_cast<const TMetaEvent&>(event).MetaType == mtTempo) {
        if (Role == crTempo || carriesMaps) streams_.StreamEvent(event);
    }
}

void TTrackCursor::send(const TTrackEvent& event) {
    TMidiOutputs& outputs = streams_.Outputs();
    const int port = outputs.PortOfEvent(event.Port);
    if (event.IsSysEx()) {
        outputs.SendLong(port, static_cast<const TSysExEvent&>(event));
        return;
    }
    if (event.IsMeta()) {
        // Only the conductor's tempo changes the real-time rate; every meta event returns without
        // being sent.
        if (Role == crConductor && RateTarget &&
            static_cast<const TMetaEvent&>(event).MetaType == mtTempo)
            RateTarget->ChangeRate(static_cast<const TTempoEvent&>(event).TicksPerMs);
        return;
    }
    if (!event.IsChannelMessage() || Muted) return;
    // The low three bytes hold status, data 1 and data 2; the channel sits in the status byte's
    // low nibble.
    uint32_t message = event.Packed() & 0xFFFFFF;
    if (ChannelOverride >= 0) message = (message & ~0x0Fu) | static_cast<uint32_t>(ChannelOverride);
    // Only events up to the tick of the first note take the preview's setup values.
    if (event.Time <= SetupUntil) message = withSetupSound(message);
    outputs.SendShort(port, message);
    if (!CountsNotes) return;
    // Counts are kept by key alone, which is why CountsNotes is turned off for multi-channel
    // tracks.
    int32_t& count = Sounding[event.Data1 & 0x7F];
    if (event.IsNoteOn())
        ++count;
    else if (event.IsNoteOff() && count > 0)
        --count;
}

uint32_t TTrackCursor::withSetupSound(uint32_t message) const {
    // Data 1 is the controller number for 0xB0 and the program for 0xC0.
    const uint32_t status = message & 0xF0;
    const uint32_t number = (message >> 8) & 0x7F;
    auto withData = [&](int value, int shift) {
        const uint32_t byte = static_cast<uint32_t>(value) & 0xFF;
        // A negative value or a byte of 255 keeps the list's own value. Volume 100 turns 0x4007B3
        // into 0x6407B3.
        if (value < 0 || byte == 0xFF) return message;
        return (message & ~(0x7Fu << shift)) | ((byte & 0x7F) << shift);
    };
    const auto patchByte = [&](int shift) {
        return static_cast<int>((SetupPatch >> shift) & 0xFF);
    };
    if (status == 0xC0) return withData(patchByte(8), 8);
    if (status != 0xB0) return message;
    switch (number) {
        case 7:
            return withData(SetupVolume, 16);
        case 10:
            return withData(SetupPan, 16);
        case 0:
            // Bank selects are replaced only when the setup names a program, MSB for control 0 and
            // LSB for control 32.
            return patchByte(8) == 0xFF ? message : withData(patchByte(16), 16);
        case 32:
            return patchByte(8) == 0xFF ? message : withData(patchByte(24), 16);
        default:
            return message;
    }
}

void TTrackCursor::Silence(int port, int channel, bool noteOffVelocity, int velocity) {
    TMidiOutputs& outputs = streams_.Outputs();
    // Without a release velocity, a note-on with velocity 0 ends each note.
    const uint32_t status = (noteOffVelocity ? 0x80u : 0x90u) | static_cast<uint32_t>(channel & 15);
    const uint32_t velocityByte = noteOffVelocity ? static_cast<uint32_t>(velocity & 0x7F) : 0;
    // One message is sent per count, so a key struck twice gets two note-offs; the counts end at
    // zero.
    for (uint32_t key = 0; key < 128; ++key)
        for (int32_t& count = Sounding[key]; count > 0; --count)
            outputs.SendShort(port, status | (key << 8) | (velocityByte << 16));
    outputs.SustainOff(port, channel);
}

// --- clips ------------------------------------------------------------------------------------

TClipCursor::TClipCursor(const TEventList& clip, const TRealTimeSettings& settings, int division,
                         TOutputStreams& streams, int32_t start, int note, int port, int channel)
    : TTrackCursor(clip, streams, crTrack, false), settings_(settings), note_(note), port_(port) {
    Kind = pkClip;
    ChannelOverride = channel;
    if (settings.Loops()) {
        // Loop bounds are converted to song ticks and compared with list times in PlayDue.
        loopStart_ = TRealTimeSettings::SongTicks(settings.LoopStart, division);
        loopEnd_ = TRealTimeSettings::SongTicks(settings.LoopEnd, division);
    }
    // The clip's list tick 0 plays at start, and Reposition finds its first event.
    Delay = start;
    DueTick = start;
    Reposition();
}

// At the loop's end the clip goes on from the loop's start, one loop length later.
void TClipCursor::PlayDue() {
    TTrackCursor::PlayDue();
    // With loopEnd_ at or before loopStart_ there is no loop.
    if (loopEnd_ <= loopStart_) return;
    const bool pastLoop =
        Finished || NextIndex >= List.Count() || List[NextIndex]->Time >= loopEnd_;
    if (!pastLoop) return;
    // With a loop from 0 to 1920 and start 480, Delay becomes 2400 and DueTick 2400, so Reposition
    // searches from list tick 0 again.
    Delay += loopEnd_ - loopStart_;
    Finished = false;
    DueTick = loopStart_ + Delay;
    Reposition();
}

void TClipCursor::handle(const TTrackEvent& event) {
    if (!event.IsChannelMessage()) return;
    uint32_t message = event.Packed() & 0xFFFFFF;
    const uint8_t kind = event.Status & 0xF0;
    int key = event.Data1 & 0x7F;
    // Only note-off, note-on and key pressure carry a key. A key transposed out of 0 to 127 drops
    // the whole message.
    if (note_ >= 0 && (kind == 0x80 || kind == 0x90 || kind == 0xA0)) {
        key = settings_.TransposeClipNote(key, note_);
        if (key < 0 || key > 127) return;
        message = (message & ~0xFF00u) | uint32_t(key) << 8;
    }
    if (ChannelOverride >= 0) message = (message & ~0x0Fu) | uint32_t(ChannelOverride & 0x0F);
    const int channel = int(message & 0x0F);
    // Stop lifts the sustain only on channels recorded here.
    channelsPlayed_.set(size_t(channel));
    streams_.Outputs().SendShort(port_, message);
    // The key is counted only when the message is a note-on or note-off.
    int32_t& count = sounding_[size_t(channel)][size_t(key)];
    if (event.IsNoteOn())
        ++count;
    else if (event.IsNoteOff() && count > 0)
        --count;
}

void TClipCursor::Done() {
    TTrackCursor::Done();
    // Both the inherited counts and the per-channel counts are cleared.
    for (auto& keys : sounding_)
        keys.fill(0);
}

void TClipCursor::Stop() {
    TMidiOutputs& outputs = streams_.Outputs();
    for (uint32_t channel = 0; channel < 16; ++channel) {
        for (uint32_t key = 0; key < 128; ++key)
            for (int32_t& count = sounding_[channel][key]; count > 0; --count)
                outputs.SendShort(port_, 0x90u | channel | key << 8);
        if (channelsPlayed_[channel]) outputs.SustainOff(port_, int(channel));
    }
    Finished = true;
}

// --- the metronome --------------------------------------------------------------------------

TMetroCursor::TMetroCursor(const TMetroTrack& metro, TOutputStreams& streams, int division)
    : metro_(metro), streams_(streams), division_(std::max(division, 1)) {}

namespace {
// The first point origin + n * step at or after t.
int64_t gridAtOrAfter(int64_t t, int64_t origin, int64_t step) {
    if (t <= origin) return origin;
    // The remainder is rounded up to a whole step: t 1000, origin 0, step 480 gives 0 + 1479 / 480
    // * 480 = 1440.
    return origin + (t - origin + step - 1) / step * step;
}
}  // namespace

void TMetroCursor::PlayDue() {
    const int64_t t = DueTick;
    const TMetroEvent& signature = metro_.SignatureAt(DueTick);
    const int next = metro_.FindFirst(DueTick);
    int64_t nextSignature = EndOfTime;
    // The first signature strictly after t bounds this pass, since the grid changes there.
    for (int i = std::max(next, 0); i < metro_.Count(); ++i)
        if (metro_[i]->Time > t) {
            nextSignature = metro_[i]->Time;
            break;
        }

    // With ClockFlag set, the step is division_ / 24 (at least 1) counted from tick 0; otherwise
    // it is the signature's beat length from the signature's tick.
    const int64_t step =
        metro_.ClockFlag ? std::max(division_ / 24, 1) : std::max<int32_t>(signature.BeatTicks, 1);
    const int64_t origin = metro_.ClockFlag ? 0 : signature.Time;
    int64_t grid = gridAtOrAfter(t, origin, step);
    // A grid point at t is streamed and the next one lies a step later.
    if (grid == t) {
        TTrackEvent beat(DueTick, 0x90, 0, 0);
        beat.Spare = 3;  // a position marker, not a note
        streams_.StreamEvent(beat);
        grid += step;
    }

    int64_t click = EndOfTime;
    // Clicks sound only while enabled and recording.
    if (metro_.Enabled && Recording) {
        const int64_t k = std::max<int32_t>(signature.ClickTicks, 1);
        click = gridAtOrAfter(t, signature.Time, k);
        if (click == t) {
            StreamClick(streams_, metro_, DueTick);
            click += k;
        }
    }

    // The next due tick is the earliest of the next signature, grid point and click.
    const int64_t due = std::min({nextSignature, grid, click});
    // Past the song's end, the cursor stops unless it is recording; it also stops when nothing is
    // left.
    if ((metro_.EndOfSong < due && !Recording) || due >= EndOfTime) {
        Finished = true;
        return;
    }
    DueTick = static_cast<int32_t>(due);
}

}  // namespace cadenzo
