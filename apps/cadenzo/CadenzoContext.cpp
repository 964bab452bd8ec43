#include "apps/cadenzo/CadenzoContext.h"

#include "platform/qt/QtClipboard.h"

namespace cadenzo {

TCadenzoContext::TCadenzoContext(const TOutputDeviceOptions& devices,
                                 const std::string& settingsPath,
                                 std::unique_ptr<TClipboard> clipboard)
    : Outputs(Timer),
      Clipboard(clipboard ? std::move(clipboard) : std::make_unique<TQtClipboard>()) {
    StartOutputs(Outputs, devices, settingsPath);
    Env.Ports = &Outputs;
    Env.SysExTexts = &SysExTexts;
    Seq = std::make_unique<TMidiSeq>(Env);
    Streams = std::make_unique<TOutputStreams>(Outputs, Timer, Dispatcher);
    Transport = std::make_unique<TTransport>(*Seq, *Streams, true);
}

TCadenzoContext::~TCadenzoContext() {
    Transport->Shutdown();
}

}  // namespace cadenzo
