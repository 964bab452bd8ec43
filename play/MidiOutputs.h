#pragma once
// The output ports: the list of output drivers (the "MIDI Mapper" first, then one per device),
// the ordered list of ports the song's port numbers address, with their settings and kits,
// opening and closing them (each on its own device, all through the mapper, or one through the
// mapper or as a device stream), direct and paced (queued) sending, resets, the count of
// sounding notes that lets a stop silence everything, and the error record every failing
// device call leaves. One TMidiOutputs exists per program; the sequence reaches it through
// the port directory it implements.
//
// On this system the mapper stands for the default output: the first system port, else the
// built-in synthesizer, else the first device at all. It owns no device of its own: opening it
// opens that device. A device is closed when no open driver uses it any more.

#include <array>
#include <bitset>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Listeners.h"
#include "core/TrackEvent.h"
#include "kit/Kit.h"
#include "patches/PatchList.h"
#include "platform/MonotonicClock.h"
#include "platform/midi/MidiDevice.h"
#include "play/OutputSettings.h"

namespace cadenzo {

// One failing device call.
struct TMMError {
    int Code = 0;  // see TMMResult
    // The device id of the driver whose handle failed (255: the mapper), 126 when there was
    // no handle, 127 when the handle belongs to no driver.
    uint8_t Device = 126;
    bool Show = false;       // the user is told (ErrorReported, then an error box)
    uint8_t Operation = 0;   // see OperationName
    uint8_t Context = 5;     // see ContextName; 5: none
    std::string SystemText;  // the device's own words for what went wrong
};

enum TMMResult : int { mmNoError = 0, mmDeviceError = 1, mmInvalidHandle = 5 };

// Device bytes of TMMError that name no driver.
constexpr uint8_t NoHandleDevice = 126;
constexpr uint8_t ForeignHandleDevice = 127;

// "Open", "Close", "Short Message", ...; "" beyond the table.
const char* OperationName(int operation);
// "Window Message Handler", "OutputData", ...; "" for none.
const char* ContextName(int context);

enum TOperation : uint8_t {
    opOpen = 0,
    opClose = 1,
    opShortMessage = 2,
    opLongMessage = 3,
    opPrepareHeader = 4,
    opMapperStreamOpen = 11,
    opMapperStreamOutput = 12,
    opMapperStreamRestart = 13,
    opInternal = 14,
};

enum TErrorContext : uint8_t {
    ecWindowMessageHandler = 0,
    ecOutputData = 1,
    ecDoStreamBufferReady = 2,
    ecStreamIterator = 3,
    ecRealIterator = 4,
    ecNone = 5,
};

// Mapper modes.
enum TMapperMode : uint8_t { mmDontUseMapper = 0, mmOnlyMapper = 1, mmMapperInsteadOf = 2 };

// "Don't use the "MIDI Mapper"", "Use only the "MIDI Mapper"", "Use the "MIDI Mapper" instead
// of the specified device"; "" for any other mode.
const char* MapperModeCaption(int mode);

// The caption of a driver in the Outputs menu: its name and "...", with "S " before it when
// the driver is open as a device stream.
std::string DriverMenuCaption(const std::string& driverName, bool openAsStream);

// The built-in kits a port uses when it names no kit file (or one that cannot be read). One
// set exists per program; TMidiOutputs refers to it.
struct TDefaultKits {
    explicit TDefaultKits(const TDisplaySettings& display = {});
    TKit Notes, Drums, Controls;
    const TKit& Of(TKitType type) const;
    // A set with the default display settings, for code that was given none.
    static const TDefaultKits& Builtin();
};

// One installed driver: the mapper (device id -1) or a device (0..n-1). A driver whose device
// is missing is bogus: the mapper when there is no device at all. A bogus driver opens and
// closes nothing and reports success.
class TOutDriver {
public:
    TOutDriver(int deviceId, TMidiDevice* device) : deviceId_(deviceId), device_(device) {}
    virtual ~TOutDriver() = default;
    TOutDriver(const TOutDriver&) = delete;
    TOutDriver& operator=(const TOutDriver&) = delete;

    int DeviceId() const { return deviceId_; }
    bool IsMapper() const { return deviceId_ < 0; }
    bool Bogus() const { return device_ == nullptr; }
    // The device's name, "MIDI Mapper" for the mapper; "The Bogus MIDI Mapper" or "Bogus
    // Device" for a bogus driver.
    std::string DriverName() const;
    // For the mapper, the device it plays through. Null for a bogus driver.
    TMidiDevice* DeviceOrNull() const { return device_; }
    // Open as a driver of the port list (not merely because its device is shared).
    bool IsOpen() const { return open_; }
    // Open as the device stream of its port.
    bool StreamOpened() const { return streamOpened_; }
    // Why the last OpenAll left this driver out (its device is unavailable); empty otherwise.
    const std::string& Unavailable() const { return unavailable_; }

private:
    friend class TMidiOutputs;
    int deviceId_;
    TMidiDevice* device_;
    bool open_ = false;
    bool streamOpened_ = false;
    std::string unavailable_;
};

// One port: a device with its settings and kits, its queue of paced messages and its sounding
// notes. The port owns its device.
class TMidiOut final : public TOutDriver {
public:
    TMidiOut(std::unique_ptr<TMidiDevice> device, TDeviceSettings settings, int deviceId = 0,
             const TDefaultKits* defaultKits = nullptr);

    TMidiDevice& Device() const { return *ownDevice_; }
    TDeviceSettings Settings;
    bool ResetControllers = true;  // after a reset, Reset All Controllers on every channel
    // Messages waiting to go, oldest first, and the millisecond the next may go.
    std::deque<std::unique_ptr<TTrackEvent>> Queue;
    int64_t NextSendMs = 0;
    // Note-ons sent and not yet ended, per channel (0-based) and key.
    std::array<std::array<int32_t, 128>, 16> Sounding{};
    // XG editors: set by the sequence model per channel; see TMidiOutputs::SetAllChannelValues.
    std::array<int32_t, 16> ChannelValues{};

    // The reset this port's device type sends: a shared template, the custom reset of its
    // settings, or none.
    const TSysExEvent* ResetMessage() const;

    // The kit of a type: the one loaded from the port's kit file, else the shared default.
    const TKit& Kit(TKitType type) const;
    bool HasOwnKit(TKitType type) const { return ownKits_[type] != nullptr; }
    // Names the kit file of a type and loads it. An empty name or a file that does not exist
    // leaves the shared default in use (the name is kept); a file that cannot be read also
    // does, and the reason is returned. Loading the control kit rebuilds the parameter slots.
    std::optional<std::string> LoadKit(TKitType type, const std::string& path);

    // The port's patch list: read from the file the "Patch File" setting names; without one,
    // the presets of the sound bank the device plays (the built-in synthesizer's SoundFont),
    // imported as the voice/patch/preset editor imports them, so that the voices are named
    // as they will sound; else (or when the bank has none) "vpp.dfl" in the patch folder. Read
    // again whenever the setting names another file or the file read was saved since (the list
    // then counts as changed until ClearPatchListChanged). A file that cannot be read leaves the
    // list empty (a bank that cannot be read: "vpp.dfl"), and PatchListProblem says why.
    const TPatchList& PatchList() const;
    bool PatchListChanged() const { return patchListChanged_; }
    void ClearPatchListChanged() { patchListChanged_ = false; }
    const std::string& PatchListProblem() const { return patchListProblem_; }
    // Where "vpp.dfl" is looked for; the program's folder unless set (tests set their own).
    void SetPatchFolder(std::filesystem::path folder);
    // Whether the port plays drums on a channel (0..15) by its drum mask; false otherwise.
    bool IsDrumChannel(int channel) const {
        return channel >= 0 && channel < 16 && (Settings.DrumMask >> channel) & 1;
    }
    // The name of a patch on a channel of this port (see TPatchList::PatchName).
    std::string PatchName(int program, int bankMsb, int bankLsb, int channel) const {
        return PatchList().PatchName(program, bankMsb, bankLsb, IsDrumChannel(channel));
    }

    // Control kinds (0..135) that controller initialisation never chases by their latest value:
    // 6, 38, 96-101, 129 and 133; the control kit's rows marked as parameter slots; and the
    // kinds without a default that the control kit has no row for.
    bool IsParameterSlot(int slot) const {
        return slot >= 0 && slot < 136 && parameterSlots_[static_cast<size_t>(slot)];
    }

private:
    void rebuildParameterSlots();

    std::unique_ptr<TMidiDevice> ownDevice_;
    mutable std::unique_ptr<TSysExEvent> customReset_;  // made from Settings.CustomReset
    const TDefaultKits* defaultKits_;
    std::array<std::unique_ptr<TKit>, 3> ownKits_;
    std::bitset<136> parameterSlots_;
    mutable TPatchList patchList_;
    mutable bool patchListLoaded_ = false;
    mutable bool patchListChanged_ = false;
    mutable std::string patchListFile_;    // the setting the list was read for
    mutable std::string patchListSource_;  // the file read ("" for none), and when it was saved
    mutable std::filesystem::file_time_type patchListTime_;
    mutable std::string patchListProblem_;
    std::filesystem::path patchFolder_;
};

class TMidiOutputs final : public TPortDirectory {
public:
    // defaultKits: the program's set; null: TDefaultKits::Builtin().
    explicit TMidiOutputs(const TMonotonicClock& clock = TMonotonicClock::System(),
                          const TDefaultKits* defaultKits = nullptr);
    ~TMidiOutputs() override;

    // --- where the ports come from ----------------------------------------------------------
    using TDeviceFinder = std::function<std::vector<std::unique_ptr<TMidiDevice>>()>;
    // The devices as the system offers them now, and the path of "midioutputs.ini"; Rebuild()
    // asks both again each time.
    void SetSources(TDeviceFinder findDevices, std::string settingsPath);
    // Closes what was open, finds the devices, reads the settings file and builds the ports
    // from both. Without sources: no devices and the default settings.
    void Rebuild();
    // The same from the devices and settings given. The ports are the devices in their order,
    // sorted by their settings' port numbers (an exchange sort that never swaps equal numbers)
    // and then numbered 0..count-1. A patch file that does not exist is forgotten; kit files
    // are loaded (see TMidiOut::LoadKit) and what could not be read is in RebuildProblems.
    void Rebuild(std::vector<std::unique_ptr<TMidiDevice>> devices,
                 const TOutputSettings& settings);
    const std::vector<std::string>& RebuildProblems() const { return problems_; }
    // True when "midioutputs.ini" changed on disk since it was last read or written here.
    bool SettingsChanged() const;
    // Rebuild() when the settings file changed; true when it did.
    bool RebuildIfSettingsChanged();
    // The settings as they are now: the global keys and every port's section in port order,
    // from the current values, then the sections of devices that are absent now as they were
    // read. A new port order is saved by giving the ports new port numbers first; Rebuild
    // applies it.
    TOutputSettings CurrentSettings() const;
    // Writes CurrentSettings() to the settings file; throws ECadenzoError when it cannot (the
    // old file stays). Does nothing without a settings file.
    void SaveSettings();

    // --- drivers --------------------------------------------------------------------------
    // Entry 0 is the mapper, entries 1..n the devices (device i at entry i+1).
    int DriverCount() const { return static_cast<int>(drivers_.size()); }
    // Any index outside 0..DriverCount()-1 means the mapper entry.
    const TOutDriver& Driver(int index) const;
    // The driver entry the mapper plays through; 0 when the mapper is bogus.
    int MapperTarget() const;
    // Driver names, the mapper's first.
    std::vector<std::string> DriverNames() const;
    struct TDriverMenuItem {
        int Driver;  // 1..DriverCount()-1
        std::string Caption;
        bool Checked;             // the driver is open
        std::string Unavailable;  // why it was left out of the last opening (its hint)
    };
    // The Outputs menu's items after the fixed mapper item: one per device driver.
    std::vector<TDriverMenuItem> DriverMenu() const;
    // 0 not open, 1 no volume control (no device of ours has one).
    int GetVolume(int driver) const;

    // --- mapper settings (they take effect at the next OpenAll) ----------------------------
    int MapperMode() const { return mapperMode_; }
    // A mode outside 0..2 means 0.
    void SetMapperMode(int mode);
    // The port the mapper replaces in mode 2, or -1.
    int ReplacedPort() const;
    // Marks the port (or none for -1) as the one the mapper replaces.
    void SetReplacedPort(int port);
    // In mode 2, open the replaced port as a device stream instead of through the mapper.
    bool StreamCapability() const { return streamCapability_; }
    void SetStreamCapability(bool on) { streamCapability_ = on; }
    bool KeepPorts() const { return keepPorts_; }
    void SetKeepPorts(bool on) { keepPorts_ = on; }

    // --- TPortDirectory --------------------------------------------------------------------
    int PortCount() const override { return static_cast<int>(portsInOrder_.size()); }
    // In mode 1 every port shows "The "MIDI Mapper" as " and its driver name; in mode 2 the
    // replaced port shows "MidiStreamOut as " (stream capability on) or "The "MIDI Mapper" as "
    // and its name; otherwise the driver name.
    std::string PortDisplayName(int port) const override;
    const TSysExEvent* PortResetMessage(int port) const override;
    TDelay PortDelay(int port, TDelayType type) const override;
    // The milliseconds a module needs after the message before it takes the next: the port's
    // delay for a GM reset, and its device-reset delay for its own reset, XG System On and the
    // GS reset (a delay in ticks is the song's spacing, not this); 0 for any other message.
    int ResetPause(int port, std::span<const uint8_t> message) const;
    TMidiOut& Port(int port) const { return *portsInOrder_[static_cast<size_t>(port)]; }
    // The port's driver; throws EListError "Output Index Out of Range : <port>" outside
    // 0..PortCount()-1.
    TMidiOut& PortDriver(int port) const;
    // Display names in port order.
    std::vector<std::string> PortDisplayNames() const;
    // Driver names in port order.
    std::vector<std::string> PortDeviceNames() const;

    // --- opening ---------------------------------------------------------------------------
    // Opens every port as the mapper mode says; on the first failure closes every driver
    // again, keeps the error and returns false. A port whose device is unavailable (see
    // TMidiDevice::UnavailableReason) is left closed and the others open; only when no port
    // opens at all does that fail. With no port at all it succeeds without opening anything.
    // Does nothing when already open. The ports are built anew first when another program
    // saved the settings file (references to ports do not survive that).
    bool OpenAll();
    void CloseAll();
    bool IsOpen() const { return open_; }
    enum TOpenState : uint8_t { osClosed = 0, osOpen = 1, osOpenFailed = 2 };
    TOpenState OpenState() const { return openState_; }
    // The driver a port sends through while open (its own, or the mapper), else null.
    const TOutDriver* PortHandle(int port) const;
    // "<driver> cannot play: <reason>." for each driver the last OpenAll left out, one a line;
    // empty when none was.
    std::string UnavailableText() const;
    // The device a port sends through while open, else null. Senders on other threads use
    // this rather than Port(port).Device(): in mapper modes the two differ.
    TMidiDevice* PortOutput(int port) const;
    // The port opened as a device stream (mode 2 with the stream capability, while open), or
    // -1. Its device is open as usual; the device stream writer plays it.
    int StreamPort() const;

    // --- errors ----------------------------------------------------------------------------
    const TMMError& LastError() const { return lastError_; }
    // The device byte of an error on the port's handle (see TMMError::Device).
    uint8_t PortDeviceByte(int port) const;
    // Keeps the error as the last one, logs it when logging is on and, when it is to be
    // shown, announces ErrorReported (whose listener shows ErrorText).
    void ReportError(const TMMError& error);
    // "Device : <driver name> " (when the device byte names a driver), "<system text> , "
    // (unless there was no handle), the operation, then " in <context> : " (with a context).
    std::string ErrorText(const TMMError& error) const;
    bool Logging = false;
    const std::vector<TMMError>& ErrorLog() const { return errorLog_; }

    // --- sending ---------------------------------------------------------------------------
    // The port an event's port byte selects: itself when it exists, else port 0.
    int PortOfEvent(int port) const { return PortExists(port) ? port : 0; }
    // Direct sending through the port's handle; the port number counts modulo the number of
    // ports, and with no port nothing is sent. Note-ons and note-offs are counted.
    void SendShort(int port, uint32_t message);
    void SendLong(int port, const TSysExEvent& message);
    // Paced sending: a copy waits in the port's queue.
    void Queue(int port, const TTrackEvent& event);
    void QueueShort(int port, uint32_t message);
    // Sends what is due: each item waits the delay of the one before it (XG System On and the
    // GS reset that of the port's own reset); at most one system exclusive leaves a queue per
    // pump. Then OnQueuesEmpty when every queue is empty.
    void PumpQueues();
    bool QueuesEmpty() const;
    // The monotonic time in microseconds at which PumpQueues next has something to send; -1
    // when every queue is empty.
    int64_t QueuesDueUs() const;

    void Reset(int port);
    void ResetAll();
    void GMResetAll();
    // Controllers 64, 66 and 69 to 0 on the channel (0-based).
    void SustainOff(int port, int channel);
    // Pedals up on every channel, then one note-off for each key still counted as sounding. A
    // port outside the list means port 0; a port without a handle is skipped.
    void AllNotesOff(int port);
    void AllNotesOff();
    // Sets the sequence model's per-channel value on every channel of every port.
    void SetAllChannelValues(int32_t value);

    // --- notifications: whoever shows the ports subscribes ----------------------------------
    TListeners<> Changed;         // after OpenAll (whether or not it opened them) and CloseAll
    TListeners<> PortsReordered;  // Rebuild exchanged ports
    std::function<void()> OnQueuesEmpty;
    // An error the user is to be told of (one with Show set), before it is shown.
    TListeners<const TMMError&> ErrorReported;

private:
    int portOf(int port) const {
        return portsInOrder_.empty() ? -1 : ((port % PortCount()) + PortCount()) % PortCount();
    }
    TOutDriver& mapper() const { return *drivers_.front(); }
    bool openDriver(TOutDriver& driver, bool asStream, std::string& error);
    void closeDriver(TOutDriver& driver);
    void closeEveryDriver();
    bool sendThrough(int port, uint32_t message, uint8_t context = ecNone);
    void fail(uint8_t operation, int port, const std::string& text, bool show = false);
    void queueReset(int port, const TSysExEvent* reset);
    // The delay class a message is paced by: its own, except that XG System On and the GS
    // reset wait as long as the port's own reset does.
    TDelayType pacingClass(const TTrackEvent& event) const;

    const TMonotonicClock* clock_;
    const TDefaultKits* defaultKits_;
    TMidiEnvironment env_;  // pacing classes are judged against these ports
    TDeviceFinder findDevices_;
    std::unique_ptr<TOutputSettingsFile> settingsFile_;
    TOutputSettings readSettings_;  // as last read, for the sections of absent devices
    // Entry 0 the mapper, then the ports in device order; owns them all.
    std::vector<std::unique_ptr<TOutDriver>> drivers_;
    std::vector<TMidiOut*> portsInOrder_;  // refers to drivers_
    std::vector<TOutDriver*> handles_;     // per port while open; refers to drivers_
    int mapperMode_ = mmDontUseMapper;
    bool streamCapability_ = false;
    bool keepPorts_ = false;
    bool open_ = false;
    TOpenState openState_ = osClosed;
    TMMError lastError_;
    std::vector<TMMError> errorLog_;
    std::vector<std::string> problems_;
};

}  // namespace cadenzo
