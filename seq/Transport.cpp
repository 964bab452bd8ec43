/*
 * Plays a TMidiSeq through TOutputStreams with two players: a stream player for song play
 * (psPlaying) and a real-time player for loop and selection play (psLive), clips and the
 * copy-track preview. SetPlayState is the only place state_ changes. It stops the player of the
 * old state, takes the recorded messages under takeMutex_, merges them into the sequence, and
 * announces the change before and after. Cursors are built per track from the sequence, and mute,
 * solo and selection changes recompute which cursors are muted, restreaming when needed. The
 * constructor hooks lambdas capturing this into the players and streams, and the destructor
 * unhooks the stream ones.
 */
#include "seq/Transport.h"

#include <algorithm>
#include <map>

#include "play/ControlInit.h"
#include "play/OutputStreams.h"
#include "seq/CountIn.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TTransport::TTransport(TMidiSeq& sequence, TOutputStreams& streams, bool threaded)
    : seq_(sequence), streams_(streams) {
    // Without threading the players get no dispatcher.
    TDispatcher* dispatcher = threaded ? &streams.Dispatcher() : nullptr;
    streamPlayer_ = std::make_unique<TStreamPlayer>(streams, dispatcher);
    realPlayer_ = std::make_unique<TRealPlayer>(streams, dispatcher);
    realPlayer_->Stream = streamPlayer_.get();
    streamPlayer_->OnEnd = [this] { SetPlayState(psStopped); };
    realPlayer_->OnPosition = [this](int32_t tick) {
        // Real-time positions are announced only in live play; clips and previews move the player
        // without moving the shown position.
        if (state_ == psLive) PositionChanged.Announce(tick);
    };
    // Each lap starts at the tempo in force at the loop start.
    realPlayer_->OnLoop = [this](int32_t start) {
        realPlayer_->ChangeRate(seq_.TempoTrack().TicksPerMsAt(start));
    };
    streams_.OnStreamEnd = [this] { streamPlayer_->StreamEnded(); };
    // A device that fails while playing (unplugged, say) ends the play: the notes still
    // sounding elsewhere are released and nothing goes on into the void.
    streams_.OnDeviceFailed = [this] { Stop(); };
    streams_.OnPosition = [this](int32_t ticks) {
        // The stream counts ticks from its start, so StartTick is added; a stream started at 960
        // that reports 120 is at song tick 1080.
        if (state_ == psPlaying) PositionChanged.Announce(ticks + streamPlayer_->StartTick);
    };
    streams_.OnTempo = [this](uint32_t tempo) { TempoChanged.Announce(tempo); };
    // Registered as control recorder; the destructor unregisters only if nothing else has taken
    // the slot since.
    seq_.ControlRecorder = this;
}

TTransport::~TTransport() {
    if (seq_.ControlRecorder == this) seq_.ControlRecorder = nullptr;
    // The stream callbacks capture this, so they are cleared before the players stop and the
    // object goes.
    streams_.OnStreamEnd = nullptr;
    streams_.OnDeviceFailed = nullptr;
    streams_.OnPosition = nullptr;
    streams_.OnTempo = nullptr;
    streamPlayer_->Stop();
    realPlayer_->Stop();
    realPlayer_->Clear();
}

// --- play state -----------------------------------------------------------------------------

namespace {

// Notes still held when recording stops end where it stopped: a take keeps no note open.
void closeHeldNotes(std::vector<TRecordedMessage>& take, int32_t stopTick) {
    // The key is the message turned into a note-off with velocity 64, keeping the top byte (the
    // port), the key and the channel. Note-on 0x01453C92 becomes 0x01403C82, the same key as its
    // matching note-off.
    std::map<uint32_t, int> held;  // port, channel and key as a note-off; notes held
    for (const TRecordedMessage& played : take) {
        const uint32_t kind = played.Message & 0xF0;
        if (kind != 0x80 && kind != 0x90) continue;
        const uint32_t noteOff = (played.Message & 0xFF00FF0F) | 0x80u | 0x40u << 16;
        int& count = held[noteOff];
        // A note-on with velocity 0 counts as a note-off; the count never goes below zero.
        if (kind == 0x90 && (played.Message >> 16 & 0x7F) != 0)
            ++count;
        else if (count > 0)
            --count;
    }
    // One note-off per held count is appended after the played messages, at the stop tick clamped
    // to 0.
    for (const auto& [noteOff, count] : held)
        for (int n = 0; n < count; ++n)
            take.push_back({std::max(stopTick, int32_t{0}), noteOff});
}

}  // namespace

void TTransport::SetPlayState(TPlayState state) {
    // Setting the current state again does nothing, not even an announcement.
    if (state == state_) return;
    PlayStateChanging.Announce(state);
    // Where the song is as it stops, for the notes a take leaves open.
    const int32_t leftAt = LivePosition();
    if (state_ == psPlaying) {
        streamPlayer_->Stop();
        // A count-in ends with the play that it introduced.
        if (countIn_) {
            streamPlayer_->Remove(countIn_.get());
            countIn_.reset();
        }
    }
    if (state_ == psLive) {
        realPlayer_->Stop();
        realCursors_.clear();
    }
    state_ = state;
    std::vector<TRecordedMessage> take;
    {
        const std::lock_guard lock(takeMutex_);
        // Swapped under the same lock RecordMessage pushes under, so no message is lost or half
        // taken.
        take.swap(take_);
    }
    if (Recording && !take.empty()) {
        closeHeldNotes(take, leftAt);
        seq_.MergeRecording(take);
    }
    if (Recording) {
        // Entering play while recording turns the keyboard on and saves its old setting once. Any
        // other state ends the recording and puts that setting back.
        if (state == psPlaying) {
            if (!savedKeyboard_) savedKeyboard_ = KeyboardEnabled;
            KeyboardEnabled = true;
        } else {
            Recording = false;
            if (savedKeyboard_) KeyboardEnabled = *savedKeyboard_;
            savedKeyboard_.reset();
        }
    }
    PlayStateChanged.Announce(state);
}

int32_t TTransport::LivePosition() const {
    // While winding, the wind position wins over every state.
    if (winding_) return windPosition_;
    switch (state_) {
        case psPlaying:
            // The count-in plays before the song: the song waits where it will start.
            return countIn_ ? std::max(streamPosition(), countInEnd_) : streamPosition();
        case psPaused:
            return pausePosition_;
        case psLive:
            return realPlayer_->LoopedTick();
        default:
            // Stopped: the set position.
            return position_;
    }
}

int32_t TTransport::streamPosition() const {
    // Until the stream player is Playing, the position is its start tick.
    return streamPlayer_->Playing ? streams_.StreamTickNow() + streamPlayer_->StartTick
                                  : streamPlayer_->StartTick;
}

bool TTransport::ensurePorts(bool& taken) {
    // taken is true only when the ports were opened by this call; a TakePorts callback is used
    // instead of OpenAll when one is set.
    taken = false;
    if (streams_.Outputs().IsOpen()) return true;
    taken = TakePorts ? TakePorts() : streams_.Outputs().OpenAll();
    return taken;
}

namespace {

// Played as stored, a track's port events say where its events play: each channel message and
// system exclusive takes the port of the last port event before it (port 0 before the first).
void takePortsFromPortEvents(TTrack& track) {
    // Port events carry the port in the low byte of MetaValue.
    uint8_t port = 0;
    for (TTrackEvent* e : track) {
        if (e->Category() == catPortBinding)
            port = static_cast<uint8_t>(static_cast<const TMetaEvent*>(e)->MetaValue() & 0xFF);
        else if (e->IsChannelMessage() || e->IsSysEx())
            e->Port = port;
    }
}

}  // namespace

// Everything refreshed as for saving; in pure mode the conductor's events take their ports
// from its port events anew (whether or not an edit of them was refreshed already: a refresh
// leaves the events before the first port event where they were); the metronome learns where
// the song ends.
void TTransport::prepare() {
    // Refreshed in event-list view mode, then the user's view mode is set back.
    seq_.SetViewMode(vmEventList);
    if (seq_.Pure) takePortsFromPortEvents(seq_.Conductor());
    seq_.MetroTrack().EndOfSong = seq_.EndOfSong();
    seq_.SetViewMode(seq_.UserViewMode);
}

// --- starting and stopping ------------------------------------------------------------------

void TTransport::Play() {
    bool taken;
    // Nothing plays if the ports cannot be opened.
    if (!ensurePorts(taken)) return;
    if (state_ == psLive) {
        // The loop or selection play gives way to the song; a recording armed for it goes on.
        const bool recording = Recording;
        SetPlayState(psStopped);
        Recording = recording;
    }
    prepare();
    // Play always starts at the set position, with setup chased there.
    playFrom(position_, true);
}

void TTransport::PlayPause() {
    if (state_ == psPlaying)
        Pause();
    else if (state_ == psPaused)
        Resume();
    else
        Play();
}

void TTransport::playFrom(int32_t tick, bool sendSetup) {
    // The count-in request is used by this one play and cleared before anything else runs.
    const bool countIn = countInNext_;
    countInNext_ = false;
    SetPlayState(psPlaying);
    // At tick 0 there is nothing earlier to chase, so only the keyboard's bank and program go out.
    if (sendSetup && tick > 0)
        chase(tick);
    else
        SendKeyboardSetup();
    streamFrom(tick, countIn);
}

void TTransport::streamFrom(int32_t tick, bool countIn) {
    // Cursors are rebuilt each time, so the track list and mutes in force now are what streams.
    streamPlayer_->Clear();
    countIn_.reset();
    buildStreamCursors();
    for (auto& cursor : streamCursors_)
        streamPlayer_->Add(cursor.get());
    // The count-in's clicks lead in on the same stream, at the tempo the song starts with:
    // the player times them, and the song starts where their measure ends.
    int32_t leadIn = 0;
    if (countIn) {
        TCountIn clicks = CountInBefore(seq_.MetroTrack(), tick);
        leadIn = clicks.Length;
        countIn_ =
            std::make_unique<TCountInCursor>(seq_.MetroTrack(), streams_, std::move(clicks.Clicks));
        streamPlayer_->Add(countIn_.get());
    }
    // countInEnd_ is the song's start tick, which LivePosition and CountingIn compare against.
    countInEnd_ = tick;
    streamPlayer_->Start(tick, seq_.Division, seq_.TempoTrack().TempoValueAt(tick), leadIn);
}

void TTransport::Pause() {
    if (state_ != psPlaying) return;
    // The position is taken before the stream stops.
    pausePosition_ = LivePosition();
    SetPlayState(psPaused);
}

void TTransport::Resume() {
    if (state_ != psPaused) return;
    bool taken;
    if (!ensurePorts(taken)) return;
    // The ports kept their state while paused, unless they had to be taken anew.
    playFrom(pausePosition_, taken);
}

void TTransport::Stop() {
    SetPlayState(psStopped);
}

void TTransport::Record() {
    Recording = true;
    // A count-in applies only when starting from a stop or pause. While playing, Record stops
    // instead, ending and merging any recording under way.
    countInNext_ = MetronomeIntro && state_ != psPlaying;
    if (state_ == psPaused)
        Resume();
    else if (state_ == psPlaying)
        Stop();
    else
        Play();
    // Cleared so a later Play is not counted in.
    countInNext_ = false;
    // Nothing started (the ports could not be taken): nothing is armed either, or the next
    // Play would record.
    if (state_ != psPlaying) Recording = false;
}

bool TTransport::CountingIn() const {
    return state_ == psPlaying && countIn_ && streamPosition() < countInEnd_;
}

void TTransport::RecordMessage(uint32_t message, int64_t lateUs) {
    // Messages are dropped unless recording during play or live play, and during a count-in.
    if (!Recording || (state_ != psPlaying && state_ != psLive) || CountingIn()) return;
    int32_t tick = LivePosition();
    // A message that arrived late is moved back by its lateness: 50000 us at 0.96 ticks per ms
    // puts it 48 ticks earlier, never before 0.
    if (lateUs > 0)
        tick =
            std::max<int32_t>(0, tick - static_cast<int32_t>(double(lateUs) / 1000.0 *
                                                             seq_.TempoTrack().TicksPerMsAt(tick)));
    const std::lock_guard lock(takeMutex_);
    take_.push_back({tick, message});
}

bool TTransport::TakesControls() const {
    // Controls are taken only in the same cases RecordMessage would keep them.
    return RecordControls && Recording && (state_ == psPlaying || state_ == psLive) &&
           !CountingIn();
}

void TTransport::RecordControl(int port, uint32_t message) {
    TMidiOutputs& outputs = streams_.Outputs();
    // The port goes in the top byte, the same layout closeHeldNotes keys on. The control is sent
    // out only for a valid open port but recorded either way.
    message &= 0xFFFFFF;
    if (outputs.IsOpen() && port >= 0 && port < outputs.PortCount())
        outputs.SendShort(port, message);
    RecordMessage(message | uint32_t(port & 0xFF) << 24);
}

int TTransport::StartClip(const TTrack& clip, int note, int port, int channel, bool sync) {
    TMidiOutputs& outputs = streams_.Outputs();
    // -1 when the ports are closed or the port is out of range; no id is used up.
    if (!outputs.IsOpen() || port < 0 || port >= outputs.PortCount()) return -1;
    // Clips that ended by themselves are let go.
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second->Finished) {
            realPlayer_->Remove(it->second.get());
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
    // An idle real-time player is started at the live position and the tempo there.
    if (realPlayer_->IsIdle()) {
        const int32_t at = LivePosition();
        realPlayer_->Start(at, at, seq_.TempoTrack().TicksPerMsAt(at), at);
    }
    // When stopped, the clip starts on the real-time player's own clock; otherwise at the song
    // position.
    int32_t start = state_ == psStopped ? realPlayer_->TickNow() : LivePosition();
    if (sync && clip.Snap) {
        // The snap is a copy, so the clip's own snap keeps its setting; the start moves to the
        // next snap point but never earlier.
        TSnap next = *clip.Snap;
        next.SnapToNext = true;
        int32_t step = 0;
        start = std::max(start, next.SnapTime(seq_.MetroTrack(), start, step));
    }
    auto cursor = std::make_unique<TClipCursor>(clip, clip.RealTime, seq_.Division, streams_, start,
                                                note, port, channel);
    realPlayer_->Add(cursor.get());
    // Another clip may already be waiting for a later tick: this one must not wait for it.
    if (!realPlayer_->Looping) realPlayer_->NextDue = std::min(realPlayer_->NextDue, start);
    realPlayer_->Wake();
    // Ids only grow and are never reused.
    const int id = nextClipId_++;
    clips_[id] = std::move(cursor);
    return id;
}

void TTransport::StopClip(int id) {
    const auto it = clips_.find(id);
    // Unknown ids are ignored.
    if (it == clips_.end()) return;
    it->second->Stop();
    realPlayer_->Remove(it->second.get());
    clips_.erase(it);
    // Nothing else to play: the real-time player rests.
    if (state_ != psLive && !realPlayer_->HasSources()) realPlayer_->Pause();
}

void TTransport::SetPosition(int32_t tick) {
    // Negative ticks become 0. Playing restarts at the new position with setup chased; a pause
    // becomes a stop, so the pause position is dropped.
    position_ = std::max(tick, 0);
    if (state_ == psPlaying) {
        streamPlayer_->Stop();
        playFrom(position_, true);
    } else if (state_ == psPaused) {
        SetPlayState(psStopped);
    }
    TempoChanged.Announce(seq_.TempoTrack().TempoValueAt(position_));
}

void TTransport::FastForwardToEnd() {
    SetPosition(seq_.EndOfSong());
}

// --- fast wind ------------------------------------------------------------------------------

int TTransport::FastWindStart(bool forward) {
    // A Division below 1 counts as 1, so the division below never divides by zero.
    const int32_t quarter = std::max<int32_t>(seq_.Division, 1);
    const int32_t from = state_ == psPlaying ? LivePosition() : position_;
    windForward_ = forward;
    windTicks_ = 0;
    // The start is rounded down to a quarter; with Division 480, 1000 becomes 960, and winding
    // forward moves it at once to 1440 (or windEnd_ if less).
    windPosition_ = from / quarter * quarter;
    // Forward winding ends at the end of the song (or where the position already is, beyond).
    windEnd_ = std::max(seq_.EndOfSong(), from);
    if (forward)
        windPosition_ =
            static_cast<int32_t>(std::min<int64_t>(int64_t{windPosition_} + quarter, windEnd_));
    // From here LivePosition reports windPosition_.
    winding_ = true;
    PositionChanged.Announce(windPosition_);
    // 200 is the same value FastWindTick returns for its first four steps.
    return 200;
}

int TTransport::FastWindTick() {
    if (!winding_) return 0;
    const int32_t quarter = std::max<int32_t>(seq_.Division, 1);
    ++windTicks_;
    if (windForward_)
        windPosition_ =
            static_cast<int32_t>(std::min<int64_t>(int64_t{windPosition_} + quarter, windEnd_));
    else
        windPosition_ = std::max(windPosition_ - quarter, 0);
    PositionChanged.Announce(windPosition_);
    // 0 at the end of the wind. Otherwise steps 1 to 4 return 200, steps 5 to 16 return 20, and
    // later steps return 1.
    if (windPosition_ == (windForward_ ? windEnd_ : 0)) return 0;
    return windTicks_ > 16 ? 1 : windTicks_ > 4 ? 20 : 200;
}

void TTransport::FastWindRelease() {
    if (!winding_) return;
    // The position is set once, on release; if playing, play restarts there.
    winding_ = false;
    SetPosition(windPosition_);
}

void TTransport::ResetNow(bool generalMidi) {
    bool taken;
    if (!ensurePorts(taken)) return;
    TMidiOutputs& outputs = streams_.Outputs();
    if (generalMidi)
        outputs.GMResetAll();
    else
        outputs.ResetAll();
    // After the reset, the state the song gives at the live position is chased back, and the
    // queues are drained so it goes out now.
    chase(LivePosition());
    streams_.DrainQueues();
}

// --- what is played -------------------------------------------------------------------------

void TTransport::chase(int32_t tick) {
    TMidiOutputs& outputs = streams_.Outputs();
    // Each port collects state from every track, track 0 included, up to tick, then queues it.
    for (int port = 0; port < outputs.PortCount(); ++port) {
        // The port's control kit says which controls are parameters, never chased by value.
        TControlInit init(
            port, [&](int slot) { return outputs.Port(port).IsParameterSlot(slot); },
            seq_.Environment());
        for (int i = 0; i < seq_.TrackCount(); ++i)
            init.CollectState(seq_.Track(i), tick);
        init.SendState([&](uint32_t message) { outputs.QueueShort(port, message); }, true);
    }
}

int TTransport::KeyboardPort() const {
    const int port = seq_.KeyboardTrack().Port;
    // A keyboard port outside the open ports falls back to port 0.
    return port >= 0 && port < streams_.Outputs().PortCount() ? port : 0;
}

void TTransport::SendKeyboardSetup() {
    const TKeyboardTrack& keyboard = seq_.KeyboardTrack();
    // Nothing is sent for a channel above 15 or with no ports.
    if (keyboard.Channel > 15 || streams_.Outputs().PortCount() == 0) return;
    const uint32_t channel = keyboard.Channel;
    const int port = KeyboardPort();
    TMidiOutputs& outputs = streams_.Outputs();
    // Bank select MSB (controller 0), LSB (controller 32), then program change; channel 2 with
    // program 5 gives 0x0005C2.
    outputs.QueueShort(port,
                       0xB0u | channel | (0u << 8) | (uint32_t(keyboard.BankMsb & 0x7F) << 16));
    outputs.QueueShort(port,
                       0xB0u | channel | (32u << 8) | (uint32_t(keyboard.BankLsb & 0x7F) << 16));
    outputs.QueueShort(port, 0xC0u | channel | (uint32_t(keyboard.Program & 0x7F) << 8));
}

bool TTransport::SendSetup(int port, const std::vector<std::vector<uint8_t>>& messages) {
    bool taken;
    // false only when the ports cannot be opened; each byte string goes out as a sysex on the
    // port, and the queues are drained at once.
    if (!ensurePorts(taken)) return false;
    TMidiOutputs& outputs = streams_.Outputs();
    for (const std::vector<uint8_t>& bytes : messages) {
        TSysExEvent message(bytes);
        message.Port = static_cast<uint8_t>(port);
        outputs.Queue(port, message);
    }
    streams_.DrainQueues();
    return true;
}

std::unique_ptr<TTrackCursor> TTransport::trackCursor(int index, bool streaming) {
    TTrack& track = seq_.Track(index);
    auto cursor = std::make_unique<TTrackCursor>(track, streams_,
                                                 index == 0 ? crConductor : crTrack, streaming);
    cursor->Pure = seq_.Pure;
    // Only single-port, single-channel tracks count notes, since silencing takes one port and one
    // channel.
    cursor->CountsNotes = !track.IsMultiPort() && !track.IsMultiChannel();
    // In real-time play the conductor's cursor drives the real-time player's rate.
    if (!streaming && index == 0) cursor->RateTarget = realPlayer_.get();
    return cursor;
}

void TTransport::buildStreamCursors() {
    streamCursors_.clear();
    // Outside pure mode the per-port sysex tracks and the tempo track stream as cursors of their
    // own.
    if (!seq_.Pure) {
        for (int port = 0; port < seq_.PortCount(); ++port)
            streamCursors_.push_back(std::make_unique<TTrackCursor>(seq_.SysExTrackOfPort(port),
                                                                    streams_, crSysEx, true));
        streamCursors_.push_back(
            std::make_unique<TTrackCursor>(seq_.TempoTrack(), streams_, crTempo, true));
    }
    auto metro = std::make_unique<TMetroCursor>(seq_.MetroTrack(), streams_, seq_.Division);
    metro->Recording = Recording;
    streamCursors_.push_back(std::move(metro));
    // Muted tracks play too, muted: unmuting while playing is then heard.
    streamTracks_.clear();
    for (int i = 0; i < seq_.TrackCount(); ++i) {
        auto cursor = trackCursor(i, true);
        cursor->Muted = IsSilenced(i);
        // streamTracks_ holds non-owning pointers in track order, so entry i is track i;
        // streamCursors_ owns them.
        streamTracks_.push_back(cursor.get());
        streamCursors_.push_back(std::move(cursor));
    }
}

void TTransport::Loop(int32_t start, int32_t end) {
    bool taken;
    // Empty ranges, unopenable ports and a loop already running are refused; callers that restart
    // a loop stop first.
    if (start >= end || !ensurePorts(taken)) return;
    if (state_ == psLive) return;
    SetPlayState(psStopped);
    prepare();
    realPlayer_->Clear();
    realCursors_.clear();
    for (int i = 0; i < seq_.TrackCount(); ++i) {
        realCursors_.push_back(trackCursor(i, false));
        realCursors_.back()->Muted = IsSilenced(i);
        realPlayer_->Add(realCursors_.back().get());
    }
    // The preview cursor joins the loop but stays owned through copyCursor_.
    if (copyCursor_) realPlayer_->Add(copyCursor_);
    SetPlayState(psLive);
    realPlayer_->Start(start, start, seq_.TempoTrack().TicksPerMsAt(start), end);
}

// --- mute, solo, selection ------------------------------------------------------------------

bool TTransport::IsSilenced(int index) const {
    // The muted bit always silences. Otherwise track 0 is never silenced, solo silences every
    // track but the current one, and selection silences tracks outside FirstTrack..LastTrack
    // inclusive; with tracks 2 to 4 selected, track 5 is silent.
    if (seq_.Track(index).States & tsMuted) return true;
    if (index == 0) return false;
    if (playMode_ == pmSolo) return index != currentTrack_;
    if (playMode_ == pmSelection)
        return index < selection_.FirstTrack || index > selection_.LastTrack;
    return false;
}

void TTransport::updateMutes() {
    for (size_t i = 1; i < realCursors_.size(); ++i) {
        TTrackCursor& cursor = *realCursors_[i];
        const bool muted = IsSilenced(static_cast<int>(i));
        // A newly muted note-counting cursor first silences what it sounds on the track's current
        // port (negative read as 0) and channel.
        if (muted && !cursor.Muted && cursor.CountsNotes) {
            const TTrack& track = seq_.Track(static_cast<int>(i));
            cursor.Silence(std::max(track.CurrentPort, 0), track.Channel & 15);
        }
        cursor.Muted = muted;
    }
    if (state_ == psPlaying) restreamForMutes();
}

void TTransport::restreamForMutes() {
    std::vector<const TTrack*> silenced;
    bool changed = false;
    for (size_t i = 0; i < streamTracks_.size() && i < static_cast<size_t>(seq_.TrackCount());
         ++i) {
        const bool muted = IsSilenced(static_cast<int>(i));
        // Tracks whose stream mute flag already matches are skipped; if none differ, the stream is
        // left alone.
        if (muted == streamTracks_[i]->Muted) continue;
        changed = true;
        if (muted && streamTracks_[i]->CountsNotes)
            silenced.push_back(&seq_.Track(static_cast<int>(i)));
    }
    if (!changed) return;
    const int32_t at = LivePosition();
    // What still sounds goes on sounding: the events after the live position end it.
    streamPlayer_->Cut();
    TMidiOutputs& outputs = streams_.Outputs();
    for (const TTrack* track : silenced)
        streams_.ReleaseStreamNotes(outputs.PortOfEvent(std::max(track->CurrentPort, 0)),
                                    track->Channel & 15);
    // The ports keep the state the song gave them: no setup goes out again.
    streamFrom(at, false);
}

void TTransport::SetPlayMode(TPlayMode mode) {
    // Mutes are worked out again and listeners told only on a real change.
    if (mode == playMode_) return;
    playMode_ = mode;
    updateMutes();
    SoloChanged.Announce();
}

void TTransport::SetCurrentTrack(int index) {
    if (index == currentTrack_) return;
    currentTrack_ = index;
    updateMutes();
    SoloChanged.Announce();
}

void TTransport::SetMuted(TTrack& track, bool muted) {
    seq_.SetMuted(track, muted);
    // Playback is updated only for a track that is in the sequence.
    if (seq_.IndexOfTrack(&track) >= 0) updateMutes();
}

void TTransport::SetSelection(int firstMeasure, int firstTrack, int lastMeasure, int lastTrack) {
    const TMetroTrack& metro = seq_.MetroTrack();
    const TSelection old = selection_;
    // The tick range ends at the start of the measure after lastMeasure, so measures 2 to 3 run
    // from the start of 2 to the start of 4.
    selection_ = {metro.MeasureStart(firstMeasure), firstTrack, metro.MeasureStart(lastMeasure + 1),
                  lastTrack};
    updateMutes();
    const bool rangeChanged =
        old.FirstTick != selection_.FirstTick || old.LastTick != selection_.LastTick;
    // A running loop restarts only for a changed, non-empty tick range.
    if (state_ == psLive && rangeChanged && selection_.FirstTick < selection_.LastTick) {
        SetPlayState(psStopped);
        Loop(selection_.FirstTick, selection_.LastTick);
    }
}

// --- the copy-track preview -----------------------------------------------------------------

void TTransport::attachToRealPlayer(TTrackCursor* cursor) {
    TRealPlayer& player = *realPlayer_;
    // A player with no sources is started first: at the live position and its tempo when playing,
    // else at the set position at 120 bpm.
    if (!player.HasSources()) {
        const bool playing = state_ == psPlaying || state_ == psLive;
        const int32_t start = playing ? LivePosition() : position_;
        const double rate = playing ? seq_.TempoTrack().TicksPerMsAt(start)
                                    : seq_.TempoTrack().BpmToTicksPerMs(120);
        player.Start(start, start, rate, start);
    }
    // The cursor is reset to start at the player's current tick with nothing sounding, and may
    // pull the player's next due tick earlier.
    cursor->DueTick = player.TickNow();
    cursor->Finished = false;
    cursor->Sounding.fill(0);
    cursor->Reposition();
    player.Add(cursor);
    if (!cursor->Finished && cursor->DueTick < player.NextDue) player.NextDue = cursor->DueTick;
    player.Wake();
}

void TTransport::sendCopySound(const TCopySettings& settings) {
    const int port = copyPort_;
    const uint32_t channel = static_cast<uint32_t>(settings.Channel & 15);
    TMidiOutputs& outputs = streams_.Outputs();
    auto control = [&](uint32_t number, uint32_t value) {
        // Sent at once with SendShort, not queued.
        outputs.SendShort(port, 0xB0u | channel | (number << 8) | ((value & 0x7F) << 16));
    };
    // Negative volume or pan means unset and sends nothing.
    if (settings.Volume >= 0) control(7, static_cast<uint32_t>(settings.Volume));
    if (settings.Pan >= 0) control(10, static_cast<uint32_t>(settings.Pan));
    // Patch packs the program in bits 8-15, bank MSB in 16-23 and LSB in 24-31, with 0xFF meaning
    // unset. 0x02010500 gives program 5, MSB 1, LSB 2; a program byte of 0xFF sends no bank
    // either.
    const uint32_t program = (settings.Patch >> 8) & 0xFF;
    if (program != 0xFF) {
        if (((settings.Patch >> 16) & 0xFF) != 0xFF) control(0, (settings.Patch >> 16) & 0xFF);
        if (((settings.Patch >> 24) & 0xFF) != 0xFF) control(32, (settings.Patch >> 24) & 0xFF);
        outputs.SendShort(port, 0xC0u | channel | ((program & 0x7F) << 8));
    }
}

void TTransport::setCopySound(const TCopySettings& settings) {
    // The cursor keeps the settings as its setup values.
    copyCursor_->SetupVolume = settings.Volume;
    copyCursor_->SetupPan = settings.Pan;
    copyCursor_->SetupPatch = settings.Patch;
}

void TTransport::StartCopyPreview(int sourceTrack, const TCopySettings& settings) {
    // Any earlier preview ends first; track 0 and out-of-range tracks are refused.
    EndCopyPreview();
    bool taken;
    if (sourceTrack <= 0 || sourceTrack >= seq_.TrackCount() || !ensurePorts(taken)) return;
    copyPort_ = std::max(seq_.Track(sourceTrack).CurrentPort, 0);
    copySettings_ = settings;
    auto cursor = trackCursor(sourceTrack, false);
    cursor->Kind = TPlayControl::pkTrackAlt;
    cursor->ChannelOverride = settings.Channel & 15;
    cursor->Delay = settings.DelayTicks;
    // The source's own setup would undo the dialog's sound each time the loop comes round.
    cursor->SetupUntil = EndOfTime;
    for (const TTrackEvent* e : seq_.Track(sourceTrack))
        if (e->IsNoteOn()) {
            // The source's setup plays only up to its first note-on; with no note-on it is kept
            // throughout.
            cursor->SetupUntil = e->Time;
            break;
        }
    // copyCursor_ owns the cursor through a raw pointer; EndCopyPreview deletes it.
    copyCursor_ = cursor.release();
    setCopySound(settings);
    sendCopySound(settings);
    attachToRealPlayer(copyCursor_);
}

void TTransport::ChangeCopyPreview(const TCopySettings& settings) {
    if (!copyCursor_) return;
    if (settings.Channel != copySettings_.Channel) {
        // A channel change first silences the old channel.
        copyCursor_->Silence(copyPort_, copySettings_.Channel);
        copyCursor_->ChannelOverride = settings.Channel & 15;
    }
    TCopySettings changed = settings;
    // Unchanged values are masked to unset so only differences go out; on a new channel everything
    // is sent again.
    if (settings.Volume == copySettings_.Volume && settings.Channel == copySettings_.Channel)
        changed.Volume = -1;
    if (settings.Pan == copySettings_.Pan && settings.Channel == copySettings_.Channel)
        changed.Pan = -1;
    if (settings.Patch == copySettings_.Patch && settings.Channel == copySettings_.Channel)
        changed.Patch = 0xFFFFFFFF;
    sendCopySound(changed);
    setCopySound(settings);
    // A new delay re-attaches the cursor so its due tick is worked out again.
    if (settings.DelayTicks != copySettings_.DelayTicks) {
        copyCursor_->Delay = settings.DelayTicks;
        realPlayer_->Remove(copyCursor_);
        attachToRealPlayer(copyCursor_);
    }
    copySettings_ = settings;
}

void TTransport::EndCopyPreview() {
    if (!copyCursor_) return;
    // Ownership is taken back so the cursor is deleted on return, after it leaves the player and
    // is silenced.
    std::unique_ptr<TTrackCursor> cursor(copyCursor_);
    copyCursor_ = nullptr;
    realPlayer_->Remove(cursor.get());
    cursor->Silence(copyPort_, copySettings_.Channel);
    // Outside live play, a player left with nothing to play stops.
    if (state_ != psLive && !realPlayer_->HasSources()) realPlayer_->Stop();
}

// --- life -----------------------------------------------------------------------------------

void TTransport::TracksChanged() {
    // The preview's track may be gone.
    EndCopyPreview();
    // Playing restarts at the current position with setup; a live loop is rebuilt over the same
    // range.
    if (state_ == psPlaying) {
        const int32_t at = LivePosition();
        streamPlayer_->Stop();
        playFrom(at, true);
    } else if (state_ == psLive) {
        const int32_t start = realPlayer_->LoopStart;
        const int32_t end = start + realPlayer_->LoopLength;
        SetPlayState(psStopped);
        Loop(start, end);
    }
}

void TTransport::Shutdown() {
    EndCopyPreview();
    // Noted before stopping; when nothing was playing no player stop turned notes off, so every
    // note is turned off before the ports close.
    const bool wasStopped = state_ == psStopped;
    SetPlayState(psStopped);  // stopping a player silences what it played
    if (!realPlayer_->IsIdle()) realPlayer_->Stop();
    TMidiOutputs& outputs = streams_.Outputs();
    if (outputs.IsOpen()) {
        if (wasStopped) outputs.AllNotesOff();
        outputs.CloseAll();
    }
}

}  // namespace cadenzo
