#pragma once
// Where the computer keyboard's messages go: out through the keyboard track's port (on the
// keyboard track's channel when the key map's entries are overridden), and into the take while
// the song records; and where its clips play: on the transport's real-time player.

#include "live/KeyMap.h"

namespace cadenzo {

class TKeyboardTrack;
class TMidiOutputs;
class TTransport;

class TKeyboardPlayer final : public TKeyboardOutput {
public:
    TKeyboardPlayer(TMidiOutputs& outputs, TTransport& transport, const TKeyboardTrack& keyboard);

    // "Transpose Sync Enabled": clips start on their next snap point.
    bool TransposeSync = false;

    // Sends nothing while the ports are closed (the caller takes them first).
    void Send(uint32_t message) override;
    // On the real-time player, on the keyboard track's port and channel with "Keyboard Channel
    // Override", else on the clip track's own.
    int StartClip(TTrack& clip, int note) override;
    void StopClip(int id) override;

private:
    TMidiOutputs& outputs_;
    TTransport& transport_;
    const TKeyboardTrack& keyboard_;
};

}  // namespace cadenzo
