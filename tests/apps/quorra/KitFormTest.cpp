// The kit editor's window and dialogs: captions and the save question, edits of several
// control lines at once, the item dialog's rules, moving lines, and saving without blank rows.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <fstream>

#include "apps/quorra/KitDialogs.h"
#include "apps/quorra/KitForm.h"
#include "apps/quorra/TestControlsForm.h"
#include "core/ControlKinds.h"
#include "core/FileIO.h"
#include "tests/apps/FakePrompts.h"

namespace cadenzo {
namespace {

// Builds a row from a value and a name, leaving every other field at TKitRow's defaults.
TKitRow row(int value, const char* name) {
    TKitRow r;
    r.Value = value;
    r.Name = name;
    return r;
}

// Each test gets a fresh temporary folder and a fresh form. The form's prompts are replaced by
// fakes whose default answer is given as Cancel. The tests set their answers and read back the
// questions and errors they hold.
class KitFormTest : public testing::Test {
protected:
    // Every file goes into dir_, so a folder that could not be made would leave every later path
    // useless.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const char* name) const { return dir_.filePath(name); }
    void writeKit(const QString& file, const TKit& kit) const {
        WriteFileAtomically(file.toStdString(), kit.Save());
    }
    TKit readKit(const QString& file) const {
        TKit kit;
        kit.Load(ReadWholeFile(file.toStdString()));
        return kit;
    }
    void selectLines(std::initializer_list<int> lines) {
        // The selection is cleared first, so only the listed lines end up selected.
        form_.List()->clearSelection();
        for (int line : lines)
            form_.List()->topLevelItem(line)->setSelected(true);
    }
    // Holds the stored rows' names in their stored order, which the line-moving test compares.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const TKitRow& r : form_.Kit().StoredRows())
            all.push_back(r.Name);
        return all;
    }

    QTemporaryDir dir_;
    TKitForm form_;
    // Members are built in declaration order, so form_ exists before its prompts are replaced
    // here.
    test::TFakePrompts& prompts_ = test::FakePromptsOf(form_, TPrompts::Cancel);
};

TEST_F(KitFormTest, TheCaptionNamesTheFileWithoutItsFolderTheKitTypeAndMarksChanges) {
    // A new form is an untitled note kit. The [*] in windowTitle is where the desktop puts its
    // modified mark, and Caption leaves it out.
    EXPECT_EQ(form_.windowTitle(), "Cadenzo Kit Editor - Untitled - Notes[*]");
    form_.NewKit({ktControls, false, kfDraw3D});
    EXPECT_EQ(form_.Caption(), "Cadenzo Kit Editor - Untitled - Controls");
    // Opening takes the type from the file rather than from the earlier NewKit choice, and the kit
    // starts unmodified.
    writeKit(path("rock.dkt"), TKit::DefaultDrumKit());
    ASSERT_TRUE(form_.OpenFile(path("rock.dkt")));
    EXPECT_EQ(form_.Caption(), "Cadenzo Kit Editor - rock.dkt - Drums");
    EXPECT_FALSE(form_.isWindowModified());
    form_.AddLine(row(60, "Added"));
    EXPECT_TRUE(form_.isWindowModified());  // the desktop's mark in the caption
    // A titled kit saves to its own path without asking, and the save clears the mark.
    ASSERT_TRUE(form_.Save());
    EXPECT_FALSE(form_.isWindowModified());
}

TEST_F(KitFormTest, AsksToSaveAModifiedKitWithItsTexts) {
    // Nothing to ask about while unmodified.
    EXPECT_TRUE(form_.AskToSave());
    EXPECT_TRUE(prompts_.Asked.isEmpty());

    struct Case {
        const char* Title;
        bool Titled;
        TPrompts::TAnswer Answer;
        const char* SaveAsName;  // what the Save As dialog returns ("" = cancelled)
        bool Goes;               // whether the command may go on
        bool Written;
    };
    // Yes on an untitled kit goes through Save As, and cancelling that dialog stops the whole
    // command with the kit still modified. No goes on without writing.
    const Case cases[] = {
        {"untitled, yes, saved as", false, TPrompts::Yes, "new.nkt", true, true},
        {"untitled, yes, Save As cancelled", false, TPrompts::Yes, "", false, false},
        {"untitled, no", false, TPrompts::No, "", true, false},
        {"untitled, cancel", false, TPrompts::Cancel, "", false, false},
        {"titled, yes", true, TPrompts::Yes, "", true, true},
        {"titled, cancel", true, TPrompts::Cancel, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        const QString titled = path("titled.nkt");
        const QString target = c.Titled ? titled : path("new.nkt");
        // Both files are removed each round so that a file left by an earlier case cannot pass for
        // a fresh save.
        QFile::remove(titled);
        QFile::remove(path("new.nkt"));
        form_.NewKit({});
        if (c.Titled) {
            writeKit(titled, TKit::DefaultNoteKit({}));
            ASSERT_TRUE(form_.OpenFile(titled));
        }
        form_.DeleteSelected();  // nothing selected: no change
        // This proves each round starts unmodified, so the question below is caused by the added
        // line alone.
        ASSERT_FALSE(form_.Modified());
        form_.AddLine(row(60, "Added"));
        ASSERT_TRUE(form_.Modified());
        prompts_.Asked.clear();
        prompts_.YesNoCancel = {c.Answer};
        // An empty Save As name means a cancelled dialog. Each list holds the one answer its round
        // needs.
        prompts_.SaveNames = {*c.SaveAsName ? path(c.SaveAsName) : QString()};
        EXPECT_EQ(form_.AskToSave(), c.Goes);
        ASSERT_FALSE(prompts_.Asked.isEmpty());
        EXPECT_EQ(prompts_.Asked[0], c.Titled ? "question: Save changes to " + titled
                                              : QString("question: Save changes to untitled file"));
        // A written file is told apart from the old one by its row count matching the kit now in
        // the form.
        const bool written =
            QFile::exists(target) && readKit(target).RowCount() == form_.Kit().RowCount();
        EXPECT_EQ(written, c.Written);
        // The kit stays modified exactly when nothing was written.
        EXPECT_EQ(form_.Modified(), !c.Written);
    }
}

// Each kit type offers its own type name and extension to Save As. A new kit has no suggested
// name, so the last field is empty.
TEST_F(KitFormTest, SaveAsOffersTheKitTypesOwnFileType) {
    const std::pair<TNewKitChoice, const char*> cases[] = {
        {{ktNotes, true, kfDrawKeyboard}, "save: Note Kit|nkt|"},
        {{ktDrums, true, kfDraw3D}, "save: Drum Kit|dkt|"},
        {{ktControls, true, kfDraw3D}, "save: Control Kit|ckt|"},
    };
    for (const auto& [choice, offer] : cases) {
        form_.NewKit(choice);
        prompts_.Asked.clear();
        EXPECT_FALSE(form_.Save());  // untitled: Save As, cancelled
        EXPECT_EQ(prompts_.Asked, QStringList{offer});
    }
}

TEST_F(KitFormTest, SavingLeavesOutRowsWithBlankNames) {
    TKit kit;
    kit.Type = ktDrums;
    kit.SetRows({row(36, "Kick"), row(37, ""), row(38, "   "), row(42, "Hat")});
    writeKit(path("in.dkt"), kit);
    ASSERT_TRUE(form_.OpenFile(path("in.dkt")));
    // Only Kick and Hat become lines. The rows at 37 and 38, named empty or only spaces, are not
    // shown.
    EXPECT_EQ(form_.List()->topLevelItemCount(), 2);
    // A line whose name became blank is left out too.
    TKitRow hat = form_.RowOfLine(1);
    hat.Name = " ";
    form_.SetRowOfLine(1, hat);
    // SaveToFile also takes on the new path, as the caption checked below shows.
    ASSERT_TRUE(form_.SaveToFile(path("out.dkt")));
    const TKit saved = readKit(path("out.dkt"));
    ASSERT_EQ(saved.StoredRows().size(), 1u);
    EXPECT_EQ(saved.StoredRows()[0].Name, "Kick");
    // The type comes through the round trip even with a single row left.
    EXPECT_EQ(saved.Type, ktDrums);
    EXPECT_EQ(form_.Caption(), "Cadenzo Kit Editor - out.dkt - Drums");
}

// Each tool-bar edit changes every selected line, and every other line must stay equal to the copy
// taken before.
TEST_F(KitFormTest, ToolBarEditsChangeEverySelectedControlLine) {
    form_.NewKit({ktControls, true, kfDraw3D});
    const TKit before = form_.Kit();
    ASSERT_GE(before.RowCount(), 6);
    selectLines({0, 2, 5});
    // Through the tool bar's chooser, as the user picks an entry.
    emit form_.ChangeTypeBox()->activated(ctOnOffHalf);
    // The first argument picks the colour: true sets the background and false sets the text
    // colour, as the checks below show.
    form_.SetColourOfSelection(true, 0x0000FF00);
    form_.SetColourOfSelection(false, 0x00FFFFFF);
    form_.SetCentredOfSelection(true);
    for (int line = 0; line < before.RowCount(); ++line) {
        const TKitRow now = form_.Kit().Row(line);
        const TKitRow was = before.Row(line);
        if (line == 0 || line == 2 || line == 5) {
            EXPECT_EQ(now.ChangeType, ctOnOffHalf) << line;
            EXPECT_EQ(now.Background, 0x0000FF00u) << line;
            EXPECT_EQ(now.TextColour, 0x00FFFFFFu) << line;
            EXPECT_TRUE(now.Flags & rfCentred) << line;
        } else {
            EXPECT_EQ(now, was) << line;
        }
    }
    EXPECT_TRUE(form_.Modified());
    // Reading the file back shows that the change type is stored, not only held in the form.
    ASSERT_TRUE(form_.SaveToFile(path("c.ckt")));
    EXPECT_EQ(readKit(path("c.ckt")).Row(2).ChangeType, ctOnOffHalf);
}

TEST_F(KitFormTest, TheControlToolBarBelongsToControlKitsOnly) {
    // The bar is found by its object name, so renaming it breaks this lookup.
    auto* bar = form_.findChild<QToolBar*>("controlBar");
    ASSERT_NE(bar, nullptr);
    form_.NewKit({ktDrums, true, kfDraw3D});
    EXPECT_TRUE(bar->isHidden());
    selectLines({0});
    // For a drum kit the edit is ignored: row 0 keeps ctContinuous and the kit stays unmodified.
    form_.SetChangeTypeOfSelection(ctOnOff);
    EXPECT_EQ(form_.Kit().Row(0).ChangeType, ctContinuous);
    EXPECT_FALSE(form_.Modified());
    form_.NewKit({ktControls, true, kfDraw3D});
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(KitFormTest, DraggedLinesGoBelowATargetBelowThemAndAboveOneAbove) {
    TKit kit;
    kit.SetRows({row(1, "A"), row(2, "B"), row(3, "C"), row(4, "D"), row(5, "E")});
    writeKit(path("n.nkt"), kit);
    ASSERT_TRUE(form_.OpenFile(path("n.nkt")));
    form_.MoveLines({1}, 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "D", "B", "E"}));
    form_.MoveLines({4}, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"E", "A", "C", "D", "B"}));
    form_.MoveLines({0, 1}, 3);  // two lines from above: after the target, in their order
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "D", "E", "A", "B"}));
    form_.MoveLines({2}, 2);  // onto itself: nothing
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "D", "E", "A", "B"}));
    EXPECT_TRUE(form_.Modified());
    EXPECT_EQ(form_.Kit().RowOfValue(1), 3);
}

TEST_F(KitFormTest, OptionsToggleTheKitsDrawingFlags) {
    form_.NewKit({ktNotes, false, 0});
    form_.Action("optionsDraw3D")->trigger();
    form_.Action("optionsDrawKeyboard")->trigger();
    EXPECT_EQ(form_.Kit().Flags, kfDraw3D | kfDrawKeyboard);
    // The lines option reads as checked because the no-lines flag is clear, and triggering it sets
    // that flag.
    EXPECT_TRUE(form_.Action("optionsKeyboardLines")->isChecked());
    form_.Action("optionsKeyboardLines")->trigger();  // lines off
    EXPECT_EQ(form_.Kit().Flags, kfDraw3D | kfDrawKeyboard | kfNoKeyboardLines);
    EXPECT_TRUE(form_.Modified());
}

TEST_F(KitFormTest, ImportedSectionIsAModifiedNoteKitSuggestingItsName) {
    const QString ins = path("synth.ins");
    std::ofstream(ins.toStdString())
        << ".Note Names\n[Base]\n36=Kick\n38=Snare\n[My Kit]\nBasedOn=Base\n38=Rim\n300=x\n";
    // The form starts as a control kit, so the check below shows that the import turns it into a
    // note kit.
    form_.NewKit({ktControls, true, kfDraw3D});
    ASSERT_TRUE(form_.ImportIns(ins, "My Kit"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Kick", "Rim"}));
    EXPECT_EQ(form_.Kit().Type, ktNotes);
    EXPECT_TRUE(form_.Modified());
    EXPECT_EQ(form_.Caption(), "Cadenzo Kit Editor - Untitled - Notes");
    EXPECT_EQ(prompts_.Errors,
              QStringList{"Import Ins: Skipped 1 line with a note number outside 0 to 127."});
    EXPECT_FALSE(form_.Save());
    // The imported kit is untitled, so Save goes to Save As, which offers the section name with
    // .kit as the suggested file.
    EXPECT_EQ(prompts_.Asked, QStringList{"save: Note Kit|nkt|My Kit.kit"});
    // A refused import says why and leaves the kit alone.
    prompts_.Errors.clear();
    EXPECT_FALSE(form_.ImportIns(ins, "Gone"));
    EXPECT_EQ(prompts_.Errors, QStringList{"Import Ins: The file has no section \"Gone\""});
    EXPECT_EQ(names(), (std::vector<std::string>{"Kick", "Rim"}));
}

TEST_F(KitFormTest, AFileThatCannotBeReadLeavesTheKitAsItWas) {
    // A file of only four bytes cannot be loaded.
    std::ofstream(path("bad.nkt").toStdString()) << "SQ2K";
    form_.NewKit({ktDrums, true, kfDraw3D});
    const TKit before = form_.Kit();
    EXPECT_FALSE(form_.OpenFile(path("bad.nkt")));
    EXPECT_EQ(prompts_.Errors.size(), 1);
    // The failed open reports one error and leaves the drum kit's rows and caption as they were.
    EXPECT_EQ(form_.Kit().StoredRows(), before.StoredRows());
    EXPECT_EQ(form_.Caption(), "Cadenzo Kit Editor - Untitled - Drums");
}

TEST_F(KitFormTest, TestControlsShowEachControlRowAsItsChangeTypeWorks) {
    TKit kit;
    kit.Type = ktControls;
    // Sustain becomes an on/off row starting at 0, pan keeps ControlRow's own settings, and pitch
    // bend is the third row.
    TKitRow sustain = TKit::ControlRow(64);
    sustain.ChangeType = ctOnOff;
    sustain.Default = 0;
    TKitRow pan = TKit::ControlRow(10);  // centred
    kit.SetRows({sustain, pan, TKit::ControlRow(ckPitchBend)});
    writeKit(path("t.ckt"), kit);
    ASSERT_TRUE(form_.OpenFile(path("t.ckt")));
    form_.ShowTestControls();
    TTestControlsForm* test = form_.TestControls();
    ASSERT_NE(test, nullptr);
    ASSERT_EQ(test->RowCount(), 3);
    // An on/off row shows as a check box. Checking it sends 127 and reads On.
    auto* pedal = qobject_cast<QCheckBox*>(test->Control(0));
    ASSERT_NE(pedal, nullptr);
    EXPECT_EQ(test->ValueText(0), "Off");
    pedal->setChecked(true);
    EXPECT_EQ(test->Value(0), 127);
    EXPECT_EQ(test->ValueText(0), "On");
    EXPECT_EQ(test->ValueText(1), "0");  // pan at its centre
    // Pitch bend starts at 8192 within its 0 to 16383 range.
    EXPECT_EQ(test->Value(2), 8192);
    // Edits reach the open window.
    selectLines({0});
    // Changing the change type rebuilds row 0's control in the open window as a spin box, and it
    // keeps the 127 set through the check box.
    form_.SetChangeTypeOfSelection(ctDiscrete);
    auto* field = qobject_cast<QSpinBox*>(form_.TestControls()->Control(0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->value(), 127);  // the value set before
    test->close();
}

TEST_F(KitFormTest, PrintsEveryRowOverAsManyPagesAsItNeeds) {
    // Counts pages by the PDF page objects, "/Type /Page" not followed by s, which leaves out the
    // "/Type /Pages" tree. It returns -1 if no file was written.
    auto pagesPrinted = [this](const char* name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(name));
        form_.PrintTo(printer);
        QFile pdf(path(name));
        if (!pdf.open(QIODevice::ReadOnly)) return -1;
        return static_cast<int>(
            QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type /Page[^s]")));
    };
    TKit small;
    small.SetRows({row(60, "Middle C"), row(62, "D")});
    writeKit(path("small.nkt"), small);
    ASSERT_TRUE(form_.OpenFile(path("small.nkt")));
    EXPECT_EQ(pagesPrinted("small.pdf"), 1);
    form_.NewKit({ktNotes, true, kfDrawKeyboard});  // 128 rows
    EXPECT_GT(pagesPrinted("notes.pdf"), 1);
}

// --- the item dialog ----------------------------------------------------------------------------

TEST(KitItemDialog, ANewItemOffersOnlyFreeValuesAndNeedsAName) {
    // Values 0, 1 and 60 are in use, which leaves 125 of the 128 notes, and the first free one, 2,
    // is chosen.
    TKitItemDlg dialog(nullptr, ktNotes, std::vector<int>{0, 1, 60});
    EXPECT_EQ(dialog.windowTitle(), "New Note Item");
    EXPECT_EQ(dialog.ValueBox->count(), 125);
    EXPECT_EQ(dialog.ValueBox->itemData(0).toInt(), 2);
    EXPECT_EQ(dialog.ValueBox->findData(60), -1);
    EXPECT_TRUE(dialog.ValueBox->isEnabled());
    // OK stays disabled until the name holds a non-blank character. Row trims the name.
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    dialog.NameEdit->setText("   ");
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    dialog.NameEdit->setText(" Low D ");
    EXPECT_TRUE(dialog.OkButton->isEnabled());
    const TKitRow r = dialog.Row();
    EXPECT_EQ(r.Name, "Low D");
    EXPECT_EQ(r.Value, 2);
    // A new row takes the system button colours.
    EXPECT_EQ(r.Background, ButtonFaceColour);
    EXPECT_EQ(r.TextColour, ButtonTextColour);

    EXPECT_EQ(TKitItemDlg(nullptr, ktDrums, std::vector<int>{}).windowTitle(), "New Drum Item");
    std::vector<int> all(128);
    for (int i = 0; i < 128; ++i)
        all[static_cast<size_t>(i)] = i;
    // With all 128 values taken there is no value to offer, so OK stays disabled even with a name.
    TKitItemDlg full(nullptr, ktDrums, all);
    full.NameEdit->setText("x");
    EXPECT_FALSE(full.HasValue());
    EXPECT_FALSE(full.OkButton->isEnabled());
}

TEST(KitItemDialog, ANewControlItemStartsWithTheControllersOwnBehaviour) {
    TKitItemDlg dialog(nullptr, ktControls, std::vector<int>{0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(dialog.windowTitle(), "New Control Item");
    // Controllers 0 to 6 are in use, which leaves ControlKindCount minus 7 entries.
    EXPECT_EQ(dialog.ValueBox->count(), ControlKindCount - 7);
    // The first free controller is 7 (volume, the MSB of a pair).
    EXPECT_EQ(dialog.ValueBox->currentData().toInt(), 7);
    EXPECT_EQ(dialog.DefaultSpin->value(), ControlKindInfo(7).Default);
    EXPECT_TRUE(dialog.CombineBox->isEnabled());
    // Pan: centred. Sustain: a single controller, no combining. Pitch bend: 14 bits.
    dialog.ValueBox->setCurrentIndex(dialog.ValueBox->findData(10));
    EXPECT_TRUE(dialog.CentredBox->isChecked());
    dialog.ValueBox->setCurrentIndex(dialog.ValueBox->findData(64));
    EXPECT_FALSE(dialog.CentredBox->isChecked());
    EXPECT_FALSE(dialog.CombineBox->isEnabled());
    // Choosing a controller resets the change type to that controller's own from ControlKindInfo.
    EXPECT_EQ(dialog.ChangeTypeBox->currentIndex(), ControlKindInfo(64).ChangeType);
    dialog.ValueBox->setCurrentIndex(dialog.ValueBox->findData(int{ckPitchBend}));
    // Pitch bend widens the default's range to 14 bits and starts it at 8192.
    EXPECT_EQ(dialog.DefaultSpin->maximum(), 16383);
    EXPECT_EQ(dialog.DefaultSpin->value(), 8192);
}

TEST(KitItemDialog, AnExistingItemKeepsItsValueAndCombinesOnlyAPairsMsb) {
    TKitRow volume = TKit::ControlRow(7);
    volume.Name = "Volume";
    TKitItemDlg dialog(nullptr, ktControls, volume);
    EXPECT_EQ(dialog.windowTitle(), "Control Properties");
    // An existing row's value is locked, and OK starts enabled because the row already has a name.
    EXPECT_FALSE(dialog.ValueBox->isEnabled());
    EXPECT_TRUE(dialog.OkButton->isEnabled());
    dialog.CombineBox->setChecked(true);
    dialog.ChangeTypeBox->setCurrentIndex(ctDiscrete);
    dialog.DefaultSpin->setValue(90);
    TKitRow edited = dialog.Row();
    EXPECT_EQ(edited.Value, 7);
    EXPECT_TRUE(edited.Flags & rfCombineMsbLsb);
    EXPECT_EQ(edited.ChangeType, ctDiscrete);
    EXPECT_EQ(edited.Default, 90);

    // A row of a single controller that carries the combine bit from a file loses it.
    TKitRow sustain = TKit::ControlRow(64);
    sustain.Name = "Sustain";
    sustain.Flags |= rfCombineMsbLsb;
    TKitItemDlg single(nullptr, ktControls, sustain);
    EXPECT_FALSE(single.CombineBox->isEnabled());
    EXPECT_FALSE(single.Row().Flags & rfCombineMsbLsb);

    // A drum row gets no change-type box at all, so ChangeTypeBox is null.
    TKitItemDlg note(nullptr, ktDrums, TKitRow{.Value = 36, .Name = "Kick"});
    EXPECT_EQ(note.windowTitle(), "Note Properties");
    EXPECT_EQ(note.ChangeTypeBox, nullptr);
}

TEST(NewKitDialog, TakesTypeStartAndFlags) {
    TNewKitDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "New Kit");
    // Picking drums loads the drum kit's own flags into the boxes.
    dialog.TypeButtons[ktDrums]->click();
    EXPECT_FALSE(dialog.DrawKeyboardBox->isChecked());  // the drum kit's own flags
    dialog.DrawKeyboardBox->setChecked(true);
    dialog.EmptyButton->setChecked(true);
    TNewKitChoice choice = dialog.Choice();
    EXPECT_EQ(choice.Type, ktDrums);
    EXPECT_FALSE(choice.DefaultKit);
    // Drums keep their no-lines and 3D flags, with the keyboard flag now added.
    EXPECT_EQ(choice.Flags, kfDrawKeyboard | kfNoKeyboardLines | kfDraw3D);
    dialog.TypeButtons[ktControls]->click();
    // For controls the keyboard box is disabled, and only the 3D flag is returned.
    EXPECT_FALSE(dialog.DrawKeyboardBox->isEnabled());
    EXPECT_EQ(dialog.Choice().Flags, kfDraw3D);
}

TEST(ImportInsDialog, OffersTheSectionsAndGivesBackTheNameAsTheFileHoldsIt) {
    // "Caf\xE9" is Western Windows text: shown in UTF-8, given back as the file's bytes.
    const std::vector<std::string> sections = {"GM Drums", "Caf\xE9 Kit"};
    TImportInsDlg dialog(nullptr, sections);
    ASSERT_EQ(dialog.Sections->count(), 2);
    // The list shows the UTF-8 form of the name.
    EXPECT_EQ(dialog.Sections->item(1)->text(), QString::fromUtf8("Caf\xC3\xA9 Kit"));
    EXPECT_EQ(dialog.Section(), "GM Drums");
    dialog.Sections->setCurrentRow(1);
    // Section gives back the file's own bytes, not the UTF-8 text shown in the list.
    EXPECT_EQ(dialog.Section(), "Caf\xE9 Kit");
    EXPECT_TRUE(dialog.OkButton->isEnabled());
    // With no sections, OK starts disabled.
    EXPECT_FALSE(TImportInsDlg(nullptr, {}).OkButton->isEnabled());
}

}  // namespace
}  // namespace cadenzo
