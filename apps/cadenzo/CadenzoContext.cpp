/*
 * Builds the sequencer's shared objects in member declaration order, and that order is what makes
 * these initialisers work. Dispatcher and SysExTexts exist before Live takes their addresses.
 * Outputs, Env, Seq and Transport are bound to parts of Live only after Live is built. XG must
 * exist before QS300, because QS300 sends to XG's port. With no clipboard given, the constructor
 * uses a Qt clipboard.
 */
#include "apps/cadenzo/CadenzoContext.h"

#include "platform/qt/QtClipboard.h"

namespace cadenzo {

namespace {
// The environment holds a pointer to the describer, so the describer must outlive the environment,
// as the member SysExTexts does.
TMidiEnvironment withTexts(const TSysExDescriber& texts) {
    TMidiEnvironment environment;
    environment.SysExTexts = &texts;
    return environment;
}
}  // namespace

TCadenzoContext::TCadenzoContext(const TOutputDeviceOptions& devices,
                                 const std::string& settingsPath,
                                 std::unique_ptr<TClipboard> clipboard,
                                 std::unique_ptr<TPortExchange> exchange)
    : Clipboard(clipboard ? std::move(clipboard) : std::make_unique<TQtClipboard>()),
      Live(TSessionClock::RealTime, TPlaySession::SystemPorts(devices, settingsPath), &Dispatcher,
           withTexts(SysExTexts), std::move(exchange)),
      Outputs(Live.Outputs),
      Env(Live.Env),
      Seq(&Live.Seq),
      Transport(&Live.Transport),
      XG(std::make_unique<TXGMemory>(
          [this](const TSysExEvent& message) { Outputs.SendLong(message.Port, message); })),
      QS300(std::make_unique<TQS300Edit>([this](std::span<const uint8_t> dump) {
          // The port is read from the XG memory at each send, so a port change there also
          // redirects the voice dumps.
          TSysExEvent message(dump);
          message.Port = static_cast<uint8_t>(XG->Port());
          Outputs.SendLong(message.Port, message);
      })) {}

}  // namespace cadenzo
