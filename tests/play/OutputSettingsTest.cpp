/*
 * Tests for the output-settings INI text and its file wrapper. TOutputSettings::Parse turns text
 * into fields plus a list of per-device sections, and Format writes them back so that parsing the
 * output gives the same text again. TOutputSettingsFile loads and saves that text at a path. It
 * remembers the file's write time, so Changed() reports when another program has saved the file
 * since this one last loaded or saved it.
 */
#include "play/OutputSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cadenzo {
namespace {

TEST(OutputSettings, ReadsTheKeysOfTheFileAndKeepsDefaultsForTheRest) {
    const std::string text =
        "[Cadenzo Outputs]\n"
        "Mapper Mode=2\n"
        "Keep Ports=1\n"
        "Mapper Stream Out=1\n"
        "\n"
        "[Cadenzo Synthesizer]\n"
        "Port Number=3\n"
        "Device Type=2\n"
        "Delay 0=150\n"
        "Delay Unit 2=0\n"
        "Drum Mask=$0300\n"
        "XG Number of Parts=32\n"
        "Custom Reset=F07E7F0901f7\n"
        "Mapper Instead Of=1\n"
        "; a comment\n"
        "Nonsense=7\n"
        "XG Extensions=many\n"
        "[Capture]\n";
    // The comment line, the unknown key Nonsense and the unreadable XG Extensions value are all
    // passed over without failing the parse.
    const TOutputSettings settings = TOutputSettings::Parse(text);
    EXPECT_EQ(settings.MapperMode, 2);
    EXPECT_TRUE(settings.KeepPorts);
    EXPECT_TRUE(settings.MapperStreamOut);
    // When the Mapper Stream Out key is missing, the flag keeps its default of false.
    EXPECT_FALSE(TOutputSettings::Parse("[Cadenzo Outputs]\nMapper Mode=2\n").MapperStreamOut);
    // Each section other than Cadenzo Outputs becomes a device, in file order, so the synthesizer
    // comes first and Capture second.
    ASSERT_EQ(settings.Devices.size(), 2u);
    const TDeviceSettings& synth = settings.Devices[0].second;
    EXPECT_EQ(synth.PortNumber, 3);
    EXPECT_EQ(synth.DeviceType, dtXG);
    EXPECT_EQ(synth.Delays[0].Value, 150);
    EXPECT_FALSE(synth.Delays[2].InTicks);
    EXPECT_TRUE(synth.Delays[4].InTicks);  // a default
    // The $ prefix marks a hex value: $0300 is 0x300.
    EXPECT_EQ(synth.DrumMask, 0x300);
    EXPECT_EQ(synth.XGParts, 32);
    EXPECT_EQ(synth.XGExtensions, 0);  // unreadable: the default stays
    EXPECT_EQ(synth.CustomReset, (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(synth.CustomReset.size() - 1, 5u);  // its length after the F0
    EXPECT_TRUE(synth.MapperInsteadOf);
    // Without a port number a device sorts by its order among the devices, not in the file.
    EXPECT_EQ(settings.DeviceOr("Capture", 4).PortNumber, 4);
    // A device with a Port Number in the file keeps it, so the fallback 4 is ignored.
    EXPECT_EQ(settings.DeviceOr("Cadenzo Synthesizer", 4).PortNumber, 3);
    EXPECT_EQ(settings.DeviceOr("Unknown Device", 7).PortNumber, 7);
}

TEST(OutputSettings, WritesWhatItReads) {
    TOutputSettings settings;
    settings.KeepPorts = true;
    settings.MapperStreamOut = true;
    TDeviceSettings synth;
    synth.CustomReset = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    synth.DrumKit = "/home/me/kits/gm.dkt";
    synth.Delays[3] = {75, true};
    settings.SetDevice("Cadenzo Synthesizer", synth);
    settings.SetDevice("Capture", TDeviceSettings());
    const std::string text = settings.Format();
    // Format writes the reset bytes as lower-case hex, while Parse also accepts the mixed case
    // used above.
    EXPECT_NE(text.find("Custom Reset=f07e7f0901f7\n"), std::string::npos);
    EXPECT_NE(text.find("Delay 3=75\n"), std::string::npos);
    EXPECT_NE(text.find("Delay Unit 3=1\n"), std::string::npos);
    // rfind at position 0 checks that the text starts with the outputs section, with Mapper Mode
    // still at its default of 0.
    EXPECT_EQ(
        text.rfind("[Cadenzo Outputs]\nMapper Mode=0\nKeep Ports=1\nMapper Stream Out=1\n", 0), 0u);
    const TOutputSettings again = TOutputSettings::Parse(text);
    ASSERT_EQ(again.Devices.size(), 2u);
    EXPECT_TRUE(again.Devices[0].second == synth);
    EXPECT_TRUE(again.MapperStreamOut);
    // Formatting the parsed settings gives the same text byte for byte.
    EXPECT_EQ(again.Format(), text);
    // An empty custom reset removes it.
    const TOutputSettings cleared = TOutputSettings::Parse("[Capture]\nCustom Reset=\n");
    EXPECT_TRUE(cleared.Devices[0].second.CustomReset.empty());
}

TEST(OutputSettingsFile, NoticesWhenAnotherProgramSavedIt) {
    const std::string path = testing::TempDir() + "/cadenzo-midioutputs-test.ini";
    // Removing the file first means a file left from an earlier run cannot supply the settings.
    std::filesystem::remove(path);
    TOutputSettingsFile file(path);
    EXPECT_FALSE(file.Load().KeepPorts);  // no file: the defaults
    EXPECT_FALSE(file.Changed());
    TOutputSettings settings;
    settings.KeepPorts = true;
    file.Save(settings);
    // Save records the new write time, so this object's own save does not count as a change.
    EXPECT_FALSE(file.Changed());
    TOutputSettingsFile other(path);
    EXPECT_TRUE(other.Load().KeepPorts);
    settings.MapperMode = 1;
    // Another program saves later: the first one sees the change.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) - std::chrono::seconds(5));
    EXPECT_TRUE(file.Changed());
    EXPECT_TRUE(file.Load().KeepPorts);
    // Load records the current write time again, which clears Changed.
    EXPECT_FALSE(file.Changed());
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace cadenzo
