// The "QS300 Normal Voice" window in the sequencer: its controls edit the voice store and send
// the whole voice (read back from the capture port), an empty slot gets its voice only at the
// first edit, Copy Elements builds a second voice, the library dialogues, the read-only
// refusal, and the song holding the voices once the main window is in front again, with Undo
// taking them back in one step.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/xg/ADSRControl.h"
#include "apps/cadenzo/xg/QS300Controls.h"
#include "apps/cadenzo/xg/QS300Dialogs.h"
#include "apps/cadenzo/xg/QS300Form.h"
#include "apps/cadenzo/xg/QS300ValueSource.h"
#include "apps/cadenzo/xg/XGEditors.h"
#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"
#include "tests/seq/Song.h"
#include "tests/xg/XGMessages.h"
#include "xg/QS300Edit.h"

namespace cadenzo {
namespace {

using TBytes = std::vector<uint8_t>;

// A song whose port carries one user voice, "SevenCh" in slot 5 (elements 1 and 2 on), its one
// port captured.
class QS300Window : public testing::Test {
protected:
    QS300Window()
        : store_(dir_.filePath("settings.ini"), QSettings::IniFormat),
          context_(test::CaptureOnly(dir_.filePath("sent.txt")), {},
                   std::make_unique<TMemoryClipboard>()),
          form_(context_, store_) {
        test::FakePromptsOf(form_, TPrompts::No);
        form_.Start();
        TQS300Dump voice = QS300Template();
        setName(voice, "SevenCh");
        voice[QS300VoiceNumberOffset] = 4;
        voice[QS300SwitchesOffset] = 0x03;
        StampQS300Checksum(voice);
        test::TSong song;
        song.On(0).Add(std::make_unique<TSysExEvent>(test::xgOn, 0));
        song.Add(std::make_unique<TSysExEvent>(voice, 0));
        song.On(1).Note(1920, 60, 480);
        song.LoadInto(*context_.Seq);
        form_.show();
        QApplication::setActiveWindow(&form_);
        QCoreApplication::processEvents();
    }
    ~QS300Window() override { form_.XGEditors().HideAll(); }

    static void setName(TQS300Dump& dump, const std::string& name) {
        for (int i = 0; i < QS300NameFieldLength; ++i)
            dump[static_cast<size_t>(QS300NameOffset + i)] =
                i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[size_t(i)]) : ' ';
    }

    TQS300Form* open() {
        TXGEditorWindow* window = form_.XGEditors().ShowEditor(xeQS300);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        auto* qs300 = qobject_cast<TQS300Form*>(window);
        qs300->SetLibraryFolder((dir_.path() + "/QS300").toStdString());
        return qs300;
    }
    TQS300Edit& voices() { return *context_.QS300; }
    static QSlider* slider(TQS300Form* window, const char* bar) {
        auto* found = window->Control<TQSTrackBar>(bar);
        EXPECT_NE(found, nullptr) << bar;
        return found ? found->Slider() : nullptr;
    }
    // The messages that reached the port since the last call.
    std::vector<TBytes> sent() {
        std::vector<TBytes> messages;
        std::ifstream in(dir_.filePath("sent.txt").toStdString());
        size_t line = 0;
        for (std::string text; std::getline(in, text); ++line) {
            if (line < seen_) continue;
            std::istringstream bytes(text.substr(text.find(' ') + 1));
            TBytes message;
            for (unsigned value; bytes >> std::hex >> value;)
                message.push_back(static_cast<uint8_t>(value));
            messages.push_back(std::move(message));
        }
        seen_ = line;
        return messages;
    }
    // The one voice dump sent since the last call (failing when there was not exactly one).
    TBytes sentVoice() {
        const std::vector<TBytes> messages = sent();
        EXPECT_EQ(messages.size(), 1u);
        if (messages.size() != 1) return {};
        EXPECT_TRUE(IsQS300VoiceDump(messages[0]));
        EXPECT_EQ(QS300DumpProblem(messages[0]), "");
        return messages[0];
    }
    static int elementByte(const TBytes& dump, int element, int param) {
        return dump.at(static_cast<size_t>(QS300ElementOffset(element) + param));
    }
    std::vector<std::string> song() {
        std::vector<std::string> texts;
        for (TTrackEvent* e : context_.Seq->SysExTrackOfPort(0))
            texts.push_back(e->Description(context_.Seq->Environment()));
        return texts;
    }
    static void chooseVoice(TQS300Form* window, int slot) {
        window->VoiceBox()->setCurrentIndex(slot);
        emit window->VoiceBox()->activated(slot);
    }

    QTemporaryDir dir_;
    QSettings store_;
    TCadenzoContext context_;
    TCadenzoForm form_;
    size_t seen_ = 0;
};

TEST_F(QS300Window, TheVoiceBoxListsTheSongsVoicesAndAnEmptySlotGetsItsVoiceOnlyAtTheFirstEdit) {
    TQS300Form* window = open();
    EXPECT_EQ(window->windowTitle(), "QS300 Normal Voice");
    QComboBox* box = window->VoiceBox();
    ASSERT_EQ(box->count(), 32);
    EXPECT_EQ(box->itemText(4), "5 - SevenCh");
    EXPECT_EQ(box->itemText(2), "3 - None");
    chooseVoice(window, 4);
    EXPECT_EQ(window->NameEdit()->text(), "SevenCh");
    EXPECT_TRUE(window->ElementSwitch(2)->isChecked());
    EXPECT_FALSE(window->ElementSwitch(3)->isChecked());

    // Choosing an empty slot and looking at its element changes nothing and sends nothing.
    chooseVoice(window, 2);
    window->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(voices().CurrentElement(), 1);
    EXPECT_FALSE(voices().HasVoice(2));
    EXPECT_EQ(slider(window, "CutoffBar")->value(), 127);
    EXPECT_TRUE(sent().empty());

    // The first edit makes the voice from the template and sends all of it.
    QSlider* cutoff = slider(window, "CutoffBar");
    cutoff->setFocus();
    QTest::keyClick(cutoff, Qt::Key_Left);
    ASSERT_TRUE(voices().HasVoice(2));
    const TBytes dump = sentVoice();
    ASSERT_EQ(dump.size(), 392u);
    EXPECT_EQ(dump[QS300VoiceNumberOffset], 2);
    EXPECT_EQ(elementByte(dump, 1, qeFilterCutoffFrequency), 126);
    EXPECT_EQ(elementByte(dump, 2, qeFilterCutoffFrequency), 127);
    EXPECT_EQ(window->Control<TQSTrackBar>("CutoffBar")->QSEParam(), qeFilterCutoffFrequency);
    EXPECT_EQ(box->itemText(2), "3 - ");

    // The element pages follow the tab: element 2's bar shows element 2's byte.
    window->Tabs()->setCurrentIndex(2);
    EXPECT_EQ(cutoff->value(), 127);
}

TEST_F(QS300Window, BarsStoreAndSendTheirByteADragSendsOnceOnReleaseAndDPutsBackTheDefault) {
    TQS300Form* window = open();
    chooseVoice(window, 4);
    window->Tabs()->setCurrentIndex(2);

    // A drag edits as it goes and sends the voice once, as the bar is let go.
    QSlider* level = slider(window, "LevelBar");
    level->setSliderDown(true);
    level->setValue(90);
    level->setValue(80);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(voices().ElementBytes(2)[qeElementLevel], 80);
    level->setSliderDown(false);
    TBytes dump = sentVoice();
    EXPECT_EQ(dump[QS300VoiceNumberOffset], 4);
    EXPECT_EQ(elementByte(dump, 2, qeElementLevel), 80);
    EXPECT_EQ(elementByte(dump, 1, qeElementLevel), 100);

    // "d" on the pan bar: its default (7, centre) stored and sent.
    QSlider* pan = slider(window, "PanBar");
    pan->setValue(2);
    EXPECT_EQ(elementByte(sentVoice(), 2, qePan), 2);
    pan->setFocus();
    QTest::keyClick(pan, Qt::Key_D);
    EXPECT_EQ(pan->value(), 7);
    EXPECT_EQ(elementByte(sentVoice(), 2, qePan), 7);

    // The filter-modulation bar moves its own byte, within its own range.
    auto* fmd = window->Control<TQSTrackBar>("LFOFMDBar");
    EXPECT_EQ(fmd->QSEParam(), qeLFOCMDDepth);
    EXPECT_EQ(fmd->Slider()->maximum(), 15);
    fmd->Slider()->setValue(9);
    dump = sentVoice();
    EXPECT_EQ(elementByte(dump, 2, qeLFOCMDDepth), 9);
    EXPECT_EQ(elementByte(dump, 2, qeLFOPMDDepth), 0);

    // The voice level on the "Default" page is byte 21.
    window->Tabs()->setCurrentIndex(0);
    slider(window, "VoiceLevelBar")->setValue(100);
    EXPECT_EQ(sentVoice()[QS300LevelOffset], 100);
}

TEST_F(QS300Window, NameSwitchesWaveNotesAndEnvelopesWriteTheirBytes) {
    TQS300Form* window = open();
    chooseVoice(window, 4);

    // The name: 10 characters at most, filled with blanks.
    window->NameEdit()->setText("Strings");
    emit window->NameEdit()->editingFinished();
    TBytes dump = sentVoice();
    EXPECT_EQ(std::string(dump.begin() + 9, dump.begin() + 20), "Strings    ");
    EXPECT_EQ(window->VoiceBox()->itemText(4), "5 - Strings");

    // Elements 1 and 2 are sent as they are switched; 3 and 4 go with the next send.
    window->ElementSwitch(2)->setChecked(false);
    EXPECT_EQ(sentVoice()[QS300SwitchesOffset], 0x01);
    window->ElementSwitch(3)->setChecked(true);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(voices().ElementEnabled(3));
    EXPECT_EQ(window->ElementSwitch(3)->text(), "Element 3 (not implemented)");

    // The wave from the whole list: "Brite" is wave 38, bytes 0 and 1 = 0 and 38.
    window->Tabs()->setCurrentIndex(1);
    window->WholeListButton()->setChecked(true);
    QComboBox* waves = window->WaveBox();
    ASSERT_EQ(waves->count(), 205);
    const int brite = waves->findData(38);
    ASSERT_GE(brite, 0);
    waves->setCurrentIndex(brite);
    emit waves->activated(brite);
    dump = sentVoice();
    EXPECT_EQ(elementByte(dump, 1, qeWaveNumberHigh), 0);
    EXPECT_EQ(elementByte(dump, 1, qeWaveNumberLow), 38);
    // By category the box holds the wave's category, the wave chosen.
    window->WholeListButton()->setChecked(false);
    window->findChild<QRadioButton*>("ByCategory")->setChecked(true);
    EXPECT_EQ(window->CategoryBox()->currentText(), "Acoustic Pianos");
    EXPECT_EQ(window->WaveBox()->currentText(), "Brite");
    // A wave number of 128 or more goes into both bytes.
    voices().SetWave(1, 172);
    EXPECT_EQ(window->CategoryBox()->currentText(), "Electric Pianos");
    EXPECT_EQ(window->WaveBox()->currentText(), "CP80");
    sent();

    // The note boxes list "number - name" and store the number.
    auto* low = window->Control<QComboBox>("NoteLimitLowBox");
    ASSERT_EQ(low->count(), 128);
    EXPECT_TRUE(low->itemText(60).startsWith("60 - "));
    low->setCurrentIndex(36);
    emit low->activated(36);
    EXPECT_EQ(elementByte(sentVoice(), 1, qeNoteLimitLow), 36);

    // The amplitude envelope: a key steps the chosen point and sends once.
    auto* envelope = window->Control<TADSRControl>("AmplitudeEnvelope");
    ASSERT_NE(envelope, nullptr);
    envelope->setFocus();
    QTest::keyClick(envelope, Qt::Key_Right);  // the delay point, one step longer
    dump = sentVoice();
    EXPECT_EQ(elementByte(dump, 1, qeAEGKeyOnDelay), 1);
    QTest::keyClick(envelope, Qt::Key_Space);  // the attack point: a rate
    QTest::keyClick(envelope, Qt::Key_Right);  // longer: a lower rate
    EXPECT_EQ(elementByte(sentVoice(), 1, qeAEGAttackRate), 31);
}

TEST_F(QS300Window, TheElementGridListsTheGridOnlyParametersOrAllWithTheirBytes) {
    TQS300Form* window = open();
    chooseVoice(window, 4);
    window->Tabs()->setCurrentIndex(1);
    TElementRows& rows = window->Grid()->ElementRows();
    int gridOnly = 0;
    for (const QS300ElementParamInfo& param : QS300ElementParams())
        gridOnly += param.Control == 0;
    ASSERT_EQ(rows.Count(), gridOnly);
    EXPECT_EQ(rows.Name(0), "PEG Depth Rate Scaling");
    EXPECT_EQ(rows.Text(0).find('('), std::string::npos);

    window->AllParametersBox()->setChecked(true);
    ASSERT_EQ(rows.Count(), 80);
    EXPECT_EQ(rows.Name(qeFilterCutoffFrequency), "Filter Cutoff Frequency");
    EXPECT_EQ(rows.Text(qeFilterCutoffFrequency), "127 (7F)");
    // The number field steps the current row within its range, stores and sends.
    window->Grid()->SetCurrentRow(qeLFOSpeed);
    QSpinBox* spin = window->Grid()->Spin();
    EXPECT_EQ(spin->maximum(), 63);
    spin->setValue(12);
    EXPECT_EQ(elementByte(sentVoice(), 1, qeLFOSpeed), 12);
    EXPECT_EQ(rows.Text(qeLFOSpeed), "12 (0C)");
    EXPECT_FALSE(rows.Store(qeLFOSpeed, 64));
    EXPECT_TRUE(sent().empty());
}

TEST_F(QS300Window, CopyElementsBuildsTheSecondVoiceAndAssignsBothToTwoParts) {
    TQS300Form* window = open();
    chooseVoice(window, 4);
    // Element 3 off, element 4 on with its own cutoff.
    voices().SetElementEnabled(3, false);
    voices().SetElementEnabled(4, true);
    voices().SetElementParam(4, qeFilterCutoffFrequency, 33);
    voices().SendVoice();
    sent();
    window->RunDialog = [](QDialog& dialog) {
        auto& copy = static_cast<TCopyElementsDialog&>(dialog);
        EXPECT_EQ(copy.windowTitle(), "Copy Elements");
        EXPECT_EQ(copy.findChild<QLabel*>("title")->text(),
                  "Copy Elements 3 and 4 from Voice 5 - SevenCh");
        // Preset to the first empty slot.
        EXPECT_EQ(copy.TargetBox()->currentIndex(), 0);
        copy.TargetBox()->setCurrentIndex(6);
        copy.AssignBox()->setChecked(true);
        copy.FirstPart()->setValue(3);
        copy.SecondPart()->setValue(4);
        copy.Channel()->setValue(5);
        copy.accept();
    };
    window->CopyElements();
    ASSERT_TRUE(voices().HasVoice(6));
    EXPECT_EQ(voices().CurrentSlot(), 6);
    EXPECT_EQ(window->VoiceBox()->currentIndex(), 6);
    EXPECT_EQ(window->NameEdit()->text(), "SevenChB");
    EXPECT_FALSE(voices().ElementEnabled(1));
    EXPECT_TRUE(voices().ElementEnabled(2));
    EXPECT_FALSE(voices().ElementEnabled(3));
    EXPECT_FALSE(voices().ElementEnabled(4));
    EXPECT_EQ(voices().ElementBytes(2)[qeFilterCutoffFrequency], 33);
    const std::vector<TBytes> messages = sent();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0][QS300VoiceNumberOffset], 6);
    // Then the two parts: bank 63/0, the program the voice's slot, channel 5 (stored as 4).
    const TXGMemory& memory = *context_.XG;
    EXPECT_EQ(memory.GetValue(xtmultipart, 0x01, 0, 2), 63);
    EXPECT_EQ(memory.GetValue(xtmultipart, 0x02, 0, 2), 0);
    EXPECT_EQ(memory.GetValue(xtmultipart, 0x03, 0, 2), 4);
    EXPECT_EQ(memory.GetValue(xtmultipart, 0x03, 0, 3), 6);
    EXPECT_EQ(memory.GetValue(xtmultipart, 0x04, 0, 2), 4);
    EXPECT_EQ(memory.GetValue(xtmultipart, 0x04, 0, 3), 4);
    EXPECT_EQ(messages.size(), 9u);  // the voice, then four values for each part
}

TEST_F(QS300Window, BackInTheMainWindowTheSongHoldsTheVoicesAndUndoTakesThemBackInOneStep) {
    const std::vector<std::string> before = song();
    TQS300Form* window = open();
    chooseVoice(window, 0);
    window->NameEdit()->setText("Pad");
    emit window->NameEdit()->editingFinished();
    chooseVoice(window, 4);
    window->Tabs()->setCurrentIndex(1);
    slider(window, "ResonanceBar")->setValue(20);
    const int steps = context_.Seq->UndoCount();
    form_.XGEditors().MainActivated();
    EXPECT_EQ(context_.Seq->UndoCount(), steps + 1);
    EXPECT_EQ(form_.Action("editUndo")->text(), "&Undo QS300 Changes");
    const std::vector<std::string> after = song();
    EXPECT_NE(std::find_if(
                  after.begin(), after.end(),
                  [](const std::string& text) { return text.rfind("Yamaha QS300 1 Pad", 0) == 0; }),
              after.end())
        << ::testing::PrintToString(after);
    // The song's own event took the edit, its checksum made right.
    int dumps = 0;
    for (TTrackEvent* e : context_.Seq->SysExTrackOfPort(0)) {
        const auto bytes = static_cast<TSysExEvent*>(e)->Bytes();
        if (!IsQS300VoiceDump(bytes)) continue;
        ++dumps;
        EXPECT_EQ(QS300DumpProblem(bytes), "");
        if (bytes[QS300VoiceNumberOffset] == 4) {
            EXPECT_EQ(bytes[QS300ElementOffset(1) + qeFilterResonance], 20);
        }
    }
    EXPECT_EQ(dumps, 2);
    form_.Action("editUndo")->trigger();
    EXPECT_EQ(song(), before);
    // Entering the editor again reads the song as it is now.
    open();
    EXPECT_FALSE(voices().HasVoice(0));
    EXPECT_EQ(window->VoiceBox()->itemText(0), "1 - None");
}

TEST_F(QS300Window, WhileReadOnlyTheControlsChangeNothingAndSaySo) {
    TQS300Form* window = open();
    chooseVoice(window, 4);
    voices().SetReadOnly(true);
    window->AdaptToPort();
    EXPECT_TRUE(window->findChild<QLabel*>("readOnlyNote")->isVisible());
    const TQS300Dump dump = voices().CurrentDump();
    window->Tabs()->setCurrentIndex(1);
    QSlider* cutoff = slider(window, "CutoffBar");
    cutoff->setValue(10);
    EXPECT_EQ(cutoff->value(), 127);
    window->NameEdit()->setText("Other");
    emit window->NameEdit()->editingFinished();
    EXPECT_EQ(window->NameEdit()->text(), "SevenCh");
    window->ElementSwitch(4)->setChecked(true);
    EXPECT_FALSE(window->ElementSwitch(4)->isChecked());
    window->AllParametersBox()->setChecked(true);
    EXPECT_FALSE(window->Grid()->ElementRows().Store(qeLFOSpeed, 5));
    EXPECT_EQ(window->StatusLabel()->text(), "The voices are read-only: nothing was changed.");
    EXPECT_EQ(voices().CurrentDump(), dump);
    EXPECT_FALSE(voices().Modified());
    EXPECT_TRUE(sent().empty());
}

TEST_F(QS300Window, TheLibraryKeepsVoicesAndSelectAuditionsTakesAndCancels) {
    TQS300Form* window = open();
    chooseVoice(window, 4);
    window->SaveVoicesToLibrary();
    const std::filesystem::path library = window->LibraryFolder();
    ASSERT_TRUE(std::filesystem::exists(library / "SevenCh.syx"));
    EXPECT_EQ(std::filesystem::file_size(library / "SevenCh.syx"), 392u);
    EXPECT_TRUE(window->StatusLabel()->text().startsWith("Saved 1 voice(s)"));
    // Saving again keeps the file.
    window->SaveVoicesToLibrary();
    EXPECT_TRUE(window->StatusLabel()->text().contains("1 kept"));
    std::filesystem::create_directories(library / "Pads");
    std::filesystem::copy_file(library / "SevenCh.syx", library / "Pads" / "Warm.SYX");
    std::ofstream(library / "Pads" / "short.syx") << "not a voice";

    // Select in slot 1: the voice is tried out in slot 1's place, then taken.
    chooseVoice(window, 0);
    sent();
    window->RunDialog = [this](QDialog& dialog) {
        auto& select = static_cast<TQS300SelectDialog&>(dialog);
        EXPECT_EQ(select.windowTitle(), "Select QS300 Voice");
        QTreeWidgetItem* root = select.Folders()->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 1);
        select.Folders()->setCurrentItem(root->child(0));
        ASSERT_EQ(select.VoiceList()->count(), 1);  // the short file is not listed
        EXPECT_EQ(select.VoiceList()->item(0)->text(), "Warm");
        select.VoiceList()->setCurrentRow(0);
        const TBytes tried = sentVoice();
        EXPECT_EQ(tried[QS300VoiceNumberOffset], 0);
        EXPECT_FALSE(voices().HasVoice(0));
        select.accept();
    };
    window->SelectVoiceFromLibrary();
    ASSERT_TRUE(voices().HasVoice(0));
    EXPECT_EQ(window->VoiceBox()->itemText(0), "1 - SevenCh");

    // Cancel gives the module the slot's own voice back.
    voices().SetVoiceName("Mine");
    window->RunDialog = [this](QDialog& dialog) {
        auto& select = static_cast<TQS300SelectDialog&>(dialog);
        select.VoiceList()->setCurrentRow(0);  // SevenCh in the library's own folder
        sent();
        select.reject();
    };
    window->SelectVoiceFromLibrary();
    const TBytes back = sentVoice();
    EXPECT_EQ(std::string(back.begin() + 9, back.begin() + 13), "Mine");

    // Loading a file that is no voice tells why and changes nothing.
    QString error;
    window->ShowError = [&error](const QString& text) { error = text; };
    window->AskVoiceFile = [&](const QString&) {
        return QString::fromStdString((library / "Pads" / "short.syx").string());
    };
    const TQS300Dump mine = voices().CurrentDump();
    window->LoadVoice();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(voices().CurrentDump(), mine);
    EXPECT_TRUE(sent().empty());
    // A voice file goes into the slot chosen and is sent.
    window->AskVoiceFile = [&](const QString&) {
        return QString::fromStdString((library / "Pads" / "Warm.SYX").string());
    };
    chooseVoice(window, 9);
    window->LoadVoice();
    EXPECT_EQ(window->VoiceBox()->itemText(9), "10 - SevenCh");
    EXPECT_EQ(sentVoice()[QS300VoiceNumberOffset], 9);
}

TEST_F(QS300Window, WhileTheWindowIsInFrontTheKeyboardPlaysTheVoiceBeingEdited) {
    TKeyboardTrack& keyboard = context_.Seq->KeyboardTrack();
    keyboard.BankMsb = 8;
    keyboard.Program = 20;
    TQS300Form* window = open();
    EXPECT_EQ(keyboard.BankMsb, 63);
    EXPECT_EQ(keyboard.BankLsb, 0);
    EXPECT_EQ(keyboard.Program, voices().CurrentSlot());
    chooseVoice(window, 4);
    EXPECT_EQ(keyboard.Program, 4);
    QApplication::setActiveWindow(&form_);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard.Program == 20; }));
    EXPECT_EQ(keyboard.BankMsb, 8);
}

TEST_F(QS300Window, ThePopUpOffersSavingVoicesWhileTheVoiceEditorIsShown) {
    QAction* save = form_.Action("xgSaveVoices");
    ASSERT_NE(save, nullptr);
    QMenu* menu = form_.findChild<QMenu*>("xgMenu");
    emit menu->aboutToShow();
    EXPECT_FALSE(save->isVisible());
    TQS300Form* window = open();
    emit menu->aboutToShow();
    EXPECT_TRUE(save->isVisible());
    save->trigger();
    EXPECT_TRUE(std::filesystem::exists(window->LibraryFolder() / "SevenCh.syx"));
}

}  // namespace
}  // namespace cadenzo
