#pragma once
// The sequencer's process-wide objects, made once by main (or by a test) and handed to the
// windows: the output ports and their streams, the one sequence and its transport, the
// clipboard and the display settings every view formats with.

#include <memory>

#include "platform/Clipboard.h"
#include "platform/qt/QtDispatcher.h"
#include "play/OutputDevices.h"
#include "play/OutputStreams.h"
#include "play/PlayTimer.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"
#include "xg/XGDescriber.h"

namespace cadenzo {

class TCadenzoContext {
public:
    // devices: where the ports come from; settingsPath: "midioutputs.ini" (empty: defaults,
    // nothing saved); clipboard: the system's when null.
    TCadenzoContext(const TOutputDeviceOptions& devices, const std::string& settingsPath,
                    std::unique_ptr<TClipboard> clipboard = nullptr);
    ~TCadenzoContext();
    TCadenzoContext(const TCadenzoContext&) = delete;
    TCadenzoContext& operator=(const TCadenzoContext&) = delete;

    TThreadPlayTimer Timer;
    TQtDispatcher Dispatcher;
    TMidiOutputs Outputs;
    TXGDescriber SysExTexts;
    TMidiEnvironment Env;
    std::unique_ptr<TClipboard> Clipboard;
    std::unique_ptr<TMidiSeq> Seq;
    std::unique_ptr<TOutputStreams> Streams;
    std::unique_ptr<TTransport> Transport;
};

}  // namespace cadenzo
