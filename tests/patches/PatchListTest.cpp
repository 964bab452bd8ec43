/*
 * Tests how a patch list is saved, loaded, looked up and attached to an output port. The marked
 * format is the text "CZPF" and a zero byte, then a little-endian entry count, a name-block size,
 * the CRLF-ended names and one 4-byte key per entry. The older format is a run of 85-byte records.
 * A failed load throws and leaves the list as it was. Lookups return the first entry that matches.
 * A port picks its list from its setting, from the default file in the patch folder, or from its
 * device's sound bank, and reloads when the setting or the file changes.
 */
#include "patches/PatchList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/FileIO.h"
#include "platform/midi/CaptureDevice.h"
#include "play/MidiOutputs.h"
#include "tests/patches/BankBuilders.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;
using patchkey::Make;

// Keeps only the low byte of each value, so the test tables can mix characters and numbers.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

void appendText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Writes little-endian, the order the patch file uses: 4 becomes 04 00 00 00.
void appendInt(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A folder "Pianos" with two patches, and a drum kit at the top level.
TPatchList sampleList() {
    // Make takes a level, the drum flag, the program, MSB and LSB, where -1 means no bank byte.
    // Folder(1) makes the heading that the level-2 patches sit under.
    TPatchList list;
    list.Add("Pianos", patchkey::Folder(1));
    list.Add("Grand", Make(2, false, 0, 0, 0));
    list.Add("Bright", Make(2, false, 1, -1, -1));
    list.Add("Standard Kit", Make(1, true, 0, 127, 0));
    return list;
}

// The expected image is laid out byte by byte: mark, zero byte, count 4, name-block size 37, the
// names, then the keys. 0x00008001 is the folder: level 1 with 0x80 in the program byte.
// 0xFFFF0102 is "Bright", with level 2, program 1 and both bank bytes 0xFF for -1. 0x007F0081 is
// the kit, with the drum bit 0x80 beside level 1 and MSB 127.
std::vector<uint8_t> sampleFileBytes() {
    std::vector<uint8_t> out;
    appendText(out, "CZPF");
    out.push_back(0);
    appendInt(out, 4);
    const std::string block = "Pianos\r\nGrand\r\nBright\r\nStandard Kit\r\n";
    appendInt(out, static_cast<uint32_t>(block.size()));
    appendText(out, block);
    for (uint32_t key : {0x00008001u, 0x00000002u, 0xFFFF0102u, 0x007F0081u})
        appendInt(out, key);
    return out;
}

TEST(PatchList, WritesTheMarkedFormatByteForByteAndReadsItBack) {
    const TPatchList list = sampleList();
    // Saving must match the image byte for byte. Loading it and saving again must reproduce it, so
    // no field is lost on a round trip.
    EXPECT_EQ(list.SaveToBytes(), sampleFileBytes());
    TPatchList read;
    read.LoadFromBytes(sampleFileBytes());
    EXPECT_EQ(read, list);
    EXPECT_EQ(read.SaveToBytes(), sampleFileBytes());
}

TEST(PatchList, ReadsTheOlderRecordFormatAsTheSameListAsTheMarkedOne) {
    // Each old record is the 4-byte key, a length byte and the name padded with zeros to 80 bytes.
    // That makes 85 bytes a record, 340 for the four entries.
    std::vector<uint8_t> old;
    const TPatchList sample = sampleList();
    for (const auto& entry : sample.Entries()) {
        appendInt(old, entry.Key);
        old.push_back(static_cast<uint8_t>(entry.Name.size()));
        appendText(old, entry.Name);
        old.resize(old.size() + 80 - entry.Name.size(), 0);
    }
    ASSERT_EQ(old.size(), 4u * 85);
    EXPECT_EQ(sampleList().SaveToOldFormatBytes(), old);

    TPatchList fromOld;
    fromOld.LoadFromBytes(old);
    EXPECT_EQ(fromOld, sampleList());
    TPatchList fromNew;
    fromNew.LoadFromBytes(fromOld.SaveToBytes());
    EXPECT_EQ(fromNew, fromOld);
}

// The first key's bytes spell the mark, so the loader must tell the formats apart by more than the
// first four bytes.
TEST(PatchList, AnOlderFileWhoseFirstKeySpellsTheMarkStillReads) {
    TPatchList list;
    list.Add("Odd", 0x46505A43);  // "CZPF" in the file
    list.Add("Grand", Make(1, false, 0, 0, 0));
    const std::vector<uint8_t> old = list.SaveToOldFormatBytes();
    ASSERT_EQ(std::string(old.begin(), old.begin() + 4), "CZPF");
    TPatchList read;
    read.LoadFromBytes(old);
    EXPECT_EQ(read, list);
}

// Names are kept byte for byte, even empty ones. Since the marked format ends each name with CRLF,
// each of the two bytes inside a name becomes a space, hence "two  lines". An index below 0 or
// from Count() up throws EListError.
TEST(PatchList, KeepsNameBytesAndEmptyNamesAndBlanksLineBreaks) {
    TPatchList list;
    list.Add("Caf\xE9", Make(1, false, 5, 0, 0));  // code page 1252, kept as it was
    list.Add("", Make(1, false, 6, 0, 0));
    list.Add("two\r\nlines", Make(1, false, 7, 0, 0));
    TPatchList read;
    read.LoadFromBytes(list.SaveToBytes());
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Entry(0).Name, "Caf\xE9");
    EXPECT_EQ(read.Entry(1).Name, "");
    EXPECT_EQ(read.Entry(2).Name, "two  lines");
    EXPECT_THROW(read.Entry(3), EListError);
    EXPECT_THROW(read.Entry(-1), EListError);
}

TEST(PatchList, BrokenImagesThrowAndLeaveTheListAsItWas) {
    const std::vector<uint8_t> good = sampleFileBytes();
    // The name-block size occupies bytes 9–12. Byte 9 holds all of it, because the size is 37.
    const uint32_t block = good[9];
    // The good file with another entry count and name-block size in its header.
    auto withCount = [&](uint32_t count, uint32_t blockSize) {
        std::vector<uint8_t> b = bytesOf({'C', 'Z', 'P', 'F', 0});
        appendInt(b, count);
        appendInt(b, blockSize);
        b.insert(b.end(), good.begin() + 13, good.end());
        return b;
    };
    const std::vector<std::vector<uint8_t>> broken = {
        bytesOf({'C', 'Z', 'P', 'F', 0, 1}),                 // header cut short
        std::vector<uint8_t>(good.begin(), good.end() - 1),  // last key cut short
        withCount(0x7FFFFFFF, block),                        // absurd entry count
        withCount(4, 0x7FFFFFF0),                            // absurd name block
        withCount(0xFFFFFFFF, block),                        // negative count
        withCount(3, block),                                 // more names than entries
        withCount(5, block),                                 // fewer names than entries
        std::vector<uint8_t>(84, 0),                         // old record cut short
        [] {
            std::vector<uint8_t> b(85, 0);
            b[4] = 81;  // name longer than 80
            return b;
        }(),
    };
    // Every case starts from the sample list. It must throw EPatchReadError and leave that list
    // equal to a fresh sample, so a failed load never half-fills a list.
    for (size_t i = 0; i < broken.size(); ++i) {
        TPatchList list = sampleList();
        EXPECT_THROW(list.LoadFromBytes(broken[i]), EPatchReadError) << "case " << i;
        EXPECT_EQ(list, sampleList()) << "case " << i;
    }
}

struct NameCase {
    const char* what;
    int program, msb, lsb;
    bool drum;
    const char* name;
};

class PatchNameRules : public testing::TestWithParam<NameCase> {};

// Entry order matters because the first match wins. The folder heading precedes the patches it
// must never match.
TEST_P(PatchNameRules, NameTheFirstMatchingEntryOrFallBack) {
    TPatchList list;
    list.Add("Folder", patchkey::Folder(1));
    list.Add("Piano none", Make(2, false, 0, -1, -1));
    list.Add("Piano 0/0", Make(2, false, 0, 0, 0));
    list.Add("Piano 8/0", Make(2, false, 0, 8, 0));
    list.Add("Piano 0/3", Make(2, false, 0, 0, 3));
    list.Add("Strings 0/1", Make(2, false, 48, 0, 1));
    list.Add("Drum Kit", Make(1, true, 0, 127, 0));
    list.Add("Drum Room", Make(1, true, 8, -1, -1));
    const NameCase& c = GetParam();
    EXPECT_EQ(list.PatchName(c.program, c.msb, c.lsb, c.drum), c.name) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatchNameRules,
    testing::Values(
        NameCase{"no program", -1, 0, 0, false, "-"},
        NameCase{"MSB 0 matches an entry without MSB", 0, 0, -1, false, "Piano none"},
        NameCase{"MSB none matches an entry without MSB, first entry wins", 0, -1, -1, false,
                 "Piano none"},
        NameCase{"255 in a bank byte is none", 0, 255, 255, false, "Piano none"},
        NameCase{"LSB 0 asked needs an entry LSB of 0, not none", 0, 0, 0, false, "Piano 0/0"},
        NameCase{"exact MSB", 0, 8, 0, false, "Piano 8/0"},
        NameCase{"exact LSB", 0, 0, 3, false, "Piano 0/3"},
        NameCase{"unknown bank: same program with ? ", 0, 9, 5, false, "? Piano none"},
        NameCase{"LSB asked 0 does not match an entry LSB 1", 48, 0, 0, false, "? Strings 0/1"},
        NameCase{"no such program", 20, 0, 0, false, "?"},
        NameCase{"program 128 names nothing", 128, 0, 0, false, "?"},
        NameCase{"drum channel only matches drum entries", 0, 127, 0, true, "Drum Kit"},
        NameCase{"drum channel ignores melodic entries of the program", 0, 0, 0, true,
                 "? Drum Kit"},
        NameCase{"melodic channel ignores drum entries", 8, -1, -1, false, "?"},
        NameCase{"drum entry without banks", 8, 0, -1, true, "Drum Room"}));

// The index counts the folder heading, so "Grand" is 1 and the kit is 3. Asking for LSB 5 finds no
// entry for program 1, because "Bright" has no LSB. There an index of -1 stands where PatchName
// would fall back.
TEST(PatchList, PatchIndexIsTheFirstMatchAndNoneBeyondProgram127) {
    const TPatchList list = sampleList();
    EXPECT_EQ(list.PatchIndex(0, 0, 0, false), 1);
    EXPECT_EQ(list.PatchIndex(0, 127, 0, true), 3);
    EXPECT_EQ(list.PatchIndex(1, 0, 5, false), -1);
    EXPECT_EQ(list.PatchIndex(128, 0, 0, false), -1);
    EXPECT_EQ(list.PatchIndex(-1, 0, 0, false), -1);
    // An empty list names every patch "?".
    EXPECT_EQ(TPatchList().PatchName(3, 0, 0, false), "?");
}

class PatchFiles : public testing::Test {
protected:
    // The folder name carries the random seed and the test's name, and it is removed before it is
    // made. So leftovers from an earlier run cannot reach a test.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("patch-list-test-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string write(const std::string& name, const TPatchList& list) {
        const std::string path = (folder_ / name).string();
        list.SaveToFile(path);
        return path;
    }
    fs::path folder_;
};

// LoadFromFile returns the path it read, or an empty string when neither the file nor the default
// list exists. An empty or missing path falls back to DefaultPatchFileName in the given folder.
TEST_F(PatchFiles, AMissingFileFallsBackToTheDefaultListAndThenToNothing) {
    TPatchList list = sampleList();
    EXPECT_EQ(list.LoadFromFile((folder_ / "absent.pmp").string(), folder_), "");
    EXPECT_EQ(list, sampleList());  // no default either: unchanged

    TPatchList defaults;
    defaults.Add("Default Piano", Make(1, false, 0, -1, -1));
    const std::string dfl = write(DefaultPatchFileName, defaults);
    EXPECT_EQ(list.LoadFromFile("", folder_), dfl);
    EXPECT_EQ(list, defaults);
    list = sampleList();
    EXPECT_EQ(list.LoadFromFile((folder_ / "absent.pmp").string(), folder_), dfl);
    EXPECT_EQ(list, defaults);

    const std::string own = write("own.pmp", sampleList());
    EXPECT_EQ(list.LoadFromFile(own, folder_), own);
    EXPECT_EQ(list, sampleList());
}

TEST_F(PatchFiles, ABrokenFileNamesItselfAndKeepsTheList) {
    const std::string path = (folder_ / "broken.pmp").string();
    // The header claims 9 entries and 9 name bytes, but nothing follows it.
    WriteFileAtomically(path, bytesOf({'C', 'Z', 'P', 'F', 0, 9, 0, 0, 0, 9, 0, 0, 0}));
    TPatchList list = sampleList();
    try {
        list.LoadFromFile(path, folder_);
        FAIL() << "no error";
    } catch (const EPatchReadError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(list, sampleList());
}

// The port rereads its list when its setting or its file changes, noticed at the next lookup.
// PatchListChanged stays true until it is cleared.
TEST_F(PatchFiles, APortReadsItsListFromItsSettingAndAgainWhenTheSettingChanges) {
    TPatchList first, second;
    first.Add("First", Make(1, false, 0, -1, -1));
    second.Add("Second", Make(1, false, 0, -1, -1));
    second.Add("Second Drums", Make(1, true, 0, -1, -1));
    const std::string firstPath = write("first.pmp", first);
    const std::string secondPath = write("second.pmp", second);

    TDeviceSettings settings;
    settings.PatchFile = firstPath;
    settings.DrumMask = 1 << 9;
    TMidiOut port(std::make_unique<TCaptureDevice>((folder_ / "capture.txt").string()), settings);
    port.SetPatchFolder(folder_);
    EXPECT_EQ(port.PatchList(), first);
    EXPECT_FALSE(port.PatchListChanged());

    port.Settings.PatchFile = secondPath;
    EXPECT_EQ(port.PatchName(0, -1, -1, 0), "Second");
    EXPECT_TRUE(port.PatchListChanged());
    port.ClearPatchListChanged();
    // Channel 10 (9 counted from 0) carries drums by the mask.
    EXPECT_EQ(port.PatchName(0, -1, -1, 9), "Second Drums");
    // Only bit 9 is set in the mask, so channel 16 is looked up as melodic.
    EXPECT_EQ(port.PatchName(0, -1, -1, 16), "Second");
    EXPECT_FALSE(port.PatchListChanged());

    // The file saved again while the port uses it: read again.
    second.Add("Second Strings", Make(1, false, 48, -1, -1));
    write("second.pmp", second);
    // Moves the modification time two seconds ahead, so the rewritten file shows a later time than
    // the one the port read.
    fs::last_write_time(secondPath, fs::last_write_time(secondPath) + std::chrono::seconds(2));
    EXPECT_EQ(port.PatchName(48, -1, -1, 0), "Second Strings");
    EXPECT_TRUE(port.PatchListChanged());

    // A file holding only the mark cannot be read. Here the port's list becomes empty, and the
    // problem text names the file.
    WriteFileAtomically(firstPath, bytesOf({'C', 'Z', 'P', 'F'}));
    port.Settings.PatchFile = firstPath;
    EXPECT_TRUE(port.PatchList().Empty());
    EXPECT_NE(port.PatchListProblem().find(firstPath), std::string::npos);
}

// A device that plays a sound bank, as the built-in synthesizer does.
class TBankDevice final : public TMidiDevice {
public:
    explicit TBankDevice(std::string bank) : bank_(std::move(bank)) {}
    std::string Name() const override { return "Bank Synthesizer"; }
    TMidiTechnology Technology() const override { return TMidiTechnology::Synthesizer; }
    bool Open(std::string&) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool SendShort(uint32_t, std::string&) override { return true; }
    bool SendLong(std::span<const uint8_t>, std::string&) override { return true; }
    // Only the bank path carries data. The other members are stubs that report success.
    std::string SoundBank() const override { return bank_; }

private:
    std::string bank_;
};

// With no patch file set, the port builds its list from the device's bank, whatever the bank file
// is called. The default list in the folder still exists but is not used.
TEST_F(PatchFiles, ASynthesizerWithoutAPatchFileNamesItsVoicesFromItsSoundFont) {
    TPatchList defaults;
    defaults.Add("Default Piano", Make(1, false, 0, 0, 0));
    write(DefaultPatchFileName, defaults);
    TPatchList own;
    own.Add("Own Piano", Make(1, false, 0, 0, 0));
    const std::string ownPath = write("own.pmp", own);
    // Named as no bank is: the form inside tells.
    const std::string bank = (folder_ / "synth.bank").string();
    WriteFileAtomically(
        bank, test::SoundFont({{"Organ", 16, 0, 0}, {"Room", 8, 128, 0}, {"Grand", 0, 0, 0}}));

    TMidiOut port(std::make_unique<TBankDevice>(bank), TDeviceSettings{});
    port.SetPatchFolder(folder_);
    ASSERT_EQ(port.PatchList().Count(), 3);
    EXPECT_EQ(port.PatchList().Entry(0).Name, "Grand");  // sorted as an import is
    EXPECT_EQ(port.PatchName(16, 0, 0, 0), "Organ");
    // MSB 1 with LSB 0 is SoundFont bank 128, so the drum preset "Room" answers.
    EXPECT_EQ(port.PatchName(8, 1, 0, 9), "Room");
    EXPECT_TRUE(port.PatchListProblem().empty());

    // A patch file of the port's own wins.
    port.Settings.PatchFile = ownPath;
    EXPECT_EQ(port.PatchName(0, 0, 0, 0), "Own Piano");

    // A bank that cannot be read leaves the default list, and says why.
    WriteFileAtomically(bank, bytesOf({'R', 'I', 'F', 'F', 100, 0, 0, 0, 's', 'f', 'b', 'k'}));
    TMidiOut broken(std::make_unique<TBankDevice>(bank), TDeviceSettings{});
    broken.SetPatchFolder(folder_);
    EXPECT_EQ(broken.PatchName(0, 0, 0, 0), "Default Piano");
    EXPECT_NE(broken.PatchListProblem().find("is damaged"), std::string::npos)
        << broken.PatchListProblem();
    // A device without a bank uses the default list.
    TMidiOut plain(std::make_unique<TCaptureDevice>((folder_ / "capture.txt").string()),
                   TDeviceSettings{});
    plain.SetPatchFolder(folder_);
    EXPECT_EQ(plain.PatchName(0, 0, 0, 0), "Default Piano");
}

}  // namespace
}  // namespace cadenzo
