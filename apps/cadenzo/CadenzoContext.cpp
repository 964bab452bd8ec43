#include "apps/cadenzo/CadenzoContext.h"

#include "platform/qt/QtClipboard.h"

namespace cadenzo {

namespace {
TMidiEnvironment withTexts(const TSysExDescriber& texts) {
    TMidiEnvironment environment;
    environment.SysExTexts = &texts;
    return environment;
}
}  // namespace

TCadenzoContext::TCadenzoContext(const TOutputDeviceOptions& devices,
                                 const std::string& settingsPath,
                                 std::unique_ptr<TClipboard> clipboard)
    : Clipboard(clipboard ? std::move(clipboard) : std::make_unique<TQtClipboard>()),
      Session(TSessionClock::RealTime, TPlaySession::SystemPorts(devices, settingsPath),
              &Dispatcher, withTexts(SysExTexts)),
      Outputs(Session.Outputs()),
      Env(Session.Env()),
      Seq(&Session.Seq()),
      Transport(&Session.Transport()),
      XG(std::make_unique<TXGEdit>(
          *Seq, [this](const TSysExEvent& message) { Outputs.SendLong(message.Port, message); })) {}

}  // namespace cadenzo
