/*
 * Builds the editor's live session; the first constructor takes the system's ports on the
 * real-time clock and delegates to the second.
 */
#include "apps/brindle/BrindleContext.h"

namespace cadenzo {

TBrindleContext::TBrindleContext(const TOutputDeviceOptions& devices,
                                 const std::string& settingsPath,
                                 std::unique_ptr<TPortExchange> exchange)
    : TBrindleContext(TPlaySession::SystemPorts(devices, settingsPath), TSessionClock::RealTime,
                      std::move(exchange)) {}

// Only a real-time clock gets the Qt dispatcher, which is declared before Live and so is built
// first.
TBrindleContext::TBrindleContext(const TPlaySession::TPortBuilder& ports, TSessionClock clock,
                                 std::unique_ptr<TPortExchange> exchange)
    : Live(clock, ports, clock == TSessionClock::RealTime ? &Dispatcher : nullptr,
           TMidiEnvironment::Default(), std::move(exchange)),
      Outputs(Live.Outputs),
      Env(Live.Env),
      Seq(Live.Seq),
      Transport(Live.Transport) {}

}  // namespace cadenzo
