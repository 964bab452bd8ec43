// cadenzo-cli qs300: listing a port's user voices, editing them as the voice editor does, saving
// them to a library, and refusing what a voice cannot take without touching OUT.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/FileIO.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/seq/Song.h"
#include "xg/QS300Edit.h"

namespace cadenzo {
namespace {

using test::RunCommandLine;
using test::TCliRun;

// A voice dump for the slot: the template named, elements 1 and 2 on, element 2 on wave 38
// ("Brite"); element 1 keeps the template's wave 0, which the list does not name.
TQS300Dump voice(int slot, const char* name) {
    // The dump is taken from the slot that was selected. Slots count from 0 here, so slots 4 and 7
    // list as voices 5 and 8.
    TQS300Edit voices;
    voices.SelectVoice(slot);
    voices.SetVoiceName(name);
    voices.SetElementEnabled(1, true);
    voices.SetElementEnabled(2, true);
    voices.SetWave(2, 38);
    return *voices.VoiceDump(slot);
}

class QS300Cli : public test::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        test::TSong song;
        // A system exclusive message at tick 0, ahead of the two voice dumps.
        song.On(0).SysExAt(0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
        const TQS300Dump five = voice(4, "SevenCh"), eight = voice(7, "Organ");
        // The dumps go in at ticks 10 and 20, after the message at tick 0.
        song.Add(std::make_unique<TSysExEvent>(five, 10));
        song.Add(std::make_unique<TSysExEvent>(eight, 20));
        // A note on track 1, so the song has content past the dumps.
        song.On(1).Note(1920, 60, 480);
        WriteFileAtomically(path("in.mid"), song.Bytes());
    }
    TCliRun qs300(std::vector<std::string> more) {
        std::vector<std::string> args = {"qs300"};
        args.insert(args.end(), more.begin(), more.end());
        return RunCommandLine(args);
    }
};

TEST_F(QS300Cli, ListsTheVoicesInSlotOrder) {
    const TCliRun r = qs300({path("in.mid")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The fields are slot and name, the enabled elements, the level 80, then each enabled
    // element's wave. Element 1's wave has no name in the list, so its number 0 prints.
    EXPECT_EQ(r.Out,
              "5 - SevenCh\t1 2\t80\t0\tBrite\n"
              "8 - Organ\t1 2\t80\t0\tBrite\n");
}

TEST_F(QS300Cli, EditsAsTheVoiceEditorDoesAndWritesTheVoicesBack) {
    // The edits on voice 5 are: rename it, set the level to 100, turn element 2 off and element 3
    // on, put Honky on element 3, and set element 1's Element Level to 90. The level 90 does not
    // show in the listing. The last edit copies voice 5's elements into voice 1.
    TCliRun r = qs300({path("in.mid"),
                       path("out.mid"),
                       "--name",
                       "5",
                       "Strings",
                       "--level",
                       "5",
                       "100",
                       "--element",
                       "5",
                       "2",
                       "off",
                       "--element",
                       "5",
                       "3",
                       "on",
                       "--wave",
                       "5",
                       "3",
                       "Honky",
                       "--set",
                       "5",
                       "1",
                       "Element Level",
                       "90",
                       "--copy-elements",
                       "5",
                       "1"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = qs300({path("out.mid")});
    // Voice 1 took element 3 as its element 1 (and element 4, off, as element 2); its name got
    // the "B".
    EXPECT_EQ(r.Out,
              "1 - StringsB\t1\t100\tHonky\n"
              "5 - Strings\t1 3\t100\t0\tHonky\n"
              "8 - Organ\t1 2\t80\t0\tBrite\n");
}

TEST_F(QS300Cli, RefusesWhatAVoiceCannotTakeAndWritesNothing) {
    // The same system exclusive message the song opens with. --load-voice refuses it and names the
    // file.
    WriteFileAtomically(path("not-a-voice.syx"),
                        std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    struct TCase {
        std::vector<std::string> edit;
        const char* error;
    };
    // Each case must fail, name its reason, and leave no out.mid behind. The message for the
    // 13-character name is checked only for the 10 it contains. Copying from slot 2 fails because
    // in.mid fills only slots 5 and 8.
    const TCase cases[] = {
        {{"--set", "5", "1", "Element Level", "128"}, "'128' is not a value of Element Level"},
        {{"--set", "5", "1", "Loudness", "1"}, "No element parameter 'Loudness'"},
        {{"--wave", "5", "1", "Kazoo"}, "No wave 'Kazoo'"},
        {{"--level", "33", "1"}, "the voice slot must be a whole number from 1 to 32"},
        {{"--name", "5", "Much Too Long"}, "10"},
        {{"--element", "5", "5", "on"}, "the element must be a whole number from 1 to 4"},
        {{"--copy-elements", "2", "3"}, "the slot is empty"},
        {{"--load-voice", path("not-a-voice.syx"), "3"}, "not-a-voice.syx"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = {path("in.mid"), path("out.mid")};
        args.insert(args.end(), c.edit.begin(), c.edit.end());
        const TCliRun r = qs300(args);
        EXPECT_NE(r.Status, 0);
        EXPECT_NE(r.Err.find(c.error), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(path("out.mid")));
    }
}

TEST_F(QS300Cli, SavesTheVoicesToALibraryNeverOverAFile) {
    TCliRun r = qs300({path("in.mid"), "--save-library", path("lib")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Each voice is saved as its name plus .syx in the library folder, which is listed in slot
    // order.
    EXPECT_EQ(r.Out, "5\twritten\t" + path("lib") + "/SevenCh.syx\n8\twritten\t" + path("lib") +
                         "/Organ.syx\n");
    // Each saved file is the full 392-byte voice dump.
    EXPECT_EQ(std::filesystem::file_size(path("lib") + std::string("/Organ.syx")), 392u);
    // A second save finds both files in place and keeps them instead of overwriting.
    r = qs300({path("in.mid"), "--save-library", path("lib")});
    EXPECT_EQ(r.Out, "5\tkept (the file exists)\t" + path("lib") +
                         "/SevenCh.syx\n8\tkept (the file exists)\t" + path("lib") +
                         "/Organ.syx\n");
    // A saved voice loads into another slot of another song.
    r = qs300({path("in.mid"), path("out.mid"), "--load-voice", path("lib") + "/Organ.syx", "2"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The loaded voice keeps its name, elements, level and waves in slot 2.
    EXPECT_NE(qs300({path("out.mid")}).Out.find("2 - Organ\t1 2\t80\t0\tBrite\n"),
              std::string::npos);
}

}  // namespace
}  // namespace cadenzo
