/*
 * Tests the patch chooser dialog against one port whose only device records what it is sent, and a
 * song loaded into a sequencer. The fixture writes a patch list file into a temporary folder,
 * points port 0 at that folder, opens the outputs and then loads the song, so the dialog reads the
 * list from the port when prepared. Each test calls ForTrack and then Prepare, and calls show
 * before any click, since a click is aimed at an item's on-screen rectangle. Auditions are checked
 * twice: as the packed messages the device receives, and as the track's patch in the sequencer,
 * which must come back on Cancel and become one undo step on OK.
 */
#include "apps/seqwidgets/PatchDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "apps/widgets/PatchView.h"
#include "play/MidiOutputs.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

// A device that keeps what it was sent.
class TRecordingDevice final : public TMidiDevice {
public:
    // Holds only a reference, so the vector must outlive the device. The fixture declares sent_
    // before outputs_ for that reason.
    explicit TRecordingDevice(std::vector<uint32_t>& sent) : sent_(sent) {}
    std::string Name() const override { return "Recorder"; }
    // Opening always succeeds, so OpenAll leaves the port usable.
    bool Open(std::string&) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool SendShort(uint32_t packed, std::string&) override {
        // Keeps only the low three bytes, the status and two data bytes, so the results can be
        // compared with cc and pc.
        sent_.push_back(packed & 0xFFFFFF);
        return true;
    }
    bool SendLong(std::span<const uint8_t>, std::string&) override { return true; }

private:
    std::vector<uint32_t>& sent_;
    bool open_ = false;
};

// Packs a control change the way the device sees it: status 0xB0 plus the channel, then the
// controller, then the value. cc(3, 32, 1) is 0x0120B3.
uint32_t cc(int channel, int controller, int value) {
    return 0xB0u | static_cast<uint32_t>(channel) | (static_cast<uint32_t>(controller) << 8) |
           (static_cast<uint32_t>(value) << 16);
}
// A program change has one data byte, so the top byte stays zero. pc(3, 48) is 0x30C3.
uint32_t pc(int channel, int program) {
    return 0xC0u | static_cast<uint32_t>(channel) | (static_cast<uint32_t>(program) << 8);
}

// A song whose track 1 plays program 4 on channel 3 (no bank), and a port whose patch list
// has a folder, a voice of that program and two more.
class PatchChooser : public testing::Test {
protected:
    PatchChooser() {
        std::vector<std::unique_ptr<TMidiDevice>> devices;
        devices.push_back(std::make_unique<TRecordingDevice>(sent_));
        outputs_.Rebuild(std::move(devices), TOutputSettings{});
        TPatchList list;
        list.Add("Keys", patchkey::Folder(1));
        list.Add("E.Piano", patchkey::Make(2, false, 4, 0, 0));
        list.Add("Organ", patchkey::Make(2, false, 16, 8, 1));
        list.Add("Strings", patchkey::Make(1, false, 48, -1, -1));
        // The folder name includes the test run's random seed, so each seed uses its own folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("patch-dlg-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(folder_);
        list.SaveToFile((folder_ / DefaultPatchFileName).string());
        // The port must know its patch folder before Prepare reads the list from it.
        outputs_.Port(0).SetPatchFolder(folder_);
        outputs_.OpenAll();

        test::TSong song;
        song.On(1).Channel(3).Name("Keys").Program(0, 4).Note(10, 60, 100);
        song.LoadInto(seq_);
    }
    // Removes the patch folder and the file written into it.
    ~PatchChooser() override { std::filesystem::remove_all(folder_); }

    TTrack& track() { return seq_.Track(1); }
    // Clicks the centre of the item's rectangle in the viewport, as a user would. This needs the
    // dialog shown so the rectangle is laid out.
    void clickEntry(TPatchDlg& dialog, int entry) {
        QTreeWidgetItem* item = dialog.View().ItemOfEntry(entry);
        const QRect rect = dialog.View().visualItemRect(item);
        QTest::mouseClick(dialog.View().viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Declared before outputs_, so the recording device's reference stays valid for as long as the
    // outputs exist.
    std::vector<uint32_t> sent_;
    TMidiOutputs outputs_;
    TMidiSeq seq_;
    std::filesystem::path folder_;
};

// The track plays program 4 with no bank, so E.Piano, entry 1, is current. The folder shows open,
// Organ sits under it, and Strings is at the top level.
TEST_F(PatchChooser, OpensOnTheTrackOwnVoiceWithItsCaption) {
    TPatchDlg dialog(outputs_);
    dialog.ForTrack(seq_, track());
    dialog.Prepare();
    EXPECT_EQ(dialog.windowTitle(), "Set Voice/Patch/Preset... for Track Keys (0-4)");
    EXPECT_EQ(dialog.View().CurrentEntry(), 1);
    EXPECT_EQ(TPatchView::ImageOf(dialog.View().ItemOfEntry(0)), TPatchView::imFolderOpen);
    EXPECT_EQ(TPatchView::ImageOf(dialog.View().ItemOfEntry(1)), TPatchView::imPatch);
    EXPECT_EQ(dialog.View().ItemOfEntry(2)->parent(), dialog.View().ItemOfEntry(0));
    EXPECT_EQ(dialog.View().ItemOfEntry(3)->parent(), nullptr);
}

// Clicking Strings, and then Organ, must send a bank select and a program change for each, and
// must change the song's patch live. OK must keep the last one as a single undo step, and undo
// must go back to the track's own voice.
TEST_F(PatchChooser, AClickAuditionsOnThePortAndOkKeepsItAsOneUndoStep) {
    const int undoBefore = seq_.UndoCount();
    TPatchDlg dialog(outputs_);
    dialog.ForTrack(seq_, track());
    dialog.Prepare();
    dialog.show();
    clickEntry(dialog, 3);
    clickEntry(dialog, 2);
    // Strings has no bank, yet both bank select controllers are sent with 0 before program 48.
    // Organ sends MSB 8, LSB 1 and then program 16.
    EXPECT_EQ(sent_, (std::vector<uint32_t>{cc(3, 0, 0), cc(3, 32, 0), pc(3, 48), cc(3, 0, 8),
                                            cc(3, 32, 1), pc(3, 16)}));
    // The song plays with the auditioned voice while the chooser is open.
    EXPECT_EQ(seq_.GetPatch(track()), TPatchDlg::TPatch({16, 8, 1}).Packed());
    dialog.accept();
    ASSERT_TRUE(dialog.Result());
    EXPECT_EQ(*dialog.Result(), TPatchDlg::TPatch({16, 8, 1}));
    // Two auditions and OK add only one undo step.
    EXPECT_EQ(seq_.UndoCount(), undoBefore + 1);
    EXPECT_FALSE(seq_.CommandPending());
    seq_.Undo();
    // 255 in both bank places marks a patch with no bank.
    EXPECT_EQ(seq_.GetPatch(track()), TPatchDlg::TPatch({4, 255, 255}).Packed());
}

// Typing in the search field leaves the voices whose names hold the text (any case) with their
// folders; the first becomes current, unplayed, and OK takes it. An empty field shows all.
TEST_F(PatchChooser, TheSearchFieldFiltersTheTreeByNameAndOkTakesTheFirstFound) {
    TPatchDlg dialog(outputs_);
    dialog.ForTrack(seq_, track());
    dialog.Prepare();
    dialog.show();
    // Lists which of the four entries are not hidden.
    auto shown = [&] {
        std::vector<int> entries;
        for (int entry = 0; entry < 4; ++entry)
            if (!dialog.View().ItemOfEntry(entry)->isHidden()) entries.push_back(entry);
        return entries;
    };
    // Matching ignores case, so "orG" finds Organ and keeps its folder. Organ becomes current
    // without any message being sent.
    QTest::keyClicks(&dialog.SearchField(), "orG");
    EXPECT_EQ(shown(), (std::vector<int>{0, 2}));
    EXPECT_EQ(dialog.View().CurrentEntry(), 2);
    EXPECT_TRUE(sent_.empty());
    dialog.SearchField().setText("s");
    EXPECT_EQ(shown(), (std::vector<int>{3}));  // "Keys" holds an s but no voice under it does
    dialog.SearchField().setText("zither");
    EXPECT_TRUE(shown().empty());
    dialog.SearchField().clear();
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));

    // OK takes the first voice the filter left as current, even though it was never clicked.
    QTest::keyClicks(&dialog.SearchField(), "organ");
    dialog.accept();
    ASSERT_TRUE(dialog.Result());
    EXPECT_EQ(*dialog.Result(), TPatchDlg::TPatch({16, 8, 1}));
}

// Auditions move the song's patch. Cancel must restore it without an undo step and send the
// track's own program again.
TEST_F(PatchChooser, CancelTakesTheAuditionsBackAndResendsTheTrackVoice) {
    const int undoBefore = seq_.UndoCount();
    const uint32_t before = seq_.GetPatch(track());
    TPatchDlg dialog(outputs_);
    dialog.ForTrack(seq_, track());
    dialog.Prepare();
    dialog.show();
    clickEntry(dialog, 2);
    // Releasing Down on the next voice plays it as well.
    QTest::keyClick(&dialog.View(), Qt::Key_Down);
    ASSERT_EQ(dialog.View().CurrentEntry(), 3);
    ASSERT_FALSE(sent_.empty());
    // Strings, entry 3, has program 48.
    EXPECT_EQ(sent_.back(), pc(3, 48));
    EXPECT_EQ(seq_.GetPatch(track()), TPatchDlg::TPatch({48, 255, 255}).Packed());
    // Cleared so that only what Cancel sends is checked.
    sent_.clear();
    dialog.reject();
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(seq_.GetPatch(track()), before);
    EXPECT_EQ(seq_.UndoCount(), undoBefore);
    EXPECT_FALSE(seq_.CommandPending());
    // Only what the track has: no bank select, the program.
    EXPECT_EQ(sent_, std::vector<uint32_t>{pc(3, 4)});
}

// After an audition, OK with the folder heading selected gives no result, and the audition is
// taken back.
TEST_F(PatchChooser, OkOnAFolderHeadingLeavesThePatchAlone) {
    TPatchDlg dialog(outputs_);
    dialog.ForTrack(seq_, track());
    dialog.Prepare();
    dialog.show();
    clickEntry(dialog, 2);
    dialog.View().SelectEntry(0);
    dialog.accept();
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(seq_.GetPatch(track()), TPatchDlg::TPatch({4, 255, 255}).Packed());
    EXPECT_FALSE(seq_.CommandPending());
}

}  // namespace
}  // namespace cadenzo
