/*
 * Manages the program's MIDI outputs: a mapper driver at index 0, then one TMidiOut per device
 * found, each with its settings, kits and patch list, ordered into ports by port number. Rebuild
 * creates these from the devices and the settings file, and CurrentSettings and SaveSettings write
 * them back. OpenAll opens a driver for each port (the port's own, the mapper, or a stream,
 * depending on the mapper mode) and stores one handle per port, which every send goes through.
 * Messages are sent at once or queued per port and released by PumpQueues at the pace of each
 * message's delay class. Errors pass through ReportError.
 */
#include "play/MidiOutputs.h"

#include <algorithm>
#include <filesystem>

#include "core/ControlKinds.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "patches/BankImport.h"
#include "platform/ProgramFolder.h"

namespace cadenzo {
namespace {

// An empty path is false without asking the filesystem. The error code keeps a missing or
// unreadable path from throwing.
bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Returns a reference into the settings, so callers can read the kit path and also clear it. Any
// type other than notes and drums means the control kit.
std::string& kitFileOf(TDeviceSettings& settings, TKitType type) {
    switch (type) {
        case ktNotes:
            return settings.NoteKit;
        case ktDrums:
            return settings.DrumKit;
        default:
            return settings.ControlKit;
    }
}

const char* kitTypeWord(TKitType type) {
    switch (type) {
        case ktNotes:
            return "note";
        case ktDrums:
            return "drum";
        default:
            return "control";
    }
}

constexpr TKitType kKitTypes[3] = {ktNotes, ktDrums, ktControls};

// Sorts ports by their "Port Number" with an exchange sort that never swaps equal numbers
// with each other directly; true when any were exchanged.
bool orderByPortNumber(std::vector<TMidiOut*>& ports) {
    // Example: port numbers 2, 0, 1 become 0, 2, 1 when i is 0 and 0, 1, 2 when i is 1, and the
    // result is true.
    bool exchanged = false;
    for (size_t i = 0; i + 1 < ports.size(); ++i)
        for (size_t j = i + 1; j < ports.size(); ++j)
            if (ports[j]->Settings.PortNumber < ports[i]->Settings.PortNumber) {
                std::swap(ports[i], ports[j]);
                exchanged = true;
            }
    return exchanged;
}

// The system default output: the first system port, else the built-in synthesizer, else
// whatever device comes first.
TMidiDevice* defaultOutput(const std::vector<std::unique_ptr<TMidiDevice>>& devices) {
    // The search runs in two passes, so a system port later in the list still beats an earlier
    // synthesizer. The result is null only when there are no devices.
    for (TMidiTechnology wanted : {TMidiTechnology::Port, TMidiTechnology::Synthesizer})
        for (const auto& device : devices)
            if (device->Technology() == wanted) return device.get();
    return devices.empty() ? nullptr : devices.front().get();
}

}  // namespace

const char* OperationName(int operation) {
    // Indexes a fixed table of 15 names. A number outside 0..14 gives an empty string, as do the
    // two lookups below for their own ranges.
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

const char* MapperModeCaption(int mode) {
    static const char* const captions[3] = {
        "Don't use the \"MIDI Mapper\"", "Use only the \"MIDI Mapper\"",
        "Use the \"MIDI Mapper\" instead of the specified device"};
    return mode >= 0 && mode < 3 ? captions[mode] : "";
}

std::string DriverMenuCaption(const std::string& driverName, bool openAsStream) {
    // Example: "Synth" opened as a stream shows as "S Synth...".
    return (openAsStream ? "S " : "") + driverName + "...";
}

// --- TDefaultKits -------------------------------------------------------------------------

TDefaultKits::TDefaultKits(const TDisplaySettings& display)
    : Notes(TKit::DefaultNoteKit(display)),
      Drums(TKit::DefaultDrumKit()),
      Controls(TKit::DefaultControlKit()) {}

const TKit& TDefaultKits::Of(TKitType type) const {
    switch (type) {
        case ktNotes:
            return Notes;
        case ktDrums:
            return Drums;
        default:
            return Controls;
    }
}

const TDefaultKits& TDefaultKits::Builtin() {
    // Built once, on first use, and shared by every port and every output set that is given no
    // kits of its own.
    static const TDefaultKits kits;
    return kits;
}

// --- TOutDriver ---------------------------------------------------------------------------

std::string TOutDriver::DriverName() const {
    // A driver without a device still gets a name, so menus and error texts can always show one.
    if (IsMapper()) return device_ ? "MIDI Mapper" : "The Bogus MIDI Mapper";
    return device_ ? device_->Name() : "Bogus Device";
}

// --- TMidiOut -----------------------------------------------------------------------------

TMidiOut::TMidiOut(std::unique_ptr<TMidiDevice> device, TDeviceSettings settings, int deviceId,
                   const TDefaultKits* defaultKits)
    : TOutDriver(deviceId, device.get()),
      Settings(std::move(settings)),
      ownDevice_(std::move(device)),
      defaultKits_(defaultKits ? defaultKits : &TDefaultKits::Builtin()) {
    // Done here so the slots exist before any kit is loaded. Loading a control kit rebuilds them.
    rebuildParameterSlots();
}

const TSysExEvent* TMidiOut::ResetMessage() const {
    switch (Settings.DeviceType) {
        case dtGeneralMidi:
            return &TSysExEvent::GMReset();
        case dtXG:
            return &TSysExEvent::XGSystemOn();
        case dtGS:
            return &TSysExEvent::GSReset();
        case dtCustom: {
            const std::vector<uint8_t>& bytes = Settings.CustomReset;
            // An empty custom reset sends nothing.
            if (bytes.empty()) return nullptr;
            // The settings dialog edits the bytes; the message follows them.
            if (!customReset_ || !std::ranges::equal(customReset_->Bytes(), bytes))
                customReset_ = std::make_unique<TSysExEvent>(bytes);
            // The cached message is rebuilt only when the bytes differ, so the same pointer comes
            // back while the settings stay unchanged.
            return customReset_.get();
        }
        default:
            return nullptr;
    }
}

const TKit& TMidiOut::Kit(TKitType type) const {
    // ownKits_ is indexed by kit type. An empty entry falls back to the shared defaults.
    const auto& own = ownKits_[type];
    return own ? *own : defaultKits_->Of(type);
}

std::optional<std::string> TMidiOut::LoadKit(TKitType type, const std::string& path) {
    // The path is stored in the settings in every case, so it is saved even when the file is
    // missing. The port's own kit is dropped first, so a missing file or a read error leaves the
    // default kit in use. Only a read error gives a problem text.
    kitFileOf(Settings, type) = path;
    ownKits_[type].reset();
    std::optional<std::string> problem;
    if (fileExists(path)) {
        try {
            auto kit = std::make_unique<TKit>();
            kit->Load(ReadWholeFile(path));
            ownKits_[type] = std::move(kit);
        } catch (const ECadenzoError& e) {
            problem = "The " + std::string(kitTypeWord(type)) + " kit \"" + path + "\" of " +
                      DriverName() + " cannot be read (" + e.what() + "); the default kit is used";
        }
    }
    // The parameter slots follow the control kit's rows, so they are recomputed after every
    // control-kit load, whether it failed or not.
    if (type == ktControls) rebuildParameterSlots();
    return problem;
}

const TPatchList& TMidiOut::PatchList() const {
    // Read again when the setting names another file, or the file read was saved since (the
    // voice/patch/preset editor may have changed it while the program ran).
    std::error_code error;
    // The cache holds while the same file is named and its source's modification time is
    // unchanged. With no source recorded, nothing is read again until the setting changes or
    // SetPatchFolder clears patchListLoaded_.
    if (patchListLoaded_ && patchListFile_ == Settings.PatchFile &&
        (patchListSource_.empty() ||
         std::filesystem::last_write_time(patchListSource_, error) == patchListTime_))
        return patchList_;
    // True only when a later read replaces an earlier one, not on the first load.
    patchListChanged_ = patchListLoaded_;
    patchListLoaded_ = true;
    patchListFile_ = Settings.PatchFile;
    patchListProblem_.clear();
    patchList_.Clear();
    patchListSource_.clear();
    // Records the file the list came from and its modification time, which are the keys of the
    // cache check above. When the time cannot be read, the error-code overload gives
    // file_time_type::min().
    auto readFrom = [this](const std::string& source) {
        std::error_code timeError;
        patchListSource_ = source;
        patchListTime_ = std::filesystem::last_write_time(source, timeError);
    };
    // A device's sound bank names the voices only when no patch file is set. The source is
    // recorded before importing, so a bank that fails is still watched for changes unless the
    // patch list read below records a file of its own.
    if (const std::string bank = ownDevice_->SoundBank(); patchListFile_.empty() && !bank.empty()) {
        try {
            readFrom(bank);
            // An import that gives no list falls through to the patch list file, just like an
            // import that throws.
            if (auto imported = ImportBankByForm(bank)) {
                patchList_ = std::move(*imported);
                return patchList_;
            }
        } catch (const ECadenzoError& e) {
            patchListProblem_ = "The voices of " + DriverName() +
                                " cannot be named from its sound bank (" + e.what() +
                                "); the default patch list is used";
        }
    }
    try {
        // The file is looked up in the folder set by SetPatchFolder, else in the program's folder.
        // An empty result means no file was read, and then no source is watched.
        const std::string read = patchList_.LoadFromFile(
            patchListFile_, patchFolder_.empty() ? ProgramFolder() : patchFolder_);
        if (!read.empty()) readFrom(read);
    } catch (const ECadenzoError& e) {
        patchListProblem_ = "The patch list of " + DriverName() + " cannot be read: " + e.what();
    }
    return patchList_;
}

void TMidiOut::SetPatchFolder(std::filesystem::path folder) {
    // Forces the next PatchList call to read again.
    patchFolder_ = std::move(folder);
    patchListLoaded_ = false;
}

void TMidiOut::rebuildParameterSlots() {
    parameterSlots_.reset();
    // Data entry and the RPN/NRPN controllers, and the two slots that carry the parameters.
    for (int slot : {6, 38, 96, 97, 98, 99, 100, 101, 129, 133})
        parameterSlots_.set(static_cast<size_t>(slot));
    // Kit rows can add slots. Rows outside 0..135 are ignored, and a row flagged rfParameterSlot
    // marks its slot.
    const TKit& controls = Kit(ktControls);
    std::bitset<136> hasRow;
    for (const TKitRow& row : controls.StoredRows()) {
        if (row.Value < 0 || row.Value >= 136) continue;
        hasRow.set(static_cast<size_t>(row.Value));
        if (row.Flags & rfParameterSlot) parameterSlots_.set(static_cast<size_t>(row.Value));
    }
    // A control kind that has no default becomes a parameter slot unless the control kit has a row
    // for it.
    for (int kind = 0; kind < ControlKindCount; ++kind)
        if ((ControlKindInfo(kind).Flags & cfNoDefault) && !hasRow[static_cast<size_t>(kind)])
            parameterSlots_.set(static_cast<size_t>(kind));
}

// --- TMidiOutputs: building ---------------------------------------------------------------

TMidiOutputs::TMidiOutputs(const TMonotonicClock& clock, const TDefaultKits* defaultKits)
    : clock_(&clock), defaultKits_(defaultKits ? defaultKits : &TDefaultKits::Builtin()) {
    // Events resolve their ports through this object. Until Rebuild runs, the only driver is a
    // mapper without a device, so Driver's fallback to index 0 still has something to return.
    env_.Ports = this;
    drivers_.push_back(std::make_unique<TOutDriver>(-1, nullptr));
}

TMidiOutputs::~TMidiOutputs() {
    // Closes every driver and any device still open, including devices a caller opened directly.
    closeEveryDriver();
}

void TMidiOutputs::SetSources(TDeviceFinder findDevices, std::string settingsPath) {
    findDevices_ = std::move(findDevices);
    // An empty path means no settings file: nothing is read, SettingsChanged stays false and
    // SaveSettings does nothing.
    settingsFile_ = settingsPath.empty()
                        ? nullptr
                        : std::make_unique<TOutputSettingsFile>(std::move(settingsPath));
}

void TMidiOutputs::Rebuild() {
    CloseAll();
    std::vector<std::unique_ptr<TMidiDevice>> devices;
    // Without a device finder the rebuild has no devices, so only the mapper is left.
    if (findDevices_) devices = findDevices_();
    Rebuild(std::move(devices), settingsFile_ ? settingsFile_->Load() : TOutputSettings());
}

void TMidiOutputs::Rebuild(std::vector<std::unique_ptr<TMidiDevice>> devices,
                           const TOutputSettings& settings) {
    CloseAll();
    closeEveryDriver();  // devices a caller opened on its own
    handles_.clear();
    portsInOrder_.clear();
    drivers_.clear();
    problems_.clear();
    readSettings_ = settings;
    // A mapper mode outside 0..2 falls back to not using the mapper.
    mapperMode_ = settings.MapperMode >= 0 && settings.MapperMode <= 2 ? settings.MapperMode
                                                                       : mmDontUseMapper;
    keepPorts_ = settings.KeepPorts;
    streamCapability_ = settings.MapperStreamOut;

    // The mapper comes first, at driver index 0, on the system default output. The driver of
    // device i follows at index i+1 with device id i, and ErrorText relies on that offset.
    drivers_.push_back(std::make_unique<TOutDriver>(-1, defaultOutput(devices)));
    TMidiOut* replaced = nullptr;
    for (size_t i = 0; i < devices.size(); ++i) {
        const std::string name = devices[i]->Name();
        TDeviceSettings deviceSettings = settings.DeviceOr(name, static_cast<int>(i));
        // A patch file that no longer exists is dropped from the settings.
        if (!fileExists(deviceSettings.PatchFile)) deviceSettings.PatchFile.clear();
        auto port = std::make_unique<TMidiOut>(std::move(devices[i]), std::move(deviceSettings),
                                               static_cast<int>(i), defaultKits_);
        for (TKitType type : kKitTypes) {
            const std::string file = kitFileOf(port->Settings, type);
            // Kit problems are collected rather than thrown, so one bad kit file does not keep its
            // device out of the list.
            if (auto problem = port->LoadKit(type, file)) problems_.push_back(*problem);
        }
        // The last device marked as replaced by the mapper wins.
        if (port->Settings.MapperInsteadOf) {
            if (replaced) replaced->Settings.MapperInsteadOf = false;
            replaced = port.get();
        }
        portsInOrder_.push_back(port.get());
        drivers_.push_back(std::move(port));
    }

    // After sorting, each port's number becomes its position, so gaps and duplicates disappear.
    // Example: devices read as 5, 2, 2 end up as device 1 on 0, device 2 on 1 and device 0 on 2.
    const bool exchanged = orderByPortNumber(portsInOrder_);
    for (int i = 0; i < PortCount(); ++i)
        Port(i).Settings.PortNumber = i;
    // Listeners are told only when the sort moved a port, not when numbers were merely made
    // consecutive.
    if (exchanged) PortsReordered.Announce();
}

bool TMidiOutputs::SettingsChanged() const {
    return settingsFile_ && settingsFile_->Changed();
}

bool TMidiOutputs::RebuildIfSettingsChanged() {
    if (!SettingsChanged()) return false;
    // Rebuild closes the outputs, so an open output set ends up closed.
    Rebuild();
    return true;
}

TOutputSettings TMidiOutputs::CurrentSettings() const {
    // Starts from the settings as read, so values this class does not track are kept.
    TOutputSettings settings = readSettings_;
    settings.MapperMode = mapperMode_;
    settings.KeepPorts = keepPorts_;
    settings.MapperStreamOut = streamCapability_;
    // Every port's section in port order (the order its port number gives it when the file is
    // read), then those of the devices absent now, as read.
    settings.Devices.clear();
    // Sorted on a copy, so the stored port order is left as it is.
    std::vector<TMidiOut*> ports = portsInOrder_;
    orderByPortNumber(ports);
    for (const TMidiOut* port : ports) {
        TDeviceSettings device = port->Settings;
        // Kit files are written only while they exist.
        for (TKitType type : kKitTypes)
            if (!fileExists(kitFileOf(device, type))) kitFileOf(device, type).clear();
        settings.SetDevice(port->DriverName(), device);
    }
    // Sections are matched by name. A device read from the file but absent now keeps its section
    // as read, placed after the present ones.
    for (const auto& read : readSettings_.Devices)
        if (std::ranges::none_of(settings.Devices,
                                 [&](const auto& written) { return written.first == read.first; }))
            settings.Devices.push_back(read);
    return settings;
}

void TMidiOutputs::SaveSettings() {
    if (!settingsFile_) return;
    const TOutputSettings settings = CurrentSettings();
    settingsFile_->Save(settings);
    // What was saved becomes the read state, so the next save keeps the sections of absent devices
    // written now.
    readSettings_ = settings;
}

// --- drivers ------------------------------------------------------------------------------

const TOutDriver& TMidiOutputs::Driver(int index) const {
    // An index out of range gives the mapper at index 0 instead of failing.
    if (index < 0 || index >= DriverCount()) index = 0;
    return *drivers_[static_cast<size_t>(index)];
}

int TMidiOutputs::MapperTarget() const {
    // The result is the first device driver that shares the mapper's device, or 0 when none does.
    const TMidiDevice* target = mapper().DeviceOrNull();
    for (int i = 1; i < DriverCount(); ++i)
        if (Driver(i).DeviceOrNull() == target) return i;
    return 0;
}

std::vector<std::string> TMidiOutputs::DriverNames() const {
    std::vector<std::string> names;
    for (const auto& driver : drivers_)
        names.push_back(driver->DriverName());
    return names;
}

std::vector<TMidiOutputs::TDriverMenuItem> TMidiOutputs::DriverMenu() const {
    std::vector<TDriverMenuItem> items;
    // Starts at 1, so the mapper is not listed.
    for (int i = 1; i < DriverCount(); ++i) {
        const TOutDriver& driver = Driver(i);
        items.push_back({i, DriverMenuCaption(driver.DriverName(), driver.StreamOpened()),
                         driver.IsOpen(), driver.Unavailable()});
    }
    return items;
}

int TMidiOutputs::GetVolume(int driver) const {
    // No volume is actually read: 1 stands for an open driver and 0 for a closed one.
    return Driver(driver).IsOpen() ? 1 : 0;
}

void TMidiOutputs::SetMapperMode(int mode) {
    mapperMode_ = mode >= 0 && mode <= 2 ? mode : mmDontUseMapper;
}

int TMidiOutputs::ReplacedPort() const {
    for (int i = 0; i < PortCount(); ++i)
        if (Port(i).Settings.MapperInsteadOf) return i;
    // -1 when no port is marked.
    return -1;
}

void TMidiOutputs::SetReplacedPort(int port) {
    // Marks exactly the given port. A number outside the ports clears every mark.
    for (int i = 0; i < PortCount(); ++i)
        Port(i).Settings.MapperInsteadOf = i == port;
}

// --- port directory -----------------------------------------------------------------------

std::string TMidiOutputs::PortDisplayName(int port) const {
    if (!PortExists(port)) return {};
    const TMidiOut& out = Port(port);
    // The mapper's name shows only in the modes that use it: for the replaced port in
    // mapper-instead mode, and for every port in mapper-only mode.
    const bool replaced = mapperMode_ == mmMapperInsteadOf && out.Settings.MapperInsteadOf;
    if (replaced && streamCapability_) return "MidiStreamOut as " + out.DriverName();
    if (replaced || mapperMode_ == mmOnlyMapper)
        return "The \"MIDI Mapper\" as " + out.DriverName();
    return out.DriverName();
}

const TSysExEvent* TMidiOutputs::PortResetMessage(int port) const {
    return PortExists(port) ? Port(port).ResetMessage() : nullptr;
}

TPortDirectory::TDelay TMidiOutputs::PortDelay(int port, TDelayType type) const {
    // A missing port, or a type past dlnone, gets the type's default delay.
    if (!PortExists(port) || type > dlnone) return DefaultDelay(type);
    return Port(port).Settings.Delays[type];
}

TDelayType TMidiOutputs::pacingClass(const TTrackEvent& event) const {
    const TDelayType type = event.DelayClass(env_);
    // A GM reset keeps its own class. Only other SysEx messages are checked further.
    if (type == dlgmreset || !event.IsSysEx()) return type;
    // Every module resets on XG System On and the GS reset, whichever reset its port sends.
    const auto& message = static_cast<const TSysExEvent&>(event);
    return message.IsXGSystemOn() || message.IsGSReset() ? dldevicereset : type;
}

int TMidiOutputs::ResetPause(int port, std::span<const uint8_t> message) const {
    TSysExEvent event(message);
    // The temporary event carries the port, so the classification sees the port the message goes
    // to.
    event.Port = static_cast<uint8_t>(port);
    const TDelayType type = pacingClass(event);
    if (type != dlgmreset && type != dldevicereset) return 0;
    const TDelay delay = PortDelay(port, type);
    // The pause is in milliseconds. A delay counted in ticks gives no pause, and a negative value
    // gives 0.
    return delay.InTicks ? 0 : std::max(0, delay.Value);
}

TMidiOut& TMidiOutputs::PortDriver(int port) const {
    // Unlike the other lookups, a missing port throws.
    if (!PortExists(port)) throw EListError("Output Index Out of Range : " + std::to_string(port));
    return Port(port);
}

std::vector<std::string> TMidiOutputs::PortDisplayNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < PortCount(); ++i)
        names.push_back(PortDisplayName(i));
    return names;
}

std::vector<std::string> TMidiOutputs::PortDeviceNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < PortCount(); ++i)
        names.push_back(Port(i).DriverName());
    return names;
}

// --- opening ------------------------------------------------------------------------------

bool TMidiOutputs::openDriver(TOutDriver& driver, bool asStream, std::string& error) {
    // An open driver is reused, so the mapper shared by many ports opens once. The device itself
    // is opened only when it is not already open.
    if (driver.open_) return true;
    TMidiDevice* device = driver.device_;
    if (device && !device->IsOpen() && !device->Open(error)) return false;
    driver.open_ = true;
    driver.streamOpened_ = asStream;
    return true;
}

void TMidiOutputs::closeDriver(TOutDriver& driver) {
    if (!driver.open_) return;
    driver.open_ = false;
    driver.streamOpened_ = false;
    TMidiDevice* device = driver.device_;
    if (!device) return;
    // The mapper shares its device with that device's own driver.
    for (const auto& other : drivers_)
        if (other->open_ && other->device_ == device) return;
    device->Close();
}

void TMidiOutputs::closeEveryDriver() {
    for (const auto& driver : drivers_)
        closeDriver(*driver);
    // Devices a caller opened directly are closed as well: nothing stays open unseen.
    for (const auto& driver : drivers_)
        if (driver->device_ && driver->device_->IsOpen()) driver->device_->Close();
}

bool TMidiOutputs::OpenAll() {
    // Opening again while open does nothing.
    if (open_) return true;
    // Another program of the suite may have saved new port settings since they were read.
    RebuildIfSettingsChanged();
    lastError_ = {};
    handles_.clear();
    // Unavailability is found afresh on each open.
    for (const auto& driver : drivers_)
        driver->unavailable_.clear();
    bool anyOpen = false;
    for (int i = 0; i < PortCount(); ++i) {
        TMidiOut& port = Port(i);
        TOutDriver* driver = &port;
        bool asStream = false;
        // Example: in mapper-instead mode with stream capability, the replaced port opens its own
        // driver as a stream. Without that capability, the port goes through the mapper.
        if (mapperMode_ == mmOnlyMapper) {
            driver = &mapper();
        } else if (mapperMode_ == mmMapperInsteadOf && port.Settings.MapperInsteadOf) {
            if (streamCapability_)
                asStream = true;
            else
                driver = &mapper();
        }
        std::string error;
        // A driver found unavailable for an earlier port (the mapper) is not tried again.
        const bool opened = driver->unavailable_.empty() && openDriver(*driver, asStream, error);
        // The failure is reported once per driver. A device that gives a reason is marked
        // unavailable instead of failing the whole open.
        if (!opened && driver->unavailable_.empty()) {
            ReportError({mmDeviceError, static_cast<uint8_t>(driver->DeviceId()), false, opOpen,
                         ecNone, error});
            // A device that cannot work here (no audio output, say) keeps nobody from playing.
            if (TMidiDevice* device = driver->device_)
                driver->unavailable_ = device->UnavailableReason();
        }
        // The open fails as a whole when a driver failed without giving a reason, or when the last
        // port is reached and no port opened. Everything opened so far is then closed again.
        // Example: three ports whose devices all give reasons fail at the third port.
        if (!opened && (driver->unavailable_.empty() || (i + 1 == PortCount() && !anyOpen))) {
            openState_ = osOpenFailed;
            closeEveryDriver();
            handles_.clear();
            Changed.Announce();
            return false;
        }
        anyOpen |= opened;
        // handles_ gets one entry per port, in port order, and null for an unavailable port, so
        // PortHandle can index it by port.
        handles_.push_back(opened ? driver : nullptr);
    }
    // With no ports the loop is skipped, and the open succeeds with no handles.
    open_ = true;
    openState_ = osOpen;
    Changed.Announce();
    return true;
}

void TMidiOutputs::CloseAll() {
    // Closing while already closed announces nothing.
    if (!open_) return;
    for (const auto& driver : drivers_)
        closeDriver(*driver);
    handles_.clear();
    open_ = false;
    openState_ = osClosed;
    Changed.Announce();
}

std::string TMidiOutputs::UnavailableText() const {
    std::string text;
    for (const auto& driver : drivers_)
        if (!driver->unavailable_.empty())
            text += (text.empty() ? "" : "\n") + driver->DriverName() +
                    " cannot play: " + driver->unavailable_ + ".";
    return text;
}

const TOutDriver* TMidiOutputs::PortHandle(int port) const {
    // Null when the outputs are closed, when the port is out of range or when its device was
    // unavailable.
    return port >= 0 && static_cast<size_t>(port) < handles_.size()
               ? handles_[static_cast<size_t>(port)]
               : nullptr;
}

TMidiDevice* TMidiOutputs::PortOutput(int port) const {
    const TOutDriver* handle = PortHandle(port);
    return handle ? handle->device_ : nullptr;
}

int TMidiOutputs::StreamPort() const {
    for (int i = 0; i < PortCount(); ++i) {
        const TOutDriver* handle = PortHandle(i);
        // Only a port opened as a stream on its own driver counts. The result is -1 when there is
        // none.
        if (handle == &Port(i) && handle->streamOpened_) return i;
    }
    return -1;
}

// --- errors -------------------------------------------------------------------------------

uint8_t TMidiOutputs::PortDeviceByte(int port) const {
    const TOutDriver* handle = PortHandle(port);
    // A port without a handle reports NoHandleDevice in place of a device id.
    return handle ? static_cast<uint8_t>(handle->DeviceId()) : NoHandleDevice;
}

void TMidiOutputs::ReportError(const TMMError& error) {
    lastError_ = error;
    // The last error is kept whether or not it is logged or shown.
    if (Logging) errorLog_.push_back(error);
    if (error.Show) ErrorReported.Announce(error);
}

void TMidiOutputs::fail(uint8_t operation, int port, const std::string& text, bool show) {
    const uint8_t device = PortDeviceByte(port);
    // Without a handle the error is an invalid handle; otherwise it is a device error.
    ReportError({device == NoHandleDevice ? mmInvalidHandle : mmDeviceError, device, show,
                 operation, ecNone, text});
}

std::string TMidiOutputs::ErrorText(const TMMError& error) const {
    std::string text;
    // A device byte holds the driver's device id, which is one less than its driver index. Device
    // byte 2 names driver 3, and a byte read as -1 names the mapper at driver 0.
    if (error.Device != NoHandleDevice && error.Device != ForeignHandleDevice)
        text += "Device : " + Driver(static_cast<int8_t>(error.Device) + 1).DriverName() + " ";
    if (error.Device != NoHandleDevice) text += error.SystemText + " , ";
    text += OperationName(error.Operation);
    // The context is named only when one was set.
    if (error.Context != ecNone) text += std::string(" in ") + ContextName(error.Context) + " : ";
    return text;
}

// --- sending ------------------------------------------------------------------------------

bool TMidiOutputs::sendThrough(int port, uint32_t message, uint8_t context) {
    TMidiDevice* device = PortOutput(port);
    // This text stays when there is no device. Otherwise the device may replace it with its own.
    std::string error = "The port is not open";
    if (device && device->SendShort(message, error)) return true;
    fail(opShortMessage, port, error);
    // The context is set after fail, because fail overwrites lastError_.
    lastError_.Context = context;
    return false;
}

void TMidiOutputs::SendShort(int port, uint32_t message) {
    const int p = portOf(port);
    if (p < 0) return;  // no device at all: nothing is sent
    if (!sendThrough(p, message)) return;
    // Only messages that were sent are counted. A note-on with velocity above 0 raises the key's
    // count; a note-off, or a note-on with velocity 0, lowers it but not below 0. Other statuses
    // leave the counts alone. Example: 0x403C90 is a note-on on channel 0, key 60, velocity 64,
    // and adds one to Sounding[0][60].
    const uint8_t status = message & 0xFF;
    const int key = (message >> 8) & 0x7F, velocity = (message >> 16) & 0x7F;
    int32_t& count = Port(p).Sounding[status & 0x0F][static_cast<size_t>(key)];
    if ((status & 0xF0) == 0x90 && velocity > 0)
        ++count;
    else if (((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) && count > 0)
        --count;
}

void TMidiOutputs::SendLong(int port, const TSysExEvent& message) {
    const int p = portOf(port);
    if (p < 0) return;
    TMidiDevice* device = PortOutput(p);
    std::string error = "The port is not open";
    // A missing device is reported without being shown. A failed send is shown.
    if (!device)
        fail(opLongMessage, p, error);
    else if (!device->SendLong(message.Bytes(), error))
        fail(opLongMessage, p, error, true);
}

void TMidiOutputs::Queue(int port, const TTrackEvent& event) {
    const int p = portOf(port);
    if (p < 0) return;
    TMidiOut& out = Port(p);
    // A queue that was empty restarts its pacing from now, so idle time does not let a backlog go
    // out all at once.
    if (out.Queue.empty()) out.NextSendMs = clock_->NowMicroseconds() / 1000;
    out.Queue.push_back(TTrackEvent::Clone(event));
}

void TMidiOutputs::QueueShort(int port, uint32_t message) {
    // The packed message is wrapped in an event at time 0, so it goes through the same pacing as
    // track events.
    Queue(port, *TTrackEvent::CreatePacked(0, message));
}

void TMidiOutputs::PumpQueues() {
    // Queue times are milliseconds of the monotonic clock.
    const int64_t now = clock_->NowMicroseconds() / 1000;
    for (int p = 0; p < PortCount(); ++p) {
        TMidiOut& out = Port(p);
        int64_t t = out.NextSendMs;
        bool sentSysEx = false;
        // Each port sends while its next slot is due, and stops after a SysEx, so at most one
        // SysEx leaves a port per pump. Example: with NextSendMs at 1000, now at 1005 and 2 ms per
        // message, three messages go out (at 1000, 1002 and 1004) and NextSendMs is left at 1006.
        while (!out.Queue.empty() && t <= now && !sentSysEx) {
            std::unique_ptr<TTrackEvent> item = std::move(out.Queue.front());
            out.Queue.pop_front();
            // The pacing counts in milliseconds here, whatever its unit.
            t += PortDelay(p, pacingClass(*item)).Value;
            if (item->IsChannelMessage()) {
                SendShort(p, item->Packed());
            } else if (item->IsSysEx()) {
                SendLong(p, static_cast<const TSysExEvent&>(*item));
                sentSysEx = true;
            }
        }
        out.NextSendMs = t;
    }
    // The callback runs on every pump while all queues are empty, not only when they first become
    // empty.
    if (OnQueuesEmpty && QueuesEmpty()) OnQueuesEmpty();
}

bool TMidiOutputs::QueuesEmpty() const {
    for (const TMidiOut* port : portsInOrder_)
        if (!port->Queue.empty()) return false;
    return true;
}

int64_t TMidiOutputs::QueuesDueUs() const {
    // The earliest next send time among non-empty queues, in microseconds. The result is -1 when
    // every queue is empty.
    int64_t due = -1;
    for (const TMidiOut* port : portsInOrder_)
        if (!port->Queue.empty() && (due < 0 || port->NextSendMs * 1000 < due))
            due = port->NextSendMs * 1000;
    return due;
}

void TMidiOutputs::queueReset(int port, const TSysExEvent* reset) {
    // A reset with no bytes is skipped. The controller resets are queued after it, so they are
    // paced behind it.
    if (reset && reset->SysExLength > 0) Queue(port, *reset);
    // Control change 121 goes to each of the 16 channels.
    if (Port(port).ResetControllers)
        for (int channel = 0; channel < 16; ++channel)
            QueueShort(port, 0xB0u | static_cast<uint32_t>(channel) | (121u << 8));
}

void TMidiOutputs::Reset(int port) {
    const int p = portOf(port);
    // Each port gets the reset its device type calls for. GMResetAll below sends the GM reset to
    // every port instead.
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
    // Controllers 64, 66 and 69 are set to 0 through SendShort on the given channel.
    for (uint32_t controller : {64u, 66u, 69u})
        SendShort(port, 0xB0u | static_cast<uint32_t>(channel & 15) | (controller << 8));
}

void TMidiOutputs::AllNotesOff(int port) {
    // A missing port falls back to port 0. A port without a handle sends nothing.
    const int p = PortExists(port) ? port : 0;
    if (!PortExists(p) || !PortHandle(p)) return;
    TMidiOut& out = Port(p);
    for (uint32_t channel = 0; channel < 16; ++channel) {
        // These go straight out through sendThrough, not queued and not through SendShort, so only
        // the loop below changes the counts.
        sendThrough(p, 0xB0u | channel | (64u << 8));
        sendThrough(p, 0xB0u | channel | (69u << 8));
        for (uint32_t key = 0; key < 128; ++key) {
            int32_t& count = out.Sounding[channel][key];
            if (count <= 0) continue;
            // One note-off with velocity 64 for each sounding key, and that key's count drops by
            // one.
            sendThrough(p, 0x80u | channel | (key << 8) | (64u << 16));
            --count;
        }
    }
}

void TMidiOutputs::AllNotesOff() {
    for (int p = 0; p < PortCount(); ++p)
        AllNotesOff(p);
}

void TMidiOutputs::SetAllChannelValues(int32_t value) {
    // Every port's ChannelValues gets the same value in all its entries.
    for (TMidiOut* port : portsInOrder_)
        port->ChannelValues.fill(value);
}

}  // namespace cadenzo
