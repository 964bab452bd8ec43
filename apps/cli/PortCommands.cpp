/*
 * Lists the output drivers and ports as tab-separated lines for the ports command, and parses the
 * device options that playing and listing commands share. runPorts strips those options and the
 * --open switch, then starts a TMidiOutputs from them. It then either prints at once, or opens
 * every port, prints the states seen while open, closes them and only then reports a failed open.
 * TakeOutputOptions removes the options it knows from args and leaves the rest in their order for
 * the caller's own parsing. It also checks a settings file named on the command line before any
 * command uses it.
 */
#include "apps/cli/PortCommands.h"

#include <ostream>

#include "apps/cli/CliSupport.h"
#include "core/Errors.h"
#include "play/MidiOutputs.h"
#include "play/OutputSettings.h"

namespace cadenzo {
namespace {

// Turns the reset kind stored in a port's settings into a caption. A value outside 0 to 4 gives an
// empty field rather than reading past the table, so the line keeps its number of columns.
const char* deviceTypeName(int type) {
    static const char* const names[5] = {"None", "General MIDI System On", "XG System On",
                                         "Custom Reset", "Roland GS Reset"};
    return type >= 0 && type < 5 ? names[type] : "";
}

// A port with no driver handle shows its unavailable reason if it has one, and otherwise shows as
// closed. With a handle, the mapper is told apart from a device stream and a plain open.
std::string portState(const TMidiOutputs& outputs, int port) {
    const TOutDriver* handle = outputs.PortHandle(port);
    if (!handle && !outputs.Port(port).Unavailable().empty())
        return "unavailable: " + outputs.Port(port).Unavailable();
    if (!handle) return "closed";
    if (handle->IsMapper()) return "open through the mapper";
    return handle->StreamOpened() ? "open as a device stream" : "open";
}

// The kind column: a bogus driver shows as "no device", the mapper names the driver it targets,
// and any other driver gives its device's technology name.
std::string driverKind(const TMidiOutputs& outputs, int driver) {
    const TOutDriver& d = outputs.Driver(driver);
    if (d.Bogus()) return "no device";
    if (d.IsMapper()) return "mapper to " + outputs.Driver(outputs.MapperTarget()).DriverName();
    return TechnologyName(d.DeviceOrNull()->Technology());
}

// Printed in this order: the mapper mode, one line per driver, one per port, then each problem
// left by the last rebuild. Every line starts with its kind word.
void printPorts(const TMidiOutputs& outputs, std::ostream& out) {
    out << "mapper mode\t" << outputs.MapperMode() << '\t'
        << MapperModeCaption(outputs.MapperMode()) << '\n';
    for (int i = 0; i < outputs.DriverCount(); ++i) {
        const TOutDriver& d = outputs.Driver(i);
        // A stream is checked before a plain open, and an unavailable reason shows only for a
        // driver that is neither.
        out << "driver\t" << i << '\t' << d.DriverName() << '\t' << driverKind(outputs, i) << '\t'
            << (d.StreamOpened()           ? "open as a device stream"
                : d.IsOpen()               ? "open"
                : !d.Unavailable().empty() ? "unavailable: " + d.Unavailable()
                                           : "closed")
            << '\n';
    }
    for (int port = 0; port < outputs.PortCount(); ++port)
        out << "port\t" << port << '\t' << outputs.PortDisplayName(port) << '\t'
            << deviceTypeName(outputs.Port(port).Settings.DeviceType) << '\t'
            << portState(outputs, port) << '\n';
    for (const std::string& problem : outputs.RebuildProblems())
        out << "problem\t" << problem << '\n';
}

int runPorts(const std::vector<std::string>& arguments, const TMidiEnvironment&,
             std::ostream& out) {
    std::vector<std::string> args = arguments;
    const TCliOutputOptions options = TakeOutputOptions(args);
    const bool open = TakeSwitch(args, "--open");
    expectCount(args, 0);
    TMidiOutputs outputs;
    StartOutputs(outputs, options.Devices, options.SettingsPath);
    if (!open) {
        printPorts(outputs, out);
        return 0;
    }
    // The OpenAll result is kept while printing happens before CloseAll, so the states listed are
    // those of the open ports. The failure is thrown only after closing, once the listing has
    // already been written.
    const bool opened = outputs.OpenAll();
    printPorts(outputs, out);
    outputs.CloseAll();
    // An unavailable reason is preferred; the driver's last error text is used only when no port
    // recorded one.
    if (!opened)
        throw ECadenzoError(outputs.UnavailableText().empty()
                                ? outputs.ErrorText(outputs.LastError())
                                : outputs.UnavailableText());
    return 0;
}

}  // namespace

// Each option that takes a value gets it through value(), which advances i past it. For example,
// {"a.mid", "--soundfont", "x.sf2", "--no-synthesizer"} leaves args as {"a.mid"}, with SoundFont
// set to x.sf2 and the synthesizer off. A repeated option keeps its last value.
TCliOutputOptions TakeOutputOptions(std::vector<std::string>& args) {
    TCliOutputOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw TUsageError(a + " needs a file name");
            return args[++i];
        };
        if (a == "--settings")
            options.SettingsPath = value();
        else if (a == "--soundfont")
            options.Devices.SoundFont = value();
        else if (a == "--no-synthesizer")
            options.Devices.Synthesizer = false;
        else if (a == "--no-system-ports")
            options.Devices.SystemPorts = false;
        else if (a == "--capture")
            options.Devices.CaptureFile = value();
        else
            rest.push_back(a);
    }
    // The default path is not read or checked here; only a path given with --settings is.
    if (options.SettingsPath.empty()) {
        options.SettingsPath = OutputSettingsPath();
    } else {
        // Settings named on the command line must be there: playing on the defaults instead
        // would look like success.
        const std::vector<uint8_t> bytes = readInputFile(options.SettingsPath, true);
        // The contents must pass IsSettingsText, so a file that exists but holds something else
        // stops the command with an error.
        if (!TOutputSettings::IsSettingsText(std::string(bytes.begin(), bytes.end())))
            throw ECadenzoError("\"" + options.SettingsPath + "\" is not a settings file");
    }
    // args keeps only what no option took, in its original order.
    args = std::move(rest);
    return options;
}

std::vector<TCliCommand> PortCommands() {
    return {{"ports",
             "[--open] [--settings FILE] [--soundfont FILE] [--no-synthesizer] "
             "[--no-system-ports] [--capture FILE]",
             "the output drivers (the mapper first) and the ports: number, name, kind or reset "
             "kind, state; --open opens the ports as the settings say (exit status 1 when that "
             "fails); --settings names the port settings (default: midioutputs.ini in the "
             "program's folder); --capture adds a device that writes what it gets to FILE",
             runPorts}};
}

}  // namespace cadenzo
