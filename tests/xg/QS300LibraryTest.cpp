// The QS300 voice library: saving never overwrites, listing shows only what can be a voice,
// reading refuses what is not one, and the selection dialogue tries voices out before OK takes
// one and Cancel puts the slot's own voice back.

#include "xg/QS300Library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "xg/QS300Edit.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

using Message = std::vector<uint8_t>;

// Writes the name over the template's zero bytes without padding, so the rest of the field stays
// zero and the name later reads back unpadded, unlike songVoice's space-padded names.
TQS300Dump namedVoice(const char* name, int level = 80) {
    TQS300Dump dump = QS300Template();
    for (int i = 0; name[i]; ++i)
        dump[static_cast<size_t>(QS300NameOffset + i)] = static_cast<uint8_t>(name[i]);
    dump[QS300LevelOffset] = static_cast<uint8_t>(level);
    return dump;
}

class QS300LibraryTest : public testing::Test {
protected:
    // Each test gets its own empty folder named after the test, so leftovers from other tests or
    // runs cannot be found.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("cadenzo-qs300-") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Adds owner permissions back to the test folder before removing it.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    fs::path write(const fs::path& name, std::span<const uint8_t> bytes) const {
        const fs::path path = dir_ / name;
        // Creates missing parent folders, so names such as "A/x/y/Deeper.syx" build a tree.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path dir_;
};

TEST_F(QS300LibraryTest, SavesEachVoiceUnderItsTrimmedNameAndNeverOverwrites) {
    TQS300Edit voices;
    // "  Piano" and "Piano   " both trim to Piano, slot 5 has no name, Strings meets an existing
    // file, and the slash in AC/DC is not allowed in a file name.
    voices.AttachVoice(0, namedVoice("  Piano", 90));
    voices.AttachVoice(2, namedVoice("Piano   ", 10));  // the same name once trimmed
    voices.AttachVoice(5, QS300Template());             // no name
    voices.AttachVoice(7, namedVoice("Strings"));
    voices.AttachVoice(9, namedVoice("AC/DC"));
    const Message existing{'k', 'e', 'e', 'p'};
    const fs::path library = dir_ / "QS300";
    write("QS300/Strings.syx", existing);

    const auto saved = SaveVoicesToLibrary(voices, library);
    // One result per voice, in slot order: slot 2 is Kept because slot 0 wrote Piano.syx earlier
    // in the same call, slot 7 because Strings.syx was already there.
    ASSERT_EQ(saved.size(), 5u);
    const std::pair<int, TQS300SavedVoice::TOutcome> expected[] = {{0, TQS300SavedVoice::Written},
                                                                   {2, TQS300SavedVoice::Kept},
                                                                   {5, TQS300SavedVoice::Unnamed},
                                                                   {7, TQS300SavedVoice::Kept},
                                                                   {9, TQS300SavedVoice::Written}};
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(saved[i].Slot, expected[i].first);
        EXPECT_EQ(saved[i].Outcome, expected[i].second) << saved[i].Slot;
    }
    // A kept voice still reports the file it would have used; AC/DC's slash becomes an underscore.
    EXPECT_EQ(saved[0].File, library / "Piano.syx");
    EXPECT_EQ(saved[1].File, library / "Piano.syx");
    EXPECT_EQ(saved[4].File, library / "AC_DC.syx");

    // The first Piano, with its voice number and a right checksum; Strings untouched.
    const Message piano = ReadWholeFile(library / "Piano.syx");
    const auto dump = voices.VoiceDump(0);
    EXPECT_EQ(piano, Message(dump->begin(), dump->end()));
    EXPECT_EQ(piano[QS300LevelOffset], 90);
    // The four bytes already in Strings.syx survive untouched.
    EXPECT_EQ(ReadWholeFile(library / "Strings.syx"), existing);
    EXPECT_EQ(ReadQS300VoiceFile(library / "Piano.syx"), *dump);

    // Saving again keeps everything.
    for (const auto& again : SaveVoicesToLibrary(voices, library))
        EXPECT_NE(again.Outcome, TQS300SavedVoice::Written) << again.Slot;
}

TEST_F(QS300LibraryTest, AVoiceThatCannotBeWrittenIsReportedInWords) {
    TQS300Edit voices;
    voices.AttachVoice(1, namedVoice("Bass"));
    write("file", Message{1});
    try {
        // The library path runs through a regular file, so the folder cannot be made and the call
        // throws instead of returning results.
        SaveVoicesToLibrary(voices, dir_ / "file" / "QS300");
        ADD_FAILURE() << "a library inside a file";
    } catch (const ECadenzoError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Cannot make the voice library folder"));
    }

    // A superuser is not stopped by the folder's permissions, so the refused write would not
    // happen.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write into any folder";
    const fs::path library = dir_ / "locked";
    fs::create_directories(library);
    // Read and search only: the folder can be listed but no file can be created in it.
    fs::permissions(library, fs::perms::owner_read | fs::perms::owner_exec);
    const auto saved = SaveVoicesToLibrary(voices, library);
    // Permissions are restored before the asserts, so a failing assert cannot leave the folder
    // locked.
    fs::permissions(library, fs::perms::owner_all);
    ASSERT_EQ(saved.size(), 1u);
    // A failed write comes back as an outcome with a message naming the file, not as an exception.
    EXPECT_EQ(saved[0].Outcome, TQS300SavedVoice::Failed);
    EXPECT_THAT(saved[0].Message, HasSubstr("Bass.syx"));
}

TEST_F(QS300LibraryTest, ListsSortedFoldersAndOnlyWhatCanBeAVoice) {
    const TQS300Dump voice = namedVoice("Any");
    // Only 392-byte files with a .syx extension in any letter case count; the 391- and 393-byte
    // files, the .txt, the file without extension and the folder named Folder.syx are left out.
    write("Good.syx", voice);
    write("upper.SYX", voice);
    write("Also.Syx", voice);
    write("Short.syx", std::span(voice).first(391));
    write("Long.syx", Message(393, 0));
    write("Other.txt", voice);
    write("noextension", voice);
    write("b/Deep.syx", voice);
    write("A/x/y/Deeper.syx", voice);
    fs::create_directories(dir_ / "c");
    fs::create_directories(dir_ / "Folder.syx");
    // The link under c points back to the top folder, making a loop.
    fs::create_symlink(dir_, dir_ / "c" / "loop");  // back to the top: entered once

    // QS300LibraryVoices lists the top folder only: the files in b and A/x/y are not included.
    const auto voices = QS300LibraryVoices(dir_);
    std::vector<std::string> names;
    for (const auto& v : voices) {
        names.push_back(v.Name);
        EXPECT_EQ(v.File.parent_path(), dir_);
    }
    EXPECT_THAT(names, ElementsAre("Also", "Good", "upper"));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(QS300LibraryVoices(dir_ / "missing").empty());

    const TQS300LibraryFolder tree = QS300LibraryTree(dir_);
    EXPECT_EQ(tree.Path, dir_);
    std::vector<std::string> top;
    for (const auto& folder : tree.Folders)
        top.push_back(folder.Name);
    // Folders sort without regard to letter case: a plain byte order would put Folder.syx before b
    // and c.
    EXPECT_THAT(top, ElementsAre("A", "b", "c", "Folder.syx"));
    ASSERT_EQ(tree.Folders[0].Folders.size(), 1u);
    EXPECT_EQ(tree.Folders[0].Folders[0].Name, "x");
    // The tree nests as deep as the folders do, each node carrying its full path.
    EXPECT_EQ(tree.Folders[0].Folders[0].Folders[0].Path, dir_ / "A" / "x" / "y");
    // The link leads back to a folder already shown: listed, not entered again.
    ASSERT_EQ(tree.Folders[2].Folders.size(), 1u);
    EXPECT_TRUE(tree.Folders[2].Folders[0].Folders.empty());
}

TEST_F(QS300LibraryTest, ReadingRefusesWhatIsNotAVoiceDump) {
    const TQS300Dump voice = namedVoice("Good");
    Message wrongModel(voice.begin(), voice.end());
    // 4C in byte 3 is another model, and a data byte of 0x90 at byte 100 has its top bit set.
    wrongModel[3] = 0x4C;
    Message highByte(voice.begin(), voice.end());
    highByte[100] = 0x90;
    struct Case {
        fs::path file;
        const char* reason;
    };
    const Case cases[] = {
        {write("short.syx", std::span(voice).first(100)), "it holds 100 bytes"},
        {write("long.syx", Message(5000, 0xF0)), "longer than 392 bytes"},
        {write("empty.syx", {}), "it holds 0 bytes"},
        {write("model.syx", wrongModel), "model 4C"},
        {write("high.syx", highByte), "byte 100"},
        {dir_, "not a file"},
        {dir_ / "missing.syx", "Cannot open"},
    };
    // Every refusal names the file and says why: too short, longer than a dump, another model, a
    // bad byte, a folder that is not a file, or a file that cannot be opened.
    for (const Case& c : cases) {
        try {
            ReadQS300VoiceFile(c.file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const ECadenzoError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.file.filename().string()));
            EXPECT_THAT(error.what(), HasSubstr(c.reason));
        }
    }
    // A proper dump reads back byte for byte.
    EXPECT_EQ(ReadQS300VoiceFile(write("good.syx", voice)), voice);
}

TEST_F(QS300LibraryTest, FileNamesAreTheTrimmedVoiceName) {
    // Spaces at both ends are trimmed, a slash becomes an underscore, and a name with nothing left
    // gives an empty file name.
    EXPECT_EQ(QS300LibraryFileName("  Warm Pad  "), "Warm Pad.syx");
    EXPECT_EQ(QS300LibraryFileName("1/2 Piano"), "1_2 Piano.syx");
    EXPECT_EQ(QS300LibraryFileName("   "), "");
    EXPECT_EQ(QS300LibraryFileName(""), "");
}

TEST_F(QS300LibraryTest, TheSelectionTriesVoicesOutAndOKTakesTheLastOne) {
    std::vector<Message> sent;
    TQS300Edit voices([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    const fs::path organ = write("Organ.syx", namedVoice("Organ", 30));
    const fs::path flute = write("Flute.syx", namedVoice("Flute", 40));
    // 392 zero bytes: the right length but no F0 at the start, so selecting it must throw.
    const fs::path broken = write("Broken.syx", Message(392, 0));
    voices.AttachVoice(3, namedVoice("Mine", 50));
    voices.SelectVoice(3);

    TQS300VoiceSelection selection(voices, dir_);
    // Accept needs a voice tried out first.
    EXPECT_FALSE(selection.Accept());  // nothing tried yet
    // Selecting a file sends it at once for slot 3, with the slot's number, the file's level 30
    // and a right checksum, without storing it in the slot.
    ASSERT_TRUE(selection.Select(organ));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][QS300VoiceNumberOffset], 3);
    EXPECT_EQ(sent[0][QS300LevelOffset], 30);
    EXPECT_TRUE(HasValidQS300Checksum(std::span<const uint8_t, 392>(sent[0].data(), 392)));
    // The same file, still selected, is not sent again; another one is, and so is the first
    // once it is selected anew.
    EXPECT_FALSE(selection.Select(organ));
    EXPECT_TRUE(selection.Select(flute));
    // Deselect forgets the selected file, so selecting the organ again sends it again: three sends
    // in all.
    selection.Deselect();
    EXPECT_TRUE(selection.Select(organ));
    EXPECT_EQ(sent.size(), 3u);
    // A broken file changes nothing: the organ stays the one tried out.
    EXPECT_THROW(selection.Select(broken), ECadenzoError);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ((*selection.Auditioned())[QS300LevelOffset], 30);
    // The slot still has its own voice until OK.
    EXPECT_EQ(voices.VoiceLevel(), 50);
    EXPECT_FALSE(voices.Modified());

    // Cancel: the module gets the slot's own voice back.
    selection.Cancel();
    // Cancel sends the stored voice once, level 50.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3][QS300LevelOffset], 50);

    // Accept still works after Cancel: the organ is still the voice tried out, and OK now stores
    // it in slot 3 and marks the editor modified.
    ASSERT_TRUE(selection.Accept());
    EXPECT_EQ(voices.CurrentSlot(), 3);
    EXPECT_EQ(voices.VoiceLevel(), 30);
    // namedVoice left zeros after the name, so it reads back unpadded.
    EXPECT_EQ(voices.VoiceName(), "Organ");
    EXPECT_TRUE(voices.Modified());

    // Into an empty slot, OK makes the slot's voice; Cancel there sends nothing.
    voices.SelectVoice(10);
    TQS300VoiceSelection second(voices, dir_);
    // Slot 10 has no voice, so Cancel has nothing to send back.
    second.Cancel();
    EXPECT_EQ(sent.size(), 4u);
    ASSERT_TRUE(second.Select(flute));
    EXPECT_EQ(sent.back()[QS300VoiceNumberOffset], 10);
    // Read-only makes Accept fail without creating the voice; once cleared, Accept makes slot 10's
    // voice with number byte 10 and the flute's level 40.
    voices.SetReadOnly(true);
    EXPECT_FALSE(second.Accept());
    EXPECT_FALSE(voices.HasVoice(10));
    voices.SetReadOnly(false);
    ASSERT_TRUE(second.Accept());
    ASSERT_TRUE(voices.HasVoice(10));
    EXPECT_EQ((*voices.Voice(10))[QS300VoiceNumberOffset], 10);
    EXPECT_EQ(voices.VoiceLevel(), 40);
}

}  // namespace
}  // namespace cadenzo
