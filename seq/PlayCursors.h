#pragma once
// The sequence's play cursors: what a player pulls events from. A track cursor walks one
// event list; its streaming kind writes into the output streams ahead of time, its real-time
// kind sends at once. The metronome cursor writes the beat grid (and clicks while recording);
// the copy-track cursor plays a track with another channel, delay and sound alongside; a clip
// cursor plays a key's clip from the tick the key went down, transposed to the key's note.

#include <array>
#include <bitset>
#include <cstdint>

#include "play/Player.h"

namespace cadenzo {

class TEventList;
struct TRealTimeSettings;
class TMetroTrack;
class TOutputStreams;
class TTrackEvent;

// What a track cursor's list is to playback.
enum TCursorRole : uint8_t {
    crTrack,      // an ordinary track: its channel messages
    crConductor,  // the conductor: also tempo and system exclusive in pure mode
    crSysEx,      // a port's system-exclusive track
    crTempo,      // the tempo track
};

class TTrackCursor : public TPlayControl {
public:
    TTrackCursor(const TEventList& list, TOutputStreams& streams, TCursorRole role, bool streaming);

    const TEventList& List;
    const TCursorRole Role;
    const bool Streaming;
    bool Muted = false;
    bool Pure = false;        // the conductor carries tempo and system exclusive itself
    bool CountsNotes = true;  // false for multi-port and multi-channel tracks
    int32_t Delay = 0;        // ticks every event plays later (the copy preview)
    int ChannelOverride = -1;
    // The copy preview's sound: up to the tick of the list's first note (SetupUntil), its
    // volume (control 7), pan (10), bank selects (0, 32) and program changes give way to these,
    // as the copy's setup will (-1, or a byte 255 of the patch: the list's own value).
    int SetupVolume = -1;
    int SetupPan = -1;
    uint32_t SetupPatch = 0xFFFFFFFF;  // program in bits 8-15, bank MSB 16-23, bank LSB 24-31
    int32_t SetupUntil = -1;
    int NextIndex = 0;
    // A real-time tempo event of the conductor hands its rate here.
    TRealPlayer* RateTarget = nullptr;

    void Reposition() override;
    void PlayDue() override;
    // The notes were silenced for it (stop, loop wrap).
    void Done() override { Sounding.fill(0); }
    // Note-offs for every note the cursor holds on its port and channel, then pedals up.
    void Silence(int port, int channel, bool noteOffVelocity = false, int velocity = 64);

protected:
    virtual void handle(const TTrackEvent& event);
    TOutputStreams& streams_;

private:
    void advance();
    // When the event plays: its tick and the delay, kept before the end of time.
    int32_t dueTickOf(const TTrackEvent& event) const;
    void stream(const TTrackEvent& event);
    void send(const TTrackEvent& event);
    // The message with the preview's setup values in place of the list's own.
    uint32_t withSetupSound(uint32_t message) const;
};

// A clip played from the computer keyboard: its events from a start tick on (the cursor's
// delay), each note transposed to the pressed key by the clip's real-time settings (or as it
// is, without a key), on one port and, when given, one channel; it repeats its loop while it
// sounds, and ends its notes when stopped.
class TClipCursor final : public TTrackCursor {
public:
    // note: the pressed key, -1 for none; channel: -1 for the clip's own channels.
    TClipCursor(const TEventList& clip, const TRealTimeSettings& settings, int division,
                TOutputStreams& streams, int32_t start, int note, int port, int channel);
    void PlayDue() override;
    void Done() override;
    // Ends the notes it started, each on the channel it sounds on, and lifts the pedals of the
    // channels it played on.
    void Stop();

private:
    void handle(const TTrackEvent& event) override;

    const TRealTimeSettings& settings_;
    int note_;
    int port_;
    int32_t loopStart_ = 0;  // song ticks; loopEnd_ <= loopStart_: no loop
    int32_t loopEnd_ = 0;
    // A clip may play on several channels: its notes are counted by channel and key.
    std::array<std::array<int32_t, 128>, 16> sounding_{};
    std::bitset<16> channelsPlayed_;
};

// The beat grid and the clicks of the metronome.
class TMetroCursor : public TPlayControl {
public:
    TMetroCursor(const TMetroTrack& metro, TOutputStreams& streams, int division);
    bool Recording = false;
    void Reposition() override {}
    void PlayDue() override;

private:
    const TMetroTrack& metro_;
    TOutputStreams& streams_;
    int division_;
};

}  // namespace cadenzo
