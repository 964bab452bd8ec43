#pragma once
// A program's live side, made once per program (or per test) and owned by its context: the play
// session (the output ports, the sequence and its transport), the hand-over of the ports to the
// other running programs, the key map the computer keyboard plays, where the keys' messages go,
// and the MIDI inputs. The sequencer and the key-map editor both play through one of these, so
// the rules of the computer keyboard live here once: which key strokes play (not while typing,
// not with Ctrl or Alt), a held key sounding once however the window system repeats it, the
// ports taken before a key sounds, no key left sounding when its release went elsewhere, and
// what happens to the ports when the program is left and returned to.
//
// The window turns its key events into TKeyStroke values; everything here runs on the main
// thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Listeners.h"
#include "core/MidiEnvironment.h"
#include "live/KeyMap.h"
#include "live/KeyboardPlayer.h"
#include "live/MidiInputs.h"
#include "live/PortSharing.h"
#include "platform/MonotonicClock.h"
#include "seq/PlaySession.h"

namespace cadenzo {

class TDispatcher;
class TPortExchange;

// One key going down or coming up, as the window system delivered it.
struct TKeyStroke {
    int Key = 0;  // virtual-key code; 0 for a key without one
    bool Down = true;
    // When the window system says the key moved, in its milliseconds; 0 when it does not say.
    // X11 repeats a held key as a release and a press with one timestamp.
    uint64_t Timestamp = 0;
    bool AutoRepeat = false;     // the window system marked the stroke as a repeat
    bool CtrlOrAlt = false;      // held with the key: a shortcut, never played
    bool TypingFocus = false;    // the focused control takes typed text
    bool LetterCapture = false;  // a window that plays letters (the voice chooser) is in front
};

class TLiveSession {
public:
    // ports, clock, dispatcher, environment: as TPlaySession takes them. exchange: the line to
    // the other running programs (null: there are none to ask, as in tests). inputClock: the
    // clock the MIDI inputs stamp arrivals with.
    TLiveSession(TSessionClock clock, const TPlaySession::TPortBuilder& ports,
                 TDispatcher* dispatcher, const TMidiEnvironment& environment,
                 std::unique_ptr<TPortExchange> exchange,
                 const TMonotonicClock& inputClock = TMonotonicClock::System());
    // Lets go of every key and stops the clips before the session's parts go.
    ~TLiveSession();
    TLiveSession(const TLiveSession&) = delete;
    TLiveSession& operator=(const TLiveSession&) = delete;

    TPlaySession Session;
    // The session's parts, by the names the windows use (not owned here).
    TMidiOutputs& Outputs;
    TMidiEnvironment& Env;
    TMidiSeq& Seq;
    TTransport& Transport;
    const std::unique_ptr<TPortExchange> Exchange;
    // Takes the ports before anything sounds and gives them up to the other programs.
    TPortSharing Sharing;
    TKeyMap KeyMap;
    // Where the keys' messages and clips go: the keyboard track's port and channel.
    TKeyboardPlayer KeyboardPlayer;
    // The MIDI input ports played into the program (none open at first).
    TMidiInputs Inputs;

    // --- the computer keyboard ------------------------------------------------------------------
    bool KeyboardEnabled() const;
    // Switching on takes the ports first: false, and the keyboard is off, when they cannot be
    // taken. Either way no key is held afterwards.
    bool SetKeyboardEnabled(bool on);
    // Whether a key going down is the keyboard's to play: enabled, not typed into a field, no
    // Ctrl or Alt, and the key map gives the key something to do (a message on press or on
    // release, or a clip). Such a key goes to the key map before the window's shortcuts and
    // never reaches the focused control.
    bool Plays(const TKeyStroke& stroke) const;
    // A key going down or coming up. True when it was the keyboard's: the window passes it no
    // further. A release is held back until FlushReleases, so that a press of the same key
    // with the same timestamp (the window system repeating a held key) leaves the key
    // sounding; any other stroke lets the held-back releases go first.
    bool Key(const TKeyStroke& stroke);
    // Whether releases are held back; the window calls FlushReleases once the strokes the
    // window system delivered together are all in.
    bool ReleasesPending() const { return !pendingReleases_.empty(); }
    void FlushReleases();
    // Every held key comes up (its release is sent) and every clip stops: when the program's
    // active window changes, and before a dialog takes the keys.
    void ReleaseHeldKeys();
    // A key that could not sound because the ports cannot be taken, in words for the status bar.
    TListeners<const std::string&> CannotPlay;
    // A key was held or let go; the key-map editor shows which keys sound.
    TListeners<int, bool> KeyHeld;

    // --- the program coming to the front and leaving it -------------------------------------
    // The ports are taken back, asking the other programs (and a loop given up with them plays
    // again); a key map saved meanwhile by the key-map editor is read again.
    void Activated();
    // Every key comes up; the ports go to whoever needs them, unless the song plays or loops
    // with "Keep Ports".
    void Deactivated();

private:
    TKeyContext keyContext(const TKeyStroke& stroke) const;
    bool press(const TKeyStroke& stroke);
    // An unplayed key a window that plays letters keeps from its focused control.
    bool captured(const TKeyStroke& stroke) const;
    bool release(int key, const TKeyStroke& stroke);
    // Keys the key map holds that the keyboard no longer holds come up; clips of such keys stop.
    void sweepReleased();
    void setHeld(int key, bool held);

    // Releases held back, in the order they came.
    std::vector<TKeyStroke> pendingReleases_;
    // Keys down as the strokes the program received say, whichever window they went to.
    std::array<bool, KeyCodeCount> down_{};
};

}  // namespace cadenzo
