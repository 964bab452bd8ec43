/*
 * Routes the computer keyboard's messages and clips through the transport: messages go out on the
 * transport's keyboard port and are recorded with that port in the top byte, and clips start on
 * the real-time player with a port and channel chosen from the keyboard track.
 */
#include "live/KeyboardPlayer.h"

#include "play/MidiOutputs.h"
#include "seq/Track.h"
#include "seq/Transport.h"

namespace cadenzo {

TKeyboardPlayer::TKeyboardPlayer(TMidiOutputs& outputs, TTransport& transport,
                                 const TKeyboardTrack& keyboard)
    : outputs_(outputs), transport_(transport), keyboard_(keyboard) {}

void TKeyboardPlayer::Send(uint32_t message) {
    if (!outputs_.IsOpen() || outputs_.PortCount() == 0) return;
    const int port = transport_.KeyboardPort();
    outputs_.SendShort(port, message);
    // The port rides in bits 24 to 31 next to the message, so the take keeps where it was sent.
    transport_.RecordMessage(message | uint32_t(port) << 24);
}

int TKeyboardPlayer::StartClip(TTrack& clip, int note) {
    const bool keyboardChannel = keyboard_.ChannelOverride && keyboard_.Channel < 16;
    // The keyboard port is used when the channel is overridden or the clip's port lies outside 0
    // to PortCount-1, such as -1.
    const int port = keyboardChannel || clip.Port < 0 || clip.Port >= outputs_.PortCount()
                         ? transport_.KeyboardPort()
                         : clip.Port;
    return transport_.StartClip(clip, note, port, keyboardChannel ? keyboard_.Channel : -1,
                                TransposeSync);
}

void TKeyboardPlayer::StopClip(int id) {
    transport_.StopClip(id);
}

}  // namespace cadenzo
