// Sound banks as patch lists: the keys a SoundFont preset and a DLS instrument get, the entries
// left out, the order of an import, and the banks of the shared corpus.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/FileIO.h"
#include "patches/BankImport.h"
#include "patches/MMIO.h"
#include "patches/SoundFont.h"
#include "tests/patches/BankBuilders.h"

namespace cadenzo {
namespace {

using test::TBytes;

// "name level drum program msb lsb" per entry, for comparing lists at a glance.
std::vector<std::string> rows(const TPatchList& list) {
    // Prints the key's bytes as stored: the level and drum flag come from the low byte and the
    // program from the second byte. The third byte is printed as bank MSB and the top byte as LSB,
    // so a bank byte written as -1 shows as 255.
    std::vector<std::string> out;
    for (const TPatchEntry& e : list.Entries())
        out.push_back(e.Name + " " + std::to_string(patchkey::Level(e.Key)) + " " +
                      std::to_string(patchkey::Drum(e.Key)) + " " +
                      std::to_string(patchkey::Program(e.Key)) + " " +
                      std::to_string((e.Key >> 16) & 0xFF) + " " + std::to_string(e.Key >> 24));
    return out;
}

std::optional<TPatchList> importSoundFont(const TBytes& bytes) {
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    return ImportBank(mmio, TBankKind::SoundFont);
}

// Reads a DLS image from memory. The tests here always expect a list back, even from a file with
// no instrument list.
TPatchList importDls(const TBytes& bytes) {
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    return *ImportBank(mmio, TBankKind::Dls);
}

// Bank 128 sets the drum flag and splits into MSB 1 and LSB 0. The expected "Piano" shows that the
// trailing space of "Piano " is dropped.
TEST(BankImport, APianoAndAStandardKitBecomeAVoiceAndADrumKit) {
    const auto list =
        importSoundFont(test::SoundFont({{"Piano ", 0, 0, 0}, {"Standard", 0, 128, 0}}));
    ASSERT_TRUE(list);
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"Piano 1 0 0 0 0", "Standard 1 1 0 1 0"}));
}

// Each row traces how a SoundFont bank number splits into MSB = bank / 128 and LSB = bank % 128.
// For example, 129 gives 1 and 1, 256 gives 2 and 0, and 16383 gives 127 and 127. Of these cases,
// only bank 128 sets the drum flag.
TEST(BankImport, SoundFontBanksAndPresetsTranslateToBankSelectAndProgram) {
    const struct {
        int Preset, Bank;
        bool Drum;
        int Program, Msb, Lsb;
    } cases[] = {
        {0, 0, false, 0, 0, 0},     {5, 129, false, 5, 1, 1}, {0, 128, true, 0, 1, 0},
        {127, 8, false, 127, 0, 8}, {3, 256, false, 3, 2, 0}, {1, 16383, false, 1, 127, 127},
        {200, 0, false, 200, 0, 0},  // a program byte beyond 127 marks the entry a heading
    };
    for (const auto& c : cases) {
        const uint32_t key = SoundFontPatchKey(c.Preset, c.Bank);
        SCOPED_TRACE(std::to_string(c.Preset) + "/" + std::to_string(c.Bank));
        EXPECT_EQ(patchkey::Level(key), 1);
        EXPECT_EQ(patchkey::Drum(key), c.Drum);
        EXPECT_EQ(patchkey::Program(key), c.Program);
        EXPECT_EQ(patchkey::BankMsb(key), c.Msb);
        EXPECT_EQ(patchkey::BankLsb(key), c.Lsb);
    }
}

// Preset 255 and the terminal record are dropped. The other two presets come back sorted by
// program, 1 before 16, and the blank name still makes an entry.
TEST(BankImport, ThePresetsNumbered255AndTheTerminalRecordAreLeftOut) {
    // The terminal record numbered 0, as some editors write it.
    const auto list = importSoundFont(test::SoundFont(
        {{"Hidden", 255, 0, 0}, {"Organ", 16, 0, 0}, {"   ", 1, 0, 0}}, {.TerminalPreset = 0}));
    ASSERT_TRUE(list);
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"  1 0 1 0 0", "Organ 1 0 16 0 0"}));
    // A bank whose only header is the terminal one has nothing to import.
    EXPECT_FALSE(importSoundFont(test::SoundFont({})));
}

// A DLS bank word gives MSB from bits 8–14 and LSB from bits 0–6. So 258 (0x102) gives 1 and 2,
// and 0x17F7F gives 127 and 127 with bit 16 ignored. Instrument 0x1FF keeps only its low byte,
// 255. Bit 31 makes "Drums" a drum entry but leaves bank 258 melodic, and the kit sorts after the
// voices.
TEST(BankImport, DlsBankWordsAndInstrumentNumbersTranslateToBankSelectAndProgram) {
    const TPatchList list = importDls(test::Dls({
        {"Bank 258", 258, 5},
        {"Bank 258 with bit 31", 0x80000000u | 258, 6},
        {"Drums", 0x80000000u, 0},
        {"High bits", 0x7F7F | 0x10000, 0x1FF},
        {std::nullopt, 0, 7},         // no name: left out
        {"Named first", 0, 8, true},  // the name ahead of its header is not looked for
        {"", 0, 9},                   // an empty name
    }));
    EXPECT_EQ(rows(list),
              (std::vector<std::string>{"Bank 258 1 0 5 1 2", "Bank 258 with bit 31 1 0 6 1 2",
                                        "High bits 1 0 255 127 127", "Drums 1 1 0 0 0"}));
}

// Without the "lins" list the import yields an empty list, not a failure.
TEST(BankImport, ADlsFileWithoutInstrumentsImportsAnEmptyList) {
    EXPECT_TRUE(importDls(test::Dls({{"Piano", 0, 0}}, false)).Empty());
}

// The kit goes last. Programs ascend, then banks ascend: 0, then 129 (MSB 1, LSB 1), then 256. The
// two keys for program 0, bank 0 keep the order they were added in.
TEST(BankImport, ImportedEntriesGoVoicesFirstThenByProgramAndBank) {
    TPatchList list;
    const std::pair<const char*, uint32_t> entries[] = {
        {"kit", SoundFontPatchKey(0, 128)},       {"p5 b1", SoundFontPatchKey(5, 1)},
        {"p5 b0", SoundFontPatchKey(5, 0)},       {"p0 b256", SoundFontPatchKey(0, 256)},
        {"p0 b0", SoundFontPatchKey(0, 0)},       {"p0 b0 again", SoundFontPatchKey(0, 0)},
        {"p0 b128+1", SoundFontPatchKey(0, 129)},
    };
    for (const auto& [name, key] : entries)
        list.Add(name, key);
    SortImportedPatches(list);
    std::vector<std::string> names;
    for (const TPatchEntry& e : list.Entries())
        names.push_back(e.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"p0 b0", "p0 b0 again", "p0 b128+1", "p0 b256",
                                               "p5 b0", "p5 b1", "kit"}));
}

// Bank files go in a folder named by the process id. SetUp creates it and TearDown removes it with
// everything inside.
class BankFileTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const char* name, const TBytes& bytes) {
        const std::string path = (dir_ / name).string();
        WriteFileAtomically(path, bytes);
        return path;
    }
    static std::string corpus(const char* name) {
        return std::string(CADENZO_CORPUS_DIR) + "/banks/" + name;
    }
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("cadenzo-bank-test-" + std::to_string(::getpid()));
};

// The same SoundFont bytes are saved under several names. Letter case does not matter in the
// extension. An extension on a folder in the path gives no kind, and an extension that is not a
// bank throws.
TEST_F(BankFileTest, TheExtensionDecidesTheKindInAnyCase) {
    const TBytes font = test::SoundFont({{"Piano", 0, 0, 0}});
    ASSERT_TRUE(ImportBankFile(write("BANK.SF2", font)));
    EXPECT_EQ(ImportBankFile(write("bank.sf2", font))->Count(), 1);
    // A SoundFont named as a DLS file is read as one: it has no instrument list.
    EXPECT_TRUE(ImportBankFile(write("bank.Dls", font))->Empty());
    EXPECT_FALSE(BankKindOfFileName("folder.sf2/bank"));
    EXPECT_THROW(ImportBankFile(write("bank.pmp", font)), ECadenzoError);
}

// Each failure must throw ECadenzoError whose text holds the phrase paired with it. The ghost
// preset's zone names instrument 5, but the default shape builds only instrument 0.
TEST_F(BankFileTest, BanksThatCannotBeReadFailInWords) {
    const std::string missing = (dir_ / "missing.sf2").string();
    const std::string midi = write("song.dls", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
    TBytes cut = test::SoundFont({{"Piano", 0, 0, 0}});
    cut.resize(cut.size() / 2);
    const std::string truncated = write("cut.sf2", cut);
    const std::string ghost = write("ghost.sf2", test::SoundFont({{"Ghost", 0, 0, 5}}));
    const std::pair<std::string, std::string> cases[] = {
        {missing, missing},
        {midi, "holds no RIFF chunk"},
        {truncated, truncated + " is damaged"},
        {ghost, "Sound Fount Instrument List index out of range"},
    };
    for (const auto& [path, says] : cases) {
        try {
            ImportBankFile(path);
            ADD_FAILURE() << path << " was imported";
        } catch (const ECadenzoError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

// The loop compares each neighbouring pair up to the next-to-last entry. So the sixteen voices
// must have strictly rising programs, and the drum kit at the end is left out of the check.
TEST_F(BankFileTest, TheCorpusDlsCollectionImportsSorted) {
    const std::string path = corpus("crafted__gm-sampler.dls");
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared corpus at " << path;
    const auto list = ImportBankFile(path);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 17);
    const std::vector<std::string> all = rows(*list);
    EXPECT_EQ(all.front(), "Acoustic Grand Piano 1 0 0 0 0");
    EXPECT_EQ(all[3], "Acoustic Guitar (nylon) 1 0 24 1 2");
    EXPECT_EQ(all.back(), "Sampler Drum Kit 1 1 0 0 0");
    for (size_t i = 1; i + 1 < all.size(); ++i)
        EXPECT_LT(patchkey::Program(list->Entry(static_cast<int>(i) - 1).Key),
                  patchkey::Program(list->Entry(static_cast<int>(i)).Key));
}

// The Florestan subset must give seventeen presets, running from program 2 first to program 116
// last.
TEST_F(BankFileTest, TheCorpusSoundFontsImportTheirPresets) {
    const std::string florestan = corpus("kode54__florestan-subset.sf2");
    const std::string example = corpus("fluidsynth__example.sf2");
    if (!std::filesystem::exists(florestan)) GTEST_SKIP() << "no shared corpus";
    const auto presets = ImportBankFile(florestan);
    ASSERT_TRUE(presets);
    ASSERT_EQ(presets->Count(), 17);
    EXPECT_EQ(rows(*presets).front(), "Piano 1 0 2 0 0");
    EXPECT_EQ(rows(*presets).back(), "Taiko 1 0 116 0 0");
    // The example bank's terminal record is numbered 0: only its one preset comes in.
    EXPECT_EQ(rows(*ImportBankFile(example)),
              std::vector<std::string>{"El Cheapo Organ 1 0 0 0 0"});
}

}  // namespace
}  // namespace cadenzo
