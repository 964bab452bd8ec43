/*
 * Opens and closes the output ports in agreement with other programs through an optional exchange.
 * A loop stopped when the ports were given up is remembered, and AcquirePorts restarts it once the
 * ports are open and the transport is stopped.
 */
#include "live/PortSharing.h"

#include "platform/PortExchange.h"
#include "play/MidiOutputs.h"
#include "seq/Transport.h"

namespace cadenzo {

TPortSharing::TPortSharing(TMidiOutputs& outputs, TTransport& transport, TPortExchange* exchange)
    : outputs_(outputs), transport_(transport), exchange_(exchange) {
    // Another program's request to let go is answered by ReleasePorts; the destructor removes this
    // hook.
    if (exchange_) exchange_->OnReleaseRequested = [this] { return ReleasePorts(); };
}

TPortSharing::~TPortSharing() {
    if (exchange_) exchange_->OnReleaseRequested = nullptr;
}

bool TPortSharing::AcquirePorts(bool askOthers) {
    if (!outputs_.IsOpen()) {
        outputs_.RebuildIfSettingsChanged();
        // Other programs are asked only after a first OpenAll fails, and the ports are tried once
        // more only when they agree.
        if (!outputs_.OpenAll() && askOthers && exchange_ && exchange_->AskPeersToRelease())
            outputs_.OpenAll();
    }
    if (!outputs_.IsOpen()) return false;
    if (OnPortsTaken) OnPortsTaken();
    // The loop restarts only while stopped; otherwise it stays remembered for a later call.
    if (loopGivenUp_ && transport_.PlayState() == psStopped) {
        const auto [start, end] = *loopGivenUp_;
        loopGivenUp_.reset();
        transport_.Loop(start, end);
    }
    return true;
}

bool TPortSharing::ReleasePorts() {
    if (!outputs_.IsOpen()) return false;
    const TPlayState state = transport_.PlayState();
    // Refusing here keeps a loop with Keep Ports, or a playing song, sounding.
    if (state == psLive && outputs_.KeepPorts()) return false;
    if (state == psPlaying) return false;
    if (state == psLive) {
        const TRealPlayer& player = transport_.RealPlayer();
        loopGivenUp_.emplace(player.LoopStart, player.LoopStart + player.LoopLength);
        transport_.Stop();  // silences what it played
    }
    // Clips and notes sounding from the keyboard or the editors end too.
    if (!transport_.RealPlayer().IsIdle()) {
        outputs_.AllNotesOff();
        transport_.RealPlayer().Stop();
    }
    outputs_.CloseAll();
    return true;
}

}  // namespace cadenzo
