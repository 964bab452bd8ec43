/*
 * Runs the ports command with the synthesizer and system ports turned off and a per-test settings
 * file. Its listing then holds only mapper, driver and port lines for the capture file a test
 * names, plus any problem lines. Each line is tab-separated: a kind word, then its fields. With
 * --open, the last field tells whether and how each port was reached. Tests rewrite the settings
 * file to switch mapper modes and device options. The last test calls TakeOutputOptions directly
 * to see which arguments it removes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/cli/PortCommands.h"
#include "core/FileIO.h"
#include "tests/cli/CliTestSupport.h"

namespace cadenzo {
namespace {

using test::RunCommandLine;
using test::TCliRun;

class PortsCli : public test::TTempFolderTest {
protected:
    // An empty settings file is written first, so every run has a file to read and starts from no
    // saved options.
    void SetUp() override {
        test::TTempFolderTest::SetUp();
        writeSettings("");
    }
    // ports with nothing but what the test names: no synthesizer, no system ports.
    TCliRun ports(std::vector<std::string> more) {
        std::vector<std::string> args = {"ports", "--no-synthesizer", "--no-system-ports",
                                         "--settings", path("midioutputs.ini")};
        args.insert(args.end(), more.begin(), more.end());
        return RunCommandLine(args);
    }
    // The whole file is replaced, so one case's sections never carry over into the next.
    void writeSettings(const std::string& text) {
        WriteFileAtomically(path("midioutputs.ini"),
                            std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(PortsCli, WithoutAnyDeviceOnlyTheBogusMapperIsListedAndOpeningSucceeds) {
    const std::string expected =
        "mapper mode\t0\tDon't use the \"MIDI Mapper\"\n"
        "driver\t0\tThe Bogus MIDI Mapper\tno device\tclosed\n";
    for (const char* open : {"", "--open"}) {
        // An empty option string stands for the run without --open. Both runs must print the same
        // two lines and succeed.
        const TCliRun r = *open ? ports({open}) : ports({});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, expected);
        EXPECT_EQ(r.Err, "");
    }
}

TEST_F(PortsCli, OpeningShowsHowEachPortIsReached) {
    const std::string capture = path("sent.txt");
    const std::string name = "Capture to " + capture;
    // The three settings walk through mapper modes 0, 1 and 2. Mode 0 opens the capture driver
    // directly and sends General MIDI System On. Mode 1 with Device Type=2 opens only the mapper
    // and sends XG System On through it. Mode 2 with Mapper Stream Out opens the capture driver as
    // a device stream.
    const struct {
        std::string settings;
        std::vector<std::string> lines;
    } cases[] = {
        {"",
         {"mapper mode\t0\tDon't use the \"MIDI Mapper\"",
          "driver\t0\tMIDI Mapper\tmapper to " + name + "\tclosed",
          "driver\t1\t" + name + "\tcapture\topen",
          "port\t0\t" + name + "\tGeneral MIDI System On\topen"}},
        {"[Cadenzo Outputs]\nMapper Mode=1\n[" + name + "]\nDevice Type=2\n",
         {"mapper mode\t1\tUse only the \"MIDI Mapper\"",
          "driver\t0\tMIDI Mapper\tmapper to " + name + "\topen",
          "driver\t1\t" + name + "\tcapture\tclosed",
          "port\t0\tThe \"MIDI Mapper\" as " + name + "\tXG System On\topen through the mapper"}},
        {"[Cadenzo Outputs]\nMapper Mode=2\nMapper Stream Out=1\n[" + name +
             "]\nMapper Instead Of=1\n",
         {"mapper mode\t2\tUse the \"MIDI Mapper\" instead of the specified device",
          "driver\t0\tMIDI Mapper\tmapper to " + name + "\tclosed",
          "driver\t1\t" + name + "\tcapture\topen as a device stream",
          "port\t0\tMidiStreamOut as " + name +
              "\tGeneral MIDI System On\topen as a device "
              "stream"}},
    };
    for (const auto& c : cases) {
        writeSettings(c.settings);
        const TCliRun r = ports({"--capture", capture, "--open"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(r.Out, expected);
    }
}

TEST_F(PortsCli, AFailedOpenIsReportedWithTheDeviceAndTheReason) {
    const std::string capture = path("no-such-folder/sent.txt");
    // The folder does not exist, so the capture file cannot be created.
    const TCliRun r = ports({"--open", "--capture", capture});
    EXPECT_EQ(r.Status, 1);
    // The port line is still printed, marked closed, even though the exit status is 1.
    EXPECT_NE(r.Out.find("port\t0\tCapture to " + capture + "\tGeneral MIDI System On\tclosed\n"),
              std::string::npos);
    // The error joins the device name, the system's reason and the failed action, Open, on one
    // line.
    EXPECT_EQ(r.Err, "Device : Capture to " + capture + " Cannot open the capture file \"" +
                         capture + "\": No such file or directory , Open\n");
}

TEST_F(PortsCli, KitFilesThatCannotBeReadAreNamed) {
    writeSettings("[Capture to " + path("sent.txt") + "]\nDrum Kit=" + path("settings.dkt") + "\n");
    // Three bytes that cannot be read as a kit. The command still exits 0 and reports the kit on a
    // problem line of its output.
    WriteFileAtomically(path("settings.dkt"), {1, 2, 3});
    const TCliRun r = ports({"--capture", path("sent.txt")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\nproblem\tThe drum kit \"" + path("settings.dkt") + "\" of Capture to "),
              std::string::npos)
        << r.Out;
}

TEST_F(PortsCli, OptionsWithoutTheirValueAreUsageErrors) {
    // Each option is the last argument, so it has no file name after it.
    for (const char* option : {"--settings", "--soundfont", "--capture"}) {
        const TCliRun r = RunCommandLine({"ports", option});
        EXPECT_EQ(r.Status, 2) << option;
        EXPECT_NE(r.Err.find(std::string(option) + " needs a file name"), std::string::npos);
    }
    EXPECT_EQ(RunCommandLine({"ports", "extra"}).Status, 2);
}

TEST_F(PortsCli, OutputOptionsAreTakenOutOfTheArgumentsAndTheRestIsLeft) {
    WriteFileAtomically(path("ports.ini"), {});
    std::vector<std::string> args = {
        "song.mid", "--soundfont", "fluid.sf2",       "--no-system-ports", "--capture",
        "out.txt",  "--settings",  path("ports.ini"), "--no-synthesizer",  "2"};
    const TCliOutputOptions options = TakeOutputOptions(args);
    // Every known option and its value are removed in place, and the rest keep their order.
    EXPECT_EQ(args, (std::vector<std::string>{"song.mid", "2"}));
    EXPECT_EQ(options.Devices.SoundFont, "fluid.sf2");
    EXPECT_FALSE(options.Devices.Synthesizer);
    EXPECT_FALSE(options.Devices.SystemPorts);
    EXPECT_EQ(options.Devices.CaptureFile, "out.txt");
    EXPECT_EQ(options.SettingsPath, path("ports.ini"));

    std::vector<std::string> none;
    // With no options, the synthesizer and system ports default on, and the settings file is named
    // midioutputs.ini.
    const TCliOutputOptions defaults = TakeOutputOptions(none);
    EXPECT_TRUE(defaults.Devices.Synthesizer && defaults.Devices.SystemPorts);
    EXPECT_EQ(std::filesystem::path(defaults.SettingsPath).filename(), "midioutputs.ini");
}

}  // namespace
}  // namespace cadenzo
