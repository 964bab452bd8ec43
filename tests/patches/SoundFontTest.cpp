// The SoundFont model: what a bank's chunks fill in, the zones built from the bag records and
// linked to their instruments and samples, the index errors with their texts, and banks that
// are damaged or name what they do not have.

#include <gtest/gtest.h>

#include <filesystem>

#include "patches/SoundFont.h"
#include "tests/patches/BankBuilders.h"

namespace cadenzo {
namespace {

using test::TBytes;

// Opens the bytes as an in-memory file and fails the test if Load reports false.
void load(TSoundFont& font, const TBytes& bytes) {
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    ASSERT_TRUE(font.Load(mmio));
}

// Gives the exception's text, or "(no error)" when run throws nothing, so that an EXPECT_EQ shows
// which text came instead.
std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(SoundFont, ReadsTheTextsPresetsInstrumentsAndSamples) {
    TSoundFont font;
    // Each preset gives its name, preset number, bank and the instrument that its one zone plays
    // ("Kit" plays instrument 1 in bank 128); two instruments are built here.
    load(font, test::SoundFont({{"Piano", 0, 0, 0}, {"Kit", 0, 128, 1}}, {.InstrumentCount = 2}));
    EXPECT_EQ(font.FileVersion, (TSoundFont::TVersion{2, 1}));
    // The constructor that takes a length keeps the trailing zero the chunk held, which a plain
    // literal would cut off.
    EXPECT_EQ(font.SoundEngine, std::string("EMU8000\0", 8));  // as read, with its zero
    EXPECT_EQ(font.Info[TSoundFont::itBankName], std::string("Test Bank\0", 10));
    EXPECT_EQ(font.Info[TSoundFont::itCopyright], std::string("Free\0", 5));
    EXPECT_TRUE(font.Info[TSoundFont::itAuthor].empty());

    // Each list ends in a terminal record, so two presets give a count of 3, the last named EOP.
    ASSERT_EQ(font.Presets.Count(), 3);  // and the terminal record
    EXPECT_EQ(font.Presets.Preset(1).Name, "Kit");
    EXPECT_EQ(font.Presets.Preset(1).Bank, 128);
    EXPECT_EQ(font.Presets.Preset(2).Name, "EOP");
    ASSERT_EQ(font.Instruments.Count(), 3);
    ASSERT_EQ(font.Samples.Count(), 2);
    const TSFSample& sine = font.Samples.Sample(0);
    EXPECT_EQ(sine.Name, "Sine");
    EXPECT_EQ(sine.End, 32u);
    EXPECT_EQ(sine.SampleRate, 44100u);
    EXPECT_EQ(sine.OriginalPitch, 60);
    EXPECT_EQ(sine.SampleType, 1);

    // Each preset plays its instrument, each instrument the sample; the terminal records have
    // no zones.
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(font.Presets.Preset(p).ZoneCount(), 1);
        const TSFZone& zone = font.Presets.Preset(p).Zone(0);
        // The only generator of the zone carries the instrument index p, and Load links the zone
        // to that instrument.
        EXPECT_EQ(zone.Generators, (TGenArray{{41, static_cast<uint16_t>(p)}}));
        EXPECT_EQ(zone.Instrument, &font.Instruments.Instrument(p));
        // Preset zones link to instruments and never straight to samples.
        EXPECT_EQ(zone.Sample, nullptr);
    }
    EXPECT_EQ(font.Presets.Preset(2).ZoneCount(), 0);
    const TSFZone& instrumentZone = font.Instruments.Instrument(1).Zone(0);
    EXPECT_EQ(instrumentZone.Generators, (TGenArray{{43, 0x7F00}, {53, 0}}));
    EXPECT_EQ(instrumentZone.Sample, &font.Samples.Sample(0));
    EXPECT_EQ(font.PresetModulators.size(), 1u);
}

TEST(SoundFont, IndexesOutsideTheListsRaiseTheirOwnTexts) {
    TSoundFont font;
    // With one preset and one instrument, each list holds two records counting the terminal one,
    // so index 2 is the first beyond the end; -1 is refused too.
    load(font, test::SoundFont({{"Piano", 0, 0, 0}}));
    const struct {
        std::function<void()> Run;
        const char* Text;
    } cases[] = {
        {[&] { font.Presets.Preset(2); }, "Sound Fount Preset List index out of range"},
        {[&] { font.Instruments.Instrument(-1); },
         "Sound Fount Instrument List index out of range"},
        {[&] { font.Presets.Zoned(5); }, "Sound Fount Zoned List index out of range"},
        {[&] { font.Instruments.Zoned(2); }, "Sound Fount Zoned List index out of range"},
        {[&] { font.Presets.Preset(0).Zone(1); }, "Sound Fount Zone List index out of range"},
        {[&] { font.Samples.Sample(2); }, "Sound Fount Sample List index out of range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.Run), c.Text);
}

TEST(SoundFont, AZoneNamingAMissingInstrumentStopsTheLoadAndLeavesItEmpty) {
    // One instrument and the terminal one: index 2 is beyond both.
    TSoundFont font;
    const TBytes bytes = test::SoundFont({{"Piano", 0, 0, 0}, {"Ghost", 1, 0, 2}});
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    EXPECT_EQ(errorOf([&] { font.Load(mmio); }), "Sound Fount Instrument List index out of range");
    // A failed load clears what it had read already, even the Info text read before the preset
    // data.
    EXPECT_EQ(font.Presets.Count(), 0);
    EXPECT_EQ(font.Instruments.Count(), 0);
    EXPECT_TRUE(font.Info[TSoundFont::itBankName].empty());
}

TEST(SoundFont, SurplusBytesOfAPartialRecordAreNotRead) {
    TSoundFont font;
    // 37 bytes fall short of a further 38-byte preset header record, so the list still holds only
    // Piano and the terminal record.
    load(font, test::SoundFont({{"Piano", 0, 0, 0}}, {.PresetSurplus = 37}));
    ASSERT_EQ(font.Presets.Count(), 2);
    EXPECT_EQ(font.Presets.Preset(1).Name, "EOP");
    EXPECT_EQ(font.Presets.Preset(0).ZoneCount(), 1);
}

TEST(SoundFont, BanksWhoseZonesDoNotAddUpAreDamaged) {
    // The preset index record of the terminal preset names bag 7: beyond the index.
    TBytes beyond = test::SoundFont({{"Piano", 0, 0, 0}});
    const auto phdr =
        std::search(beyond.begin(), beyond.end(), std::begin("EOP"), std::begin("EOP") + 3);
    ASSERT_NE(phdr, beyond.end());
    *(phdr + 24) = 7;
    // The generator index of the preset's bag runs backwards.
    TBytes backwards = test::SoundFont({{"Piano", 0, 0, 0}, {"Organ", 16, 0, 0}});
    const auto pbag =
        std::search(backwards.begin(), backwards.end(), std::begin("pbag"), std::begin("pbag") + 4);
    *(pbag + 8 + 4) = 5;  // bag 1 starts at generator 5, bag 2 at 2
    for (const TBytes* bytes : {&beyond, &backwards}) {
        TSoundFont font;
        TMMIO mmio;
        mmio.OpenBytes(*bytes);
        // Both kinds of damage make Load raise ERiffReadError and leave no presets.
        EXPECT_THROW(font.Load(mmio), ERiffReadError);
        EXPECT_EQ(font.Presets.Count(), 0);
    }
}

TEST(SoundFont, EveryChunkOfARealBankIsVisitedWithItsDisplayName) {
    // The table knows 25 chunk kinds; this bank holds the 19 listed, visited in file order under
    // their display names, and the test is skipped where the shared corpus is absent.
    EXPECT_EQ(SoundFontChunkTable().size(), 25u);
    const std::string path =
        std::string(CADENZO_CORPUS_DIR) + "/banks/kode54__florestan-subset.sf2";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared corpus at " << path;
    TSoundFont font;
    std::vector<std::string> visited;
    font.OnChunk = [&](const TChunkInfo& chunk, const char* name) {
        visited.push_back(FourCCText(chunk.Id) + ":" + name);
    };
    font.LoadSoundFont(path);
    EXPECT_EQ(visited, (std::vector<std::string>{
                           "LIST:Info List", "ifil:Version", "INAM:Bank Name", "isng:Sound Engine",
                           "ISFT:Tools", "ICOP:Copyright", "ICMT:Comment", "LIST:Sample Data List",
                           "smpl:Sample", "LIST:Preset Data List", "phdr:Preset Header",
                           "pbag:Preset Index", "pmod:Preset Modulator", "pgen:Preset Generator",
                           "inst:Instruments", "ibag:Instrument Index", "imod:Instrument Modulator",
                           "igen:Instrument Generator", "shdr:Sample Header"}));
    ASSERT_EQ(font.Presets.Count(), 18);
    EXPECT_EQ(font.Presets.Preset(0).Name, "Piano");
    EXPECT_EQ(font.Presets.Preset(0).Preset, 2);
    // Every zone of every preset plays an instrument of the bank, every instrument zone with a
    // sample a sample of it.
    int linked = 0;
    // The loop stops before the terminal preset, which has no zones; 18 records mean 17 real
    // presets.
    for (int p = 0; p + 1 < font.Presets.Count(); ++p)
        for (int z = 0; z < font.Presets.Preset(p).ZoneCount(); ++z)
            linked += font.Presets.Preset(p).Zone(z).Instrument != nullptr;
    EXPECT_GE(linked, 17);
    EXPECT_GT(font.Samples.Count(), 1);
}

TEST(SoundFont, AFileThatCannotBeReadSaysWhy) {
    TSoundFont font;
    const std::string missing = "/nonexistent/bank.sf2";
    // The error text must name the path that could not be read.
    EXPECT_NE(errorOf([&] { font.LoadSoundFont(missing); }).find(missing), std::string::npos);
    const auto path = std::filesystem::temp_directory_path() / "cadenzo-not-a-bank.sf2";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // Text with no RIFF header, which LoadSoundFont must refuse with its own text.
        std::fputs("MThd and more", file);
        std::fclose(file);
    }
    EXPECT_NE(errorOf([&] { font.LoadSoundFont(path.string()); }).find("holds no RIFF chunk"),
              std::string::npos);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace cadenzo
