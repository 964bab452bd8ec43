#pragma once
// What the events and lists of the data core need from the rest of the program: the display
// settings, the output ports (names, reset messages), the sound-module texts of system
// exclusive, the pacing class of each control and a few options. One environment exists per
// program; tests make their own. The data core reaches the ports and the XG tables only
// through the two small interfaces below, which the layers above fill in.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ControlKinds.h"
#include "core/ValueDisplay.h"

namespace cadenzo {

class TSysExEvent;
struct TMidiEnvironment;

// Output pacing classes of the output ports, in their fixed order.
enum TDelayType : uint8_t {
    dlgmreset,
    dldevicereset,
    dlsysexshort,
    dlsysexlong,
    dlvoicepatchpreset,
    dlothercontrol,
    dlnoteoffsusonnoteon,
    dlthin,
    dlnone,
};

// The logical output ports as the data core sees them: numbered 0..PortCount()-1.
class TPortDirectory {
public:
    virtual ~TPortDirectory() = default;
    virtual int PortCount() const = 0;
    // port in 0..PortCount()-1.
    virtual std::string PortDisplayName(int port) const = 0;
    // The reset message the port is configured to send (General MIDI, XG, GS or its own), or
    // nullptr when it sends none or the port does not exist.
    virtual const TSysExEvent* PortResetMessage(int port) const = 0;

    // How long a port waits after a message of a pacing class: a value in ticks or in
    // milliseconds. Without port settings, the defaults.
    struct TDelay {
        int32_t Value = 0;
        bool InTicks = false;
    };
    virtual TDelay PortDelay(int port, TDelayType type) const;
    static TDelay DefaultDelay(TDelayType type);

    bool PortExists(int port) const { return port >= 0 && port < PortCount(); }
    // The first port whose display name equals the text ignoring case; else the text read as a
    // whole number n with 0 <= n <= PortCount(); else 0.
    int PortByName(std::string_view text) const;
};

// No output device installed: no ports at all.
class TNoPorts final : public TPortDirectory {
public:
    int PortCount() const override { return 0; }
    std::string PortDisplayName(int) const override { return {}; }
    const TSysExEvent* PortResetMessage(int) const override { return nullptr; }
};

// The texts of sound-module system exclusive that need the XG tables.
class TSysExDescriber {
public:
    virtual ~TSysExDescriber() = default;
    // The description of a Yamaha XG message (model 4C) that is not XG System On; begins
    // with "XG".
    virtual std::string XGText(const TSysExEvent& event, const TMidiEnvironment& env) const = 0;
    // The voice name held in a QS300 voice bulk dump.
    virtual std::string QS300VoiceName(const TSysExEvent& event) const = 0;
};

struct TMidiEnvironment {
    TDisplaySettings Display;
    const TPortDirectory* Ports = nullptr;        // never null in use; see Default()
    const TSysExDescriber* SysExTexts = nullptr;  // null: XG messages read "XG"
    // Pacing class of each control kind; filled when a sequence is created.
    std::array<TDelayType, ControlKindCount> ControlDelays = DefaultControlDelays();
    // Write device-name events with the port number instead of the port's name.
    bool WritePortNumbers = false;
    // Note lists: tie controller 84 to the next note, pitch bend to the last note.
    bool AssociatePortamentoControl = false;
    bool AssociatePitchWheel = false;

    TMidiEnvironment();

    // Bank select MSB, LSB and program change are voice/patch/preset changes; every other
    // control is an "other control".
    static std::array<TDelayType, ControlKindCount> DefaultControlDelays();
    // A shared environment with default settings and no ports, for code that has no program
    // around it (file tools, tests).
    static const TMidiEnvironment& Default();
};

}  // namespace cadenzo
