#include "play/MidiOutputs.h"

namespace cadenzo {

const char* OperationName(int operation) {
    static const char* const names[15] = {"Open",
                                          "Close",
                                          "Short Message",
                                          "Long Message",
                                          "Prepare Header",
                                          "Unprepare Header",
                                          "Get Volume",
                                          "Set Volume",
                                          "Free long message data",
                                          "Free long message header",
                                          "Free stream data",
                                          "Mapper Stream Open",
                                          "Mapper Stream Output",
                                          "Mapper Stream Restart",
                                          "Internal"};
    return operation >= 0 && operation < 15 ? names[operation] : "";
}

const char* ContextName(int context) {
    static const char* const names[5] = {"Window Message Handler", "OutputData",
                                         "DoStreamBufferReady", "Stream Iterator", "Real Iterator"};
    return context >= 0 && context < 5 ? names[context] : "";
}

// --- TMidiOut -----------------------------------------------------------------------------

TMidiOut::TMidiOut(std::unique_ptr<TMidiDevice> device, TDeviceSettings settings)
    : Settings(std::move(settings)), device_(std::move(device)) {
    if (!Settings.CustomReset.empty())
        customReset_ = std::make_unique<TSysExEvent>(Settings.CustomReset);
}

const TSysExEvent* TMidiOut::ResetMessage() const {
    switch (Settings.DeviceType) {
        case dtGeneralMidi:
            return &TSysExEvent::GMReset();
        case dtXG:
            return &TSysExEvent::XGSystemOn();
        case dtGS:
            return &TSysExEvent::GSReset();
        case dtCustom:
            return customReset_.get();
        default:
            return nullptr;
    }
}

// --- TMidiOutputs -------------------------------------------------------------------------

TMidiOutputs::TMidiOutputs(const TMonotonicClock& clock) : clock_(&clock) {
    env_.Ports = this;
}

void TMidiOutputs::Rebuild(std::vector<std::unique_ptr<TMidiDevice>> devices,
                           const TOutputSettings& settings) {
    CloseAll();
    ports_.clear();
    for (size_t i = 0; i < devices.size(); ++i) {
        const std::string name = devices[i]->Name();
        ports_.push_back(std::make_unique<TMidiOut>(std::move(devices[i]),
                                                    settings.DeviceOr(name, static_cast<int>(i))));
    }
    for (size_t i = 0; i + 1 < ports_.size(); ++i)
        for (size_t j = i + 1; j < ports_.size(); ++j)
            if (ports_[j]->Settings.PortNumber < ports_[i]->Settings.PortNumber)
                std::swap(ports_[i], ports_[j]);
}

std::string TMidiOutputs::PortDisplayName(int port) const {
    return PortExists(port) ? Port(port).DriverName() : std::string();
}

const TSysExEvent* TMidiOutputs::PortResetMessage(int port) const {
    return PortExists(port) ? Port(port).ResetMessage() : nullptr;
}

TPortDirectory::TDelay TMidiOutputs::PortDelay(int port, TDelayType type) const {
    if (!PortExists(port) || type > dlnone) return DefaultDelay(type);
    return Port(port).Settings.Delays[type];
}

void TMidiOutputs::fail(uint8_t operation, int port, const std::string& text, bool show) {
    lastError_ = {1, static_cast<uint8_t>(port < 0 ? 126 : port), show, operation, 5, text};
}

std::string TMidiOutputs::ErrorText(const TMMError& error) const {
    std::string text;
    if (error.Device != 126 && error.Device != 127 && PortExists(error.Device))
        text += "Device : " + Port(error.Device).DriverName() + " ";
    if (error.Device != 126) text += error.SystemText + " , ";
    text += OperationName(error.Operation);
    if (error.Context != 5) text += std::string(" in ") + ContextName(error.Context) + " : ";
    return text;
}

bool TMidiOutputs::OpenAll() {
    if (open_) return true;
    lastError_ = {};
    for (int i = 0; i < PortCount(); ++i) {
        std::string error;
        if (!Port(i).Device().IsOpen() && !Port(i).Device().Open(error)) {
            fail(opOpen, i, error);
            for (int j = 0; j < PortCount(); ++j)
                Port(j).Device().Close();
            return false;
        }
    }
    open_ = true;
    return true;
}

void TMidiOutputs::CloseAll() {
    if (!open_) return;
    for (auto& port : ports_)
        port->Device().Close();
    open_ = false;
}

void TMidiOutputs::SendShort(int port, uint32_t message) {
    const int p = portOf(port);
    if (p < 0) return;  // no device at all: nothing is sent
    TMidiOut& out = Port(p);
    std::string error;
    if (!out.Device().SendShort(message, error)) {
        fail(opShortMessage, p, error);
        return;
    }
    const uint8_t status = message & 0xFF;
    const int key = (message >> 8) & 0x7F, velocity = (message >> 16) & 0x7F;
    int32_t& count = out.Sounding[status & 0x0F][static_cast<size_t>(key)];
    if ((status & 0xF0) == 0x90 && velocity > 0)
        ++count;
    else if (((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) && count > 0)
        --count;
}

void TMidiOutputs::SendLong(int port, const TSysExEvent& message) {
    const int p = portOf(port);
    if (p < 0) return;
    std::string error;
    if (!Port(p).Device().SendLong(message.Bytes(), error)) fail(opLongMessage, p, error, true);
}

void TMidiOutputs::Queue(int port, const TTrackEvent& event) {
    const int p = portOf(port);
    if (p < 0) return;
    TMidiOut& out = Port(p);
    if (out.Queue.empty()) out.NextSendMs = clock_->NowMicroseconds() / 1000;
    out.Queue.push_back(TTrackEvent::Clone(event));
}

void TMidiOutputs::QueueShort(int port, uint32_t message) {
    Queue(port, *TTrackEvent::CreatePacked(0, message));
}

void TMidiOutputs::PumpQueues() {
    const int64_t now = clock_->NowMicroseconds() / 1000;
    for (int p = 0; p < PortCount(); ++p) {
        TMidiOut& out = Port(p);
        int64_t t = out.NextSendMs;
        bool sentSysEx = false;
        while (!out.Queue.empty() && t <= now && !sentSysEx) {
            std::unique_ptr<TTrackEvent> item = std::move(out.Queue.front());
            out.Queue.pop_front();
            // The pacing counts in milliseconds here, whatever its unit.
            t += PortDelay(p, item->DelayClass(env_)).Value;
            if (item->IsChannelMessage()) {
                SendShort(p, item->Packed());
            } else if (item->IsSysEx()) {
                SendLong(p, static_cast<const TSysExEvent&>(*item));
                sentSysEx = true;
            }
        }
        out.NextSendMs = t;
    }
}

bool TMidiOutputs::QueuesEmpty() const {
    for (const auto& port : ports_)
        if (!port->Queue.empty()) return false;
    return true;
}

void TMidiOutputs::queueReset(int port, const TSysExEvent* reset) {
    if (reset && reset->SysExLength > 0) Queue(port, *reset);
    if (Port(port).ResetControllers)
        for (int channel = 0; channel < 16; ++channel)
            QueueShort(port, 0xB0u | static_cast<uint32_t>(channel) | (121u << 8));
}

void TMidiOutputs::Reset(int port) {
    const int p = portOf(port);
    if (p >= 0) queueReset(p, Port(p).ResetMessage());
}

void TMidiOutputs::ResetAll() {
    for (int p = 0; p < PortCount(); ++p)
        Reset(p);
}

void TMidiOutputs::GMResetAll() {
    for (int p = 0; p < PortCount(); ++p)
        queueReset(p, &TSysExEvent::GMReset());
}

void TMidiOutputs::SustainOff(int port, int channel) {
    for (uint32_t controller : {64u, 66u, 69u})
        SendShort(port, 0xB0u | static_cast<uint32_t>(channel & 15) | (controller << 8));
}

void TMidiOutputs::AllNotesOff(int port) {
    const int p = portOf(port);
    if (p < 0 || !Port(p).Device().IsOpen()) return;
    TMidiOut& out = Port(p);
    for (uint32_t channel = 0; channel < 16; ++channel) {
        SendShort(p, 0xB0u | channel | (64u << 8));
        SendShort(p, 0xB0u | channel | (69u << 8));
        for (uint32_t key = 0; key < 128; ++key) {
            int32_t& count = out.Sounding[channel][key];
            if (count <= 0) continue;
            std::string error;
            out.Device().SendShort(0x80u | channel | (key << 8) | (64u << 16), error);
            --count;
        }
    }
}

void TMidiOutputs::AllNotesOff() {
    for (int p = 0; p < PortCount(); ++p)
        AllNotesOff(p);
}

}  // namespace cadenzo
