#pragma once
// The key-map editor's process-wide objects, made once by main (or by a test) and handed to the
// window: a live session of its own (output ports, a sequence with its keyboard track, the
// transport, the hand-over of the ports to the sequencer, the key map being edited and where
// its keys' messages go).

#include <memory>
#include <string>

#include "live/LiveSession.h"
#include "platform/PortExchange.h"
#include "platform/qt/QtDispatcher.h"
#include "play/MidiOutputs.h"
#include "play/OutputDevices.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"

namespace cadenzo {

class TBrindleContext {
public:
    // devices: where the ports come from; settingsPath: "midioutputs.ini" (empty: defaults,
    // nothing saved); exchange: the line to the other running programs (null: none).
    TBrindleContext(const TOutputDeviceOptions& devices, const std::string& settingsPath,
                    std::unique_ptr<TPortExchange> exchange = nullptr);
    // Ports of the caller's choice on a clock of its choice (a simulated clock, which only the
    // session's driver moves, for tests).
    TBrindleContext(const TPlaySession::TPortBuilder& ports, TSessionClock clock,
                    std::unique_ptr<TPortExchange> exchange = nullptr);
    TBrindleContext(const TBrindleContext&) = delete;
    TBrindleContext& operator=(const TBrindleContext&) = delete;

    TQtDispatcher Dispatcher;
    TLiveSession Live;
    // The session's parts, by the names the window uses (not owned here).
    TMidiOutputs& Outputs;
    TMidiEnvironment& Env;
    TMidiSeq& Seq;
    TTransport& Transport;
};

}  // namespace cadenzo
