#include "live/LiveSession.h"

#include <algorithm>

#include "platform/PortExchange.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"

namespace cadenzo {

TLiveSession::TLiveSession(TSessionClock clock, const TPlaySession::TPortBuilder& ports,
                           TDispatcher* dispatcher, const TMidiEnvironment& environment,
                           std::unique_ptr<TPortExchange> exchange,
                           const TMonotonicClock& inputClock)
    : Session(clock, ports, dispatcher, environment),
      Outputs(Session.Outputs()),
      Env(Session.Env()),
      Seq(Session.Seq()),
      Transport(Session.Transport()),
      Exchange(std::move(exchange)),
      Sharing(Outputs, Transport, Exchange.get()),
      KeyMap(Env),
      KeyboardPlayer(Outputs, Transport, Seq.KeyboardTrack()),
      Inputs(Outputs, Transport, Seq.KeyboardTrack(), Session.Dispatcher(), inputClock) {
    Transport.TakePorts = [this] { return Sharing.AcquirePorts(true); };
    // Ports taken anew have forgotten the keyboard's voice.
    Sharing.OnPortsTaken = [this] {
        if (Transport.KeyboardEnabled) Transport.SendKeyboardSetup();
    };
}

TLiveSession::~TLiveSession() {
    pendingReleases_.clear();
    KeyMap.StopAllClips(KeyboardPlayer);
    Transport.TakePorts = nullptr;
}

// --- the computer keyboard ----------------------------------------------------------------------

bool TLiveSession::KeyboardEnabled() const {
    return Transport.KeyboardEnabled;
}

bool TLiveSession::SetKeyboardEnabled(bool on) {
    if (on && !Sharing.AcquirePorts(true)) {
        Transport.KeyboardEnabled = false;
        return false;
    }
    if (!on) ReleaseHeldKeys();
    KeyMap.ClearKeyState();
    Transport.KeyboardEnabled = on;
    return true;
}

bool TLiveSession::Plays(const TKeyStroke& stroke) const {
    if (!KeyboardEnabled() || stroke.TypingFocus || stroke.CtrlOrAlt) return false;
    if (stroke.Key <= 0 || stroke.Key >= KeyCodeCount) return false;
    const size_t key = size_t(stroke.Key);
    // A key that only sends on release must be held for its release to go out.
    return KeyMap.Press[key] != 0 || KeyMap.Release[key] != 0 || KeyMap.ClipIndex[key] != -1;
}

TKeyContext TLiveSession::keyContext(const TKeyStroke& stroke) const {
    const TKeyboardTrack& keyboard = Seq.KeyboardTrack();
    TKeyContext context;
    context.ChannelOverride = keyboard.ChannelOverride && keyboard.Channel < 16;
    context.Channel = keyboard.Channel & 0x0F;
    context.LetterCapture = stroke.LetterCapture;
    context.CtrlOrAlt = stroke.CtrlOrAlt;
    return context;
}

bool TLiveSession::Key(const TKeyStroke& stroke) {
    const int key = stroke.Key;
    if (key <= 0 || key >= KeyCodeCount) return false;
    if (stroke.Down) {
        // X11 repeats a held key as a release and a press stamped alike: the key goes on
        // sounding, as if neither had come.
        if (stroke.Timestamp != 0) {
            const auto repeat = std::find_if(
                pendingReleases_.begin(), pendingReleases_.end(), [&](const TKeyStroke& held) {
                    return held.Key == key && held.Timestamp == stroke.Timestamp;
                });
            if (repeat != pendingReleases_.end()) {
                pendingReleases_.erase(repeat);
                down_[size_t(key)] = true;
                return KeyMap.IsHeld(key) || captured(stroke);
            }
        }
        FlushReleases();
        down_[size_t(key)] = true;
        if (stroke.AutoRepeat) return KeyMap.IsHeld(key) || captured(stroke);
        const bool handled = press(stroke);
        sweepReleased();
        return handled;
    }
    if (stroke.AutoRepeat) return KeyMap.IsHeld(key) || captured(stroke);
    down_[size_t(key)] = false;
    if (!KeyMap.IsHeld(key)) {
        FlushReleases();
        return captured(stroke);
    }
    pendingReleases_.push_back(stroke);
    return true;
}

void TLiveSession::FlushReleases() {
    // One at a time: a release may lead to another being sent (a clip's notes ending).
    while (!pendingReleases_.empty()) {
        const TKeyStroke stroke = pendingReleases_.front();
        pendingReleases_.erase(pendingReleases_.begin());
        release(stroke.Key, stroke);
    }
    sweepReleased();
}

bool TLiveSession::captured(const TKeyStroke& stroke) const {
    return stroke.LetterCapture && KeyboardEnabled() && !stroke.TypingFocus && !stroke.CtrlOrAlt &&
           LetterCaptureTakes(stroke.Key, stroke.Down);
}

bool TLiveSession::press(const TKeyStroke& stroke) {
    if (!Plays(stroke)) return captured(stroke);
    // The key is the instrument's even when it cannot sound: a letter must not rename a track.
    if (!Outputs.IsOpen() && !Sharing.AcquirePorts(true)) {
        CannotPlay.Announce(
            "The computer keyboard plays nothing: the output ports cannot be "
            "opened.");
        return true;
    }
    const bool wasHeld = KeyMap.IsHeld(stroke.Key);
    KeyMap.KeyDown(stroke.Key, keyContext(stroke), KeyboardPlayer);
    if (!wasHeld && KeyMap.IsHeld(stroke.Key)) KeyHeld.Announce(stroke.Key, true);
    return true;
}

bool TLiveSession::release(int key, const TKeyStroke& stroke) {
    if (!KeyMap.IsHeld(key)) return false;
    KeyMap.KeyUp(key, keyContext(stroke), KeyboardPlayer);
    KeyHeld.Announce(key, false);
    return true;
}

void TLiveSession::sweepReleased() {
    for (int key = 1; key < KeyCodeCount; ++key)
        if (KeyMap.IsHeld(key) && !down_[size_t(key)]) release(key, TKeyStroke{});
    KeyMap.StopReleasedClips([this](int key) { return down_[size_t(key)]; }, KeyboardPlayer);
}

void TLiveSession::ReleaseHeldKeys() {
    pendingReleases_.clear();
    for (int key = 1; key < KeyCodeCount; ++key)
        release(key, TKeyStroke{});
    KeyMap.StopAllClips(KeyboardPlayer);
}

// --- the program coming to the front and leaving it ---------------------------------------------

void TLiveSession::Activated() {
    // A loop given up with the ports plays again now, or not at all: never later, at a key
    // press that happens to take the ports.
    Sharing.AcquirePorts(true);
    Sharing.ForgetLoop();
}

void TLiveSession::Deactivated() {
    ReleaseHeldKeys();
    Sharing.ReleasePorts();
}

}  // namespace cadenzo
