#include "platform/midi/RtMidiDevices.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/cli/CliCommands.h"
#include "core/FileIO.h"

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
    const std::string settings = testing::TempDir() + "/cadenzo-empty-settings.ini";
    WriteFileAtomically(settings, {});
    ASSERT_EQ(RunCli({"ports", "--settings", settings}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("\ndriver\t1\tCadenzo Synthesizer\tsynthesizer\tclosed\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("\nport\t0\tCadenzo Synthesizer\tGeneral MIDI System On\tclosed\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace cadenzo
