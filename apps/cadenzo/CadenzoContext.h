#pragma once
// The sequencer's process-wide objects, made once by main (or by a test) and handed to the
// windows: the live session (the output ports and their streams, the one sequence and its
// transport, the hand-over of the ports to the other programs, the computer keyboard and the
// MIDI inputs), the clipboard, the display settings every view formats with, the editors'
// snap grid, and the XG memory and QS300 voices the XG editors edit.

#include <memory>

#include "core/Snap.h"
#include "live/LiveSession.h"
#include "platform/Clipboard.h"
#include "platform/PortExchange.h"
#include "platform/qt/QtDispatcher.h"
#include "play/MidiOutputs.h"
#include "play/OutputDevices.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"
#include "xg/QS300Edit.h"
#include "xg/XGDescriber.h"
#include "xg/XGMemory.h"

namespace cadenzo {

class TCadenzoContext {
public:
    // devices: where the ports come from; settingsPath: "midioutputs.ini" (empty: defaults,
    // nothing saved); clipboard: the system's when null; exchange: the line to the other
    // running programs of the suite for handing the ports over (null: none, as in tests).
    TCadenzoContext(const TOutputDeviceOptions& devices, const std::string& settingsPath,
                    std::unique_ptr<TClipboard> clipboard = nullptr,
                    std::unique_ptr<TPortExchange> exchange = nullptr);
    TCadenzoContext(const TCadenzoContext&) = delete;
    TCadenzoContext& operator=(const TCadenzoContext&) = delete;

    TQtDispatcher Dispatcher;
    TXGDescriber SysExTexts;
    std::unique_ptr<TClipboard> Clipboard;
    TLiveSession Live;
    // The session's parts, by the names the windows use (not owned here).
    TMidiOutputs& Outputs;
    TMidiEnvironment& Env;
    TMidiSeq* const Seq;
    TTransport* const Transport;
    // The note and controller editors' snap grid, one for the program ("Note Snap Enabled").
    TSnap Snap;
    // The XG parameter memory the XG editors edit; it sends through the ports.
    std::unique_ptr<TXGMemory> XG;
    // The song's QS300 user voices the voice editor edits; it sends through the XG memory's
    // port.
    std::unique_ptr<TQS300Edit> QS300;
};

}  // namespace cadenzo
