#pragma once
// How the sequence is played: the play state, the play position, play / pause / resume /
// stop / record, rewind and fast wind, loops, mute, solo and selection play, and the copy-track
// preview. The transport hands the players the cursors of the tracks to play and chases the
// controller state when play starts in the middle of the song. It keeps the take while the
// song records, and is the sequence's recorder of controller changes. One transport exists per
// sequence and output streams; everything here runs on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Listeners.h"
#include "play/Player.h"
#include "seq/ControlRecorder.h"
#include "seq/PlayCursors.h"
#include "seq/Recording.h"

namespace cadenzo {

class TCountInCursor;
class TMidiSeq;
class TOutputStreams;
class TTrack;

enum TPlayState : uint8_t { psStopped = 0, psPlaying = 1, psPaused = 2, psLive = 3 };
enum TPlayMode : uint8_t { pmNormal = 0, pmSolo = 1, pmSelection = 2 };

class TTransport final : public TControlRecorder {
public:
    // threaded: the players run on threads of their own; otherwise the caller runs their
    // passes (rendering on a simulated clock).
    TTransport(TMidiSeq& sequence, TOutputStreams& streams, bool threaded = true);
    ~TTransport();
    TTransport(const TTransport&) = delete;
    TTransport& operator=(const TTransport&) = delete;

    // --- notifications: whoever shows the transport subscribes ------------------------------
    // The play state about to change (its new value), and changed.
    TListeners<TPlayState> PlayStateChanging;
    TListeners<TPlayState> PlayStateChanged;
    // The tick to show: the stream's position markers while playing, the loop while live (each
    // pass of the real-time player), the winding position while fast winding.
    TListeners<int32_t> PositionChanged;
    // The tempo (microseconds per quarter) in force where the song plays: at the position when
    // it is set, and at each tempo change while playing.
    TListeners<uint32_t> TempoChanged;
    // The play mode or the current track changed: which track plays alone.
    TListeners<> SoloChanged;
    // Takes the output ports (asking other programs to let them go); true when they are open.
    // By default the ports are simply opened.
    std::function<bool()> TakePorts;

    // --- state ----------------------------------------------------------------------------
    TPlayState PlayState() const { return state_; }
    void SetPlayState(TPlayState state);
    bool Recording = false;
    bool KeyboardEnabled = true;
    // "Play metronome introduction when recording": Record first plays one measure of the
    // metronome's clicks, then plays and records from the position.
    bool MetronomeIntro = false;
    // "Record Controls Enabled": while recording, controller changes go into the take.
    bool RecordControls = false;
    // The introduction of a recording is playing: nothing is recorded yet, and the live
    // position stays at the position the song will play from.
    bool CountingIn() const;
    // Where play starts; while playing the live position is LivePosition().
    int32_t Position() const { return position_; }
    // Stores the position; while playing, plays on from there; while paused, stops.
    void SetPosition(int32_t tick);
    int32_t LivePosition() const;
    int32_t PausePosition() const { return pausePosition_; }

    // --- transport ------------------------------------------------------------------------
    // Plays from the play position, chasing the controller state there.
    void Play();
    // The play button: play when stopped, pause when playing, resume when paused.
    void PlayPause();
    void Pause();
    void Resume();
    void Stop();
    // Plays and records from the position (resumes when paused, stops when playing). When
    // nothing starts, nothing stays armed: Recording is true only while playing.
    void Record();
    // A message played live (status in the low byte, the port in the top byte), from the
    // keyboard or an input port: while the song records it goes into the take at the live
    // position, less lateUs when it arrived that long ago. When the play state changes the take
    // is merged into new tracks (one undoable "Record") and emptied.
    void RecordMessage(uint32_t message, int64_t lateUs = 0);
    // TControlRecorder: recording (not counting in) with RecordControls on.
    bool TakesControls() const override;
    // Sends the message at once on the port and puts it into the take like a played one.
    void RecordControl(int port, uint32_t message) override;
    void Rewind() { SetPosition(0); }
    void FastForwardToEnd();
    // Fast wind while a button is held: Start returns the first timer interval (ms), each
    // Tick the next one (0: stop the timer: the start or the end of the song is reached),
    // Release sets the play position.
    int FastWindStart(bool forward);
    int FastWindTick();
    void FastWindRelease();
    bool FastWinding() const { return winding_; }
    int32_t WindPosition() const { return windPosition_; }
    // "Reset Now" (the ports' own resets) or "GM Reset Now", then the state of the song at the
    // live position again.
    void ResetNow(bool generalMidi);
    // Loops start..end on the real-time player.
    void Loop(int32_t start, int32_t end);

    // The port the keyboard track plays on: its own, or port 0 while it names none there is.
    int KeyboardPort() const;
    // The keyboard track's bank and program on its port and channel (when the ports were taken
    // anew).
    void SendKeyboardSetup();
    // Queues messages for a port as a module that was switched on late needs them: paced by
    // the port's delays, a reset followed by the port's reset delay. The ports are taken
    // first; false when they cannot be.
    bool SendSetup(int port, const std::vector<std::vector<uint8_t>>& messages);

    // --- clips ----------------------------------------------------------------------------------
    // Starts a clip track on the real-time player (started at the live position when it is
    // idle) from the live position, or from the clip's next snap point after it when sync is
    // on and the clip has a snap; its notes transposed to note (-1: as they are), on port and,
    // when channel is 0-15, that channel. Returns an id to stop it by, -1 when the ports are
    // closed.
    int StartClip(const TTrack& clip, int note, int port, int channel, bool sync);
    // Stops a clip: its notes end. Unknown ids are ignored.
    void StopClip(int id);
    int ClipsSounding() const { return static_cast<int>(clips_.size()); }

    // --- mute, solo, selection ----------------------------------------------------------------
    // They hold in every play state: while the song streams, the stream goes on from the live
    // position with the new mutes, and the notes of a track that falls silent end at once.
    TPlayMode PlayMode() const { return playMode_; }
    void SetPlayMode(TPlayMode mode);
    int CurrentTrack() const { return currentTrack_; }
    void SetCurrentTrack(int index);
    void SetMuted(TTrack& track, bool muted);
    // Whether the track at index is not heard: muted, or left out by solo or selection play.
    bool IsSilenced(int index) const;
    // Measures (counted from 0) and tracks; converted to ticks through the metronome track.
    void SetSelection(int firstMeasure, int firstTrack, int lastMeasure, int lastTrack);
    int32_t SelectionStart() const { return selection_.FirstTick; }
    int32_t SelectionEnd() const { return selection_.LastTick; }

    // --- the copy-track preview ---------------------------------------------------------------
    struct TCopySettings {
        int Channel = 0;
        int Volume = -1;  // -1: not sent
        int Pan = -1;
        uint32_t Patch = 0xFFFFFFFF;  // program in bits 8-15, banks above; 255: not set
        int32_t DelayTicks = 0;
    };
    void StartCopyPreview(int sourceTrack, const TCopySettings& settings);
    void ChangeCopyPreview(const TCopySettings& settings);
    void EndCopyPreview();
    bool CopyPreviewing() const { return copyCursor_ != nullptr; }

    // Stops everything, silences, and gives the ports up.
    void Shutdown();
    // Re-seats the cursors after tracks were added, deleted or edited while playing; ends the
    // copy preview.
    void TracksChanged();

    TStreamPlayer& StreamPlayer() { return *streamPlayer_; }
    TRealPlayer& RealPlayer() { return *realPlayer_; }

private:
    struct TSelection {
        int32_t FirstTick = 0;
        int FirstTrack = 0;
        int32_t LastTick = 0;
        int LastTrack = 0;
    };
    bool ensurePorts(bool& taken);
    void prepare();
    void playFrom(int32_t tick, bool sendSetup);
    // Hands the stream player the cursors from the tick, after a count-in's measure when asked.
    void streamFrom(int32_t tick, bool countIn);
    // The stream's tick now, the count-in included.
    int32_t streamPosition() const;
    void chase(int32_t tick);
    void buildStreamCursors();
    std::unique_ptr<TTrackCursor> trackCursor(int index, bool streaming);
    void updateMutes();
    // The stream was written ahead with the mutes it had: it goes on with the new ones.
    void restreamForMutes();
    void streamEnded();
    void attachToRealPlayer(TTrackCursor* cursor);
    void sendCopySound(const TCopySettings& settings);
    // What the preview's cursor plays in place of the source's own setup.
    void setCopySound(const TCopySettings& settings);

    TMidiSeq& seq_;
    TOutputStreams& streams_;
    std::unique_ptr<TStreamPlayer> streamPlayer_;
    std::unique_ptr<TRealPlayer> realPlayer_;
    std::vector<std::unique_ptr<TPlayControl>> streamCursors_;
    // The streaming cursors of the tracks, by track index (owned by streamCursors_).
    std::vector<TTrackCursor*> streamTracks_;
    // The count-in of the recording that plays, and the tick the song starts at after it.
    std::unique_ptr<TCountInCursor> countIn_;
    int32_t countInEnd_ = 0;
    bool countInNext_ = false;  // the next play (started by Record) counts in
    // Real-time cursors by track index (null for tracks not handed over).
    std::vector<std::unique_ptr<TTrackCursor>> realCursors_;
    TTrackCursor* copyCursor_ = nullptr;
    int copyPort_ = 0;  // the port of the previewed track
    TCopySettings copySettings_;

    TPlayState state_ = psStopped;
    TPlayMode playMode_ = pmNormal;
    int currentTrack_ = 1;
    TSelection selection_;
    int32_t position_ = 0;
    int32_t pausePosition_ = 0;
    // The keyboard switch as it was before recording forced it on; given back when recording
    // ends.
    std::optional<bool> savedKeyboard_;
    std::map<int, std::unique_ptr<TClipCursor>> clips_;
    int nextClipId_ = 0;
    std::mutex takeMutex_;
    std::vector<TRecordedMessage> take_;
    bool winding_ = false;
    bool windForward_ = true;
    int windTicks_ = 0;
    int32_t windPosition_ = 0;
    int32_t windEnd_ = 0;  // where winding forward stops
};

}  // namespace cadenzo
