#include "platform/midi/RtMidiDevices.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/cli/CliCommands.h"

namespace cadenzo {
namespace {

TEST(RtMidiDevices, BackEndsThatCannotStartHaveNoPorts) {
    // On a machine without a sequencer device or a JACK server this finds nothing, quietly;
    // where there are ports, each is named by its back end.
    for (const auto& device : FindRtMidiDevices()) {
        const std::string name = device->Name();
        EXPECT_TRUE(name.rfind("ALSA: ", 0) == 0 || name.rfind("JACK: ", 0) == 0) << name;
        EXPECT_FALSE(device->IsOpen());
    }
}

TEST(RtMidiDevices, PortsListsTheBuiltInSynthesizerFirst) {
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"ports"}, out, err), 0) << err.str();
    EXPECT_EQ(out.str().rfind("0\tCadenzo Synthesizer\tGeneral MIDI System On\tclosed\n", 0), 0u);
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace cadenzo
