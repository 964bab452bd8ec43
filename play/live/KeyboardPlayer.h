#pragma once
// Where the computer keyboard's messages go: out through the keyboard track's port (port 0, on
// the keyboard track's channel when the key map's entries are overridden), and into the take
// while the song records.

#include "play/live/KeyMap.h"

namespace cadenzo {

class TMidiOutputs;
class TTransport;

class TKeyboardPlayer final : public TKeyboardOutput {
public:
    TKeyboardPlayer(TMidiOutputs& outputs, TTransport& transport);

    // Sends nothing while the ports are closed (the caller takes them first).
    void Send(uint32_t message) override;
    // Clips are not played by the sequencer yet: nothing starts.
    int StartClip(TTrack& clip, int note) override;
    void StopClip(int id) override;

private:
    TMidiOutputs& outputs_;
    TTransport& transport_;
};

}  // namespace cadenzo
