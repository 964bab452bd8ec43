#include "apps/brindle/BrindleContext.h"

namespace cadenzo {

TBrindleContext::TBrindleContext(const TOutputDeviceOptions& devices,
                                 const std::string& settingsPath,
                                 std::unique_ptr<TPortExchange> exchange)
    : TBrindleContext(TPlaySession::SystemPorts(devices, settingsPath), TSessionClock::RealTime,
                      std::move(exchange)) {}

TBrindleContext::TBrindleContext(const TPlaySession::TPortBuilder& ports, TSessionClock clock,
                                 std::unique_ptr<TPortExchange> exchange)
    : Session(clock, ports, clock == TSessionClock::RealTime ? &Dispatcher : nullptr),
      Outputs(Session.Outputs()),
      Env(Session.Env()),
      Seq(Session.Seq()),
      Transport(Session.Transport()),
      Exchange(std::move(exchange)),
      Sharing(Outputs, Transport, Exchange.get()),
      KeyMap(Env),
      KeyboardPlayer(Outputs, Transport, Seq.KeyboardTrack()) {
    Transport.TakePorts = [this] { return Sharing.AcquirePorts(true); };
    Sharing.OnPortsTaken = [this] {
        if (Transport.KeyboardEnabled) Transport.SendKeyboardSetup();
    };
}

}  // namespace cadenzo
