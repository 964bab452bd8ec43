/*
 * Sends each computer-keyboard message out on port 0 and gives it, with the port number in the top
 * byte, to the transport for recording; no clip is started.
 */
#include "play/live/KeyboardPlayer.h"

#include "play/MidiOutputs.h"
#include "seq/Transport.h"

namespace cadenzo {

namespace {
constexpr int KeyboardPort = 0;
}

TKeyboardPlayer::TKeyboardPlayer(TMidiOutputs& outputs, TTransport& transport)
    : outputs_(outputs), transport_(transport) {}

void TKeyboardPlayer::Send(uint32_t message) {
    if (!outputs_.IsOpen() || outputs_.PortCount() == 0) return;
    outputs_.SendShort(KeyboardPort, message);
    transport_.RecordMessage(message | uint32_t(KeyboardPort) << 24);
}

int TKeyboardPlayer::StartClip(TTrack&, int) {
    return -1;
}

void TKeyboardPlayer::StopClip(int) {}

}  // namespace cadenzo
