#include "apps/brindle/BrindleContext.h"

namespace cadenzo {

TBrindleContext::TBrindleContext(const TOutputDeviceOptions& devices,
                                 const std::string& settingsPath,
                                 std::unique_ptr<TPortExchange> exchange)
    : Session(TSessionClock::RealTime, TPlaySession::SystemPorts(devices, settingsPath),
              &Dispatcher),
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
