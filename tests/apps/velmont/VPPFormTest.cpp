// The voice/patch/preset editor's window: its caption and questions, the number fields with
// their "From One" switches, new items, deleting, dragging with one-keystroke undo, importing
// banks, the General MIDI families, the default list, and the voice chooser on the list.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "apps/velmont/VPPForm.h"
#include "apps/widgets/PatchChooser.h"
#include "apps/widgets/PatchView.h"
#include "core/FileIO.h"
#include "tests/apps/FakePrompts.h"
#include "tests/patches/BankBuilders.h"

namespace cadenzo {
namespace {

// Folder "Keys" { Grand, Electric }, Organ, Folder "Kits" { Standard }
TPatchList sampleList() {
    // Indices used throughout: 0 Keys, 1 Grand, 2 Electric, 3 Organ, 4 Kits, 5 Standard. The first
    // argument of Make and Folder is the level.
    TPatchList list;
    list.Add("Keys", patchkey::Folder(1));
    list.Add("Grand", patchkey::Make(2, false, 0, 0, 0));
    list.Add("Electric", patchkey::Make(2, false, 4, 0, 0));
    list.Add("Organ", patchkey::Make(1, false, 16, 0, 0));
    list.Add("Kits", patchkey::Folder(1));
    list.Add("Standard", patchkey::Make(2, true, 0, 127, 0));
    return list;
}

// Writes one line per entry, indented two spaces per level below 1. For example, Grand at level 2
// becomes "  Grand\n".
std::string outline(const TPatchList& list) {
    std::string text;
    for (const TPatchEntry& e : list.Entries())
        text +=
            std::string(2 * static_cast<size_t>(patchkey::Level(e.Key) - 1), ' ') + e.Name + "\n";
    return text;
}

class VPPFormTest : public testing::Test {
protected:
    // The fake prompts record every question, error and file name asked for and answer from queued
    // replies. fake_ keeps a plain pointer because ownership moves into the form.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        form_ = std::make_unique<TVPPForm>(dir_.path());
        auto prompts = std::make_unique<test::TFakePrompts>();
        fake_ = prompts.get();
        form_->SetPrompts(std::move(prompts));
    }
    QString path(const char* name) const { return dir_.filePath(name); }
    QString writeList(const char* name, const TPatchList& list) const {
        list.SaveToFile(path(name).toStdString());
        return path(name);
    }
    // Each call writes a fresh sample.pmp and opens it, so every case starts from the unmodified
    // list.
    void openSample() { ASSERT_TRUE(form_->OpenFile(writeList("sample.pmp", sampleList()))); }
    uint32_t keyOf(int node) const { return form_->Tree().Entry(node).Key; }

    QTemporaryDir dir_;
    std::unique_ptr<TVPPForm> form_;
    test::TFakePrompts* fake_ = nullptr;
};

TEST_F(VPPFormTest, TheCaptionAndTheSaveQuestionNameTheList) {
    EXPECT_EQ(form_->Caption(), "Voice/Patch/Preset... Editor - Untitled");
    openSample();
    EXPECT_EQ(form_->Caption(), "Voice/Patch/Preset... Editor - sample.pmp");
    EXPECT_EQ(form_->View()->topLevelItemCount(), 3);
    EXPECT_FALSE(form_->Modified());

    form_->SelectNode(3);
    form_->Rename(3, "Church Organ");
    EXPECT_TRUE(form_->Modified());
    // Cancel at the save question must keep the rename and the list. Yes then saves into
    // sample.pmp before the list is emptied, which the reload below confirms.
    fake_->YesNoCancel = {TPrompts::Cancel};
    form_->Action("fileNewEmpty")->trigger();
    EXPECT_EQ(fake_->Asked, QStringList{"question: Save Changes to " + path("sample.pmp")});
    EXPECT_EQ(form_->Tree().Entry(3).Name, "Church Organ");  // cancelled: nothing lost

    fake_->YesNoCancel = {TPrompts::Yes};
    form_->Action("fileNewEmpty")->trigger();
    EXPECT_EQ(form_->Tree().Count(), 0);
    TPatchList saved;
    saved.LoadFromFile(path("sample.pmp").toStdString(), {});
    EXPECT_EQ(saved.Entry(3).Name, "Church Organ");

    // After a new empty list the document has no file name, so the question names no path.
    // Answering No discards the new item.
    form_->NewItem();
    fake_->Asked.clear();
    fake_->YesNoCancel = {TPrompts::No};
    form_->Action("fileNewEmpty")->trigger();
    EXPECT_EQ(fake_->Asked, QStringList{"question: Save Changes"});
}

TEST_F(VPPFormTest, TypedNumbersAreStoredByTheFieldRule) {
    // Each case gives the field, its From One switch, the text typed and the byte expected in the
    // key. For example, "1" counted from one stores 0, an empty field stores 255, "129" from one
    // is out of range and changes nothing, and "0" from one is below range.
    const struct {
        TPatchField Field;
        bool FromOne;
        const char* Text;
        int Stored;  // the byte after typing; -2: unchanged
    } cases[] = {
        {pfProgram, true, "1", 0},     {pfProgram, true, "", 255},   {pfProgram, false, "1", 1},
        {pfProgram, true, "128", 127}, {pfProgram, true, "129", -2}, {pfProgram, false, "0", 0},
        {pfBankMsb, false, "x1", -2},  {pfBankMsb, true, "0", -2},   {pfBankLsb, false, " 12 ", 12},
        {pfBankMsb, false, "", 255},   {pfBankLsb, true, "3", 2},    {pfBankLsb, false, " ", -2},
    };
    // Indexed by the field's enum value, this gives the bit position of the field's byte in the
    // key. For example, Electric's program 4 is read as (key >> 16) & 0xFF = 4.
    const int shift[] = {16, 24, 8};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + (c.FromOne ? " from one" : ""));
        // Reopening per case resets both the key and the Modified flag, so one case cannot leak
        // into the next.
        openSample();
        form_->SelectNode(2);  // Electric: program 4, banks 0
        const int before = static_cast<int>((keyOf(2) >> shift[c.Field]) & 0xFF);
        form_->FromOneBox(c.Field)->setChecked(c.FromOne);
        form_->TypeNumber(c.Field, c.Text);
        const int after = static_cast<int>((keyOf(2) >> shift[c.Field]) & 0xFF);
        EXPECT_EQ(after, c.Stored == -2 ? before : c.Stored);
        // Only a stored value that differs from the old one marks the list modified. Typing the
        // same number does not.
        EXPECT_EQ(form_->Modified(), c.Stored != -2 && c.Stored != before);
        // The level byte must survive every number typed, or the entry would move in the tree.
        EXPECT_EQ(patchkey::Level(keyOf(2)), 2);
    }
    // Typed into the field, key by key, with the value stored as it goes.
    openSample();
    form_->SelectNode(1);
    QLineEdit* field = form_->NumberField(pfProgram);
    // Selecting all first makes the typed keys replace the "0". The key is stored after each
    // keystroke (4, then 42), yet one undo returns to 0.
    field->selectAll();
    QTest::keyClicks(field, "42");
    EXPECT_EQ(patchkey::Program(keyOf(1)), 42);
    form_->Undo();
    EXPECT_EQ(patchkey::Program(keyOf(1)), 0);  // one step for the typing

    // Text that is no number is marked until another item is shown.
    form_->TypeNumber(pfBankMsb, "x");
    EXPECT_TRUE(form_->NumberField(pfBankMsb)->styleSheet().contains("red"));
    form_->SelectNode(2);
    EXPECT_TRUE(form_->NumberField(pfBankMsb)->styleSheet().isEmpty());
}

TEST_F(VPPFormTest, FromOneShowsTheNumbersCountedFromOne) {
    openSample();
    form_->SelectNode(2);
    EXPECT_EQ(form_->NumberField(pfProgram)->text(), "4");
    form_->FromOneBox(pfProgram)->setChecked(true);
    // With From One on, the stored program 4 is shown as 5. A folder has no numbers, so its field
    // is empty and Valid is unchecked.
    EXPECT_EQ(form_->NumberField(pfProgram)->text(), "5");
    form_->SelectNode(0);  // a folder: nothing set
    EXPECT_EQ(form_->NumberField(pfProgram)->text(), "");
    EXPECT_FALSE(form_->ValidBox()->isChecked());
}

TEST_F(VPPFormTest, AProgramMakesAFolderAVoiceAndTheDrumSwitchMakesItAKit) {
    openSample();
    // Opening leaves "Keys" selected, so the new item goes after it at the top level and starts as
    // a folder, with no program.
    form_->NewItem();  // after "Keys" at the top: a folder
    const int node = form_->SelectedNode();
    ASSERT_EQ(form_->Tree().Entry(node).Name, "New Item");
    EXPECT_FALSE(form_->ValidBox()->isChecked());
    EXPECT_EQ(TPatchView::ImageOf(form_->View()->currentItem()), TPatchView::imFolder);

    // Setting a program turns the folder into a voice, the drum switch turns it into a kit, and
    // clearing the program makes it a folder again.
    form_->TypeNumber(pfProgram, "25");
    EXPECT_TRUE(form_->ValidBox()->isChecked());
    EXPECT_EQ(TPatchView::ImageOf(form_->View()->currentItem()), TPatchView::imPatch);
    form_->DrumBox()->setChecked(true);
    EXPECT_TRUE(patchkey::Drum(keyOf(node)));
    EXPECT_EQ(TPatchView::ImageOf(form_->View()->currentItem()), TPatchView::imDrumKit);
    form_->DrumBox()->setChecked(false);
    EXPECT_FALSE(patchkey::Drum(keyOf(node)));
    form_->TypeNumber(pfProgram, "");
    EXPECT_EQ(TPatchView::ImageOf(form_->View()->currentItem()), TPatchView::imFolder);
}

TEST_F(VPPFormTest, NewItemsGoWhereTheCommandSaysAndDeleteAsksFirst) {
    openSample();
    form_->SelectNode(0);
    // A new child of "Keys" goes after its two voices, at node 3. Insert on node 3 then puts a
    // second new item in front of it, as the outline shows.
    form_->Action("editNewChild")->trigger();
    EXPECT_EQ(form_->SelectedNode(), 3);
    form_->SelectNode(3);
    form_->Action("editInsert")->trigger();
    EXPECT_EQ(outline(form_->Tree().List()),
              "Keys\n  Grand\n  Electric\n  New Item\n  New Item\nOrgan\nKits\n  Standard\n");

    form_->SelectNode(0);
    // The first "No" keeps all eight entries. The second question, answered "Yes", removes "Keys"
    // with its four children, and the selection moves to "Organ", now node 0.
    fake_->YesNo = {false, true};
    form_->DeleteSelected();
    EXPECT_EQ(form_->Tree().Count(), 8);
    form_->DeleteSelected();
    EXPECT_EQ(fake_->Asked, (QStringList{"question: Delete Keys", "question: Delete Keys"}));
    EXPECT_EQ(outline(form_->Tree().List()), "Organ\nKits\n  Standard\n");
    EXPECT_EQ(form_->SelectedNode(), 0);
}

TEST_F(VPPFormTest, ADraggedFolderDroppedInTheWrongPlaceCostsOneKeystroke) {
    openSample();
    form_->show();
    form_->activateWindow();
    // The window must be active and the view focused so that Ctrl+Z and Ctrl+Shift+Z reach the
    // form's shortcuts.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    form_->View()->setFocus();
    const std::string before = outline(form_->Tree().List());
    form_->View()->ItemOfEntry(4)->setExpanded(true);  // "Kits" open
    // The third argument puts the dragged folder into the target rather than beside it. After the
    // move, "Kits" sits at node 3.
    ASSERT_TRUE(form_->MoveNode(4, 0, true));          // "Kits" into "Keys"
    EXPECT_EQ(outline(form_->Tree().List()),
              "Keys\n  Grand\n  Electric\n  Kits\n    Standard\nOrgan\n");
    // The folder stays open where it went, and the one it went into opens.
    EXPECT_TRUE(form_->View()->ItemOfEntry(3)->isExpanded());
    EXPECT_TRUE(form_->View()->ItemOfEntry(0)->isExpanded());
    EXPECT_EQ(form_->SelectedNode(), 3);
    // Node 1 lies inside node 0, so this move is refused.
    EXPECT_FALSE(form_->MoveNode(0, 1, false));  // into itself

    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(outline(form_->Tree().List()), before);
    // One undo restores the outline, the saved state (so Modified is false), the old selection and
    // the open folder. Redo then moves "Kits" back to node 3, and the undo action is named after
    // the move.
    EXPECT_FALSE(form_->Modified());  // back as it was saved
    EXPECT_EQ(form_->SelectedNode(), 4);
    EXPECT_TRUE(form_->View()->ItemOfEntry(4)->isExpanded());
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form_->Tree().Entry(3).Name, "Kits");
    EXPECT_EQ(form_->Action("editUndo")->text(), "&Undo Move");
}

TEST_F(VPPFormTest, AnImportedBankIsANewSortedListToSave) {
    const QString bank = path("voices.sf2");
    // The bank holds three presets. After import the outline shows them reordered and with the
    // trailing space cut from "Strings ".
    WriteFileAtomically(
        bank.toStdString(),
        test::SoundFont({{"Room", 8, 128, 0}, {"Strings ", 48, 0, 0}, {"Piano", 0, 0, 0}}));
    openSample();
    ASSERT_TRUE(form_->ImportFile(bank));
    EXPECT_EQ(outline(form_->Tree().List()), "Piano\nStrings\nRoom\n");
    EXPECT_TRUE(form_->Modified());
    // The import is an unsaved new list, so the caption shows Untitled and saving asks for a name,
    // with the file type and a suggested name in the question.
    EXPECT_EQ(form_->Caption(), "Voice/Patch/Preset... Editor - Untitled");
    EXPECT_EQ(form_->View()->topLevelItemCount(), 3);
    fake_->SaveNames = {path("voices.pmp")};
    ASSERT_TRUE(form_->Save());
    EXPECT_EQ(fake_->Asked.back(), "save: Voice/Patch/Preset... File|pmp|voices.pmp");
    TPatchList saved;
    saved.LoadFromFile(path("voices.pmp").toStdString(), {});
    EXPECT_EQ(saved, form_->Tree().List());

    // A bank that cannot be read leaves the list as it was.
    const QString broken = path("broken.dls");
    // The RIFF header claims 99 bytes of content, but only 4 bytes follow it. The import fails
    // with one "is damaged" error and leaves both the list and the file name as they were.
    WriteFileAtomically(broken.toStdString(), {'R', 'I', 'F', 'F', 99, 0, 0, 0});
    EXPECT_FALSE(form_->ImportFile(broken));
    ASSERT_EQ(fake_->Errors.size(), 1);
    EXPECT_TRUE(fake_->Errors.front().contains("is damaged"))
        << fake_->Errors.front().toStdString();
    EXPECT_EQ(form_->Tree().Count(), 3);
    EXPECT_EQ(form_->FileName(), path("voices.pmp"));
}

TEST_F(VPPFormTest, TheCorpusBanksImportIntoTheEditor) {
    const std::string banks = std::string(CADENZO_CORPUS_DIR) + "/banks/";
    // The shared corpus is optional, so without it the test is skipped rather than failed.
    if (!std::filesystem::exists(banks)) GTEST_SKIP() << "no shared corpus at " << banks;
    ASSERT_TRUE(form_->ImportFile(QString::fromStdString(banks + "crafted__gm-sampler.dls")));
    EXPECT_EQ(form_->Tree().Count(), 17);
    form_->Action("editCategories")->trigger();
    EXPECT_EQ(form_->View()->topLevelItemCount(), 17);  // 16 families and the drum kit
    EXPECT_EQ(form_->View()->topLevelItem(16)->text(0), "Sampler Drum Kit");
    ASSERT_TRUE(form_->ImportFile(QString::fromStdString(banks + "kode54__florestan-subset.sf2")));
    EXPECT_EQ(form_->Tree().Entry(0).Name, "Piano");
    EXPECT_EQ(form_->Tree().Count(), 17);
}

TEST_F(VPPFormTest, GeneralMidiCategoriesLeaveDrumsAndFoldersAlone) {
    openSample();
    // Grand and Electric go into a new "Piano" folder and Organ into an "Organ" folder. "Keys"
    // stays as an empty folder, and the kit stays untouched. One undo restores the sample.
    form_->Action("editCategories")->trigger();
    EXPECT_EQ(outline(form_->Tree().List()),
              "Piano\n  Grand\n  Electric\nOrgan\n  Organ\nKeys\nKits\n  Standard\n");
    form_->Action("editUndo")->trigger();
    EXPECT_EQ(outline(form_->Tree().List()), outline(sampleList()));
}

TEST_F(VPPFormTest, ClearAndZeroAllBanks) {
    openSample();
    // Clearing leaves the bank fields empty while the voice stays valid. Zeroing then also sets
    // Standard's bank MSB, 127 before, to 0.
    form_->Action("editClearBanks")->trigger();
    form_->SelectNode(1);
    EXPECT_EQ(form_->NumberField(pfBankMsb)->text(), "");
    EXPECT_TRUE(form_->ValidBox()->isChecked());
    form_->Action("editZeroBanks")->trigger();
    EXPECT_EQ(form_->NumberField(pfBankLsb)->text(), "0");
    EXPECT_EQ(patchkey::BankMsb(keyOf(5)), 0);
}

TEST_F(VPPFormTest, DefaultLoadsTheProgramFoldersList) {
    form_->Action("fileNewDefault")->trigger();
    // Without vpp.dfl in the form's folder, one error names the missing file. Once it is written,
    // it loads unmodified and without a file name.
    ASSERT_EQ(fake_->Errors.size(), 1);
    EXPECT_TRUE(fake_->Errors.front().contains("vpp.dfl"));
    writeList("vpp.dfl", sampleList());
    form_->Action("fileNewDefault")->trigger();
    EXPECT_EQ(form_->Tree().List(), sampleList());
    EXPECT_TRUE(form_->FileName().isEmpty());  // saving never overwrites the default
    EXPECT_FALSE(form_->Modified());
}

TEST_F(VPPFormTest, TestShowsTheListInTheVoiceChooser) {
    openSample();
    form_->SelectNode(2);
    QStringList shown;
    // Stands in for running the chooser: it records the title and the entry the chooser starts on
    // (the selected node 2), picks "Organ", and accepts.
    form_->RunChooser = [&](TPatchChooser& chooser) {
        shown << chooser.windowTitle() << QString::number(chooser.View().CurrentEntry());
        chooser.View().SelectEntry(3);
        chooser.accept();
        return chooser.result();
    };
    form_->Action("editTest")->trigger();
    EXPECT_EQ(shown, (QStringList{"Select Voice/Patch/Preset...", "2"}));
    EXPECT_EQ(form_->statusBar()->currentMessage(),
              "Chosen: Organ (program 16, bank MSB 0, bank LSB 0)");
}

}  // namespace
}  // namespace cadenzo
