/*
 * Backs the port and environment interfaces with shared code: finding a port from a device-name
 * text, the default pacing delays and the shared default environment. PortByName tries display
 * names first and then reads the text as a port number. DefaultDelay keeps one entry per pacing
 * class, in enum order. A new environment points Ports at a file-local directory with no ports, so
 * Ports is set before any caller reads it.
 */
#include "core/MidiEnvironment.h"

#include <cctype>

namespace cadenzo {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

const TNoPorts noPorts;

}  // namespace

int TPortDirectory::PortByName(std::string_view text) const {
    const int count = PortCount();
    for (int port = 0; port < count; ++port)
        if (equalIgnoringCase(PortDisplayName(port), text)) return port;
    // Empty text that matched no display name reads as no number, so it gives port 0.
    if (text.empty()) return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        // The bound is checked after every digit, so n never grows past about ten times the count
        // and cannot overflow; with 3 ports, "12" stops at 12 and gives 0.
        if (n > count) return 0;
    }
    return n;
}

TPortDirectory::TDelay TPortDirectory::DefaultDelay(TDelayType type) {
    static const TDelay delays[9] = {{200, false}, {50, false}, {5, true}, {50, false}, {1, true},
                                     {1, true},    {1, true},   {1, true}, {0, false}};
    // Any value past dlnone takes dlnone's entry, which keeps the index inside the nine entries.
    return delays[type <= dlnone ? type : dlnone];
}

TPortDirectory::TDelay TPortDirectory::PortDelay(int, TDelayType type) const {
    return DefaultDelay(type);
}

TMidiEnvironment::TMidiEnvironment() : Ports(&noPorts) {}

std::array<TDelayType, ControlKindCount> TMidiEnvironment::DefaultControlDelays() {
    std::array<TDelayType, ControlKindCount> delays{};
    delays.fill(dlothercontrol);
    delays[0] = delays[32] = delays[ckProgramChange] = dlvoicepatchpreset;
    return delays;
}

const TMidiEnvironment& TMidiEnvironment::Default() {
    static const TMidiEnvironment environment;
    return environment;
}

}  // namespace cadenzo
