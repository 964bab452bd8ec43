// The XG editor windows in the sequencer: opened from the XG pop-up and from each other, one
// at a time; what their controls send, read back from the capture port; the song holding the
// changes once the main window is in front again, and Undo taking them back in one step.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/xg/ADSRControl.h"
#include "apps/cadenzo/xg/XGControls.h"
#include "apps/cadenzo/xg/XGDrumSetupForm.h"
#include "apps/cadenzo/xg/XGEditors.h"
#include "apps/cadenzo/xg/XGEffectDialogs.h"
#include "apps/cadenzo/xg/XGEffectForms.h"
#include "apps/cadenzo/xg/XGGrid.h"
#include "apps/cadenzo/xg/XGMixerForm.h"
#include "apps/cadenzo/xg/XGMultipartForm.h"
#include "apps/cadenzo/xg/XGTrackBar.h"
#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"
#include "tests/seq/Song.h"
#include "tests/xg/XGMessages.h"

namespace cadenzo {
namespace {

// The sequencer over a song that starts with XG System On and sets part 1's volume to 90, its
// one port captured; the module has two insertion effects, one A/D part and extension level 3.
class XGEditors : public testing::Test {
protected:
    XGEditors()
        : store_(dir_.filePath("settings.ini"), QSettings::IniFormat),
          context_(test::CaptureOnly(dir_.filePath("sent.txt")), {},
                   std::make_unique<TMemoryClipboard>()),
          form_(context_, store_) {
        test::FakePromptsOf(form_, TPrompts::No);
        form_.Start();
        test::TSong song;
        song.On(0).Add(std::make_unique<TSysExEvent>(test::xgOn, 0));
        song.Add(std::make_unique<TSysExEvent>(test::param(0x08, 0x00, 0x0B, {90}), 0));
        song.On(1).Note(1920, 60, 480);
        song.LoadInto(*context_.Seq);
        TDeviceSettings& settings = context_.Outputs.Port(0).Settings;
        settings.XGEffects = 2;
        settings.XGADParts = 1;
        settings.XGExtensions = 3;
        editors().State().ReadPortCapabilities();
        form_.show();
        QApplication::setActiveWindow(&form_);
        QCoreApplication::processEvents();
    }
    ~XGEditors() override { editors().HideAll(); }

    TXGEditors& editors() { return form_.XGEditors(); }
    template <class T = TXGEditorWindow>
    T* open(TXGEditorKind kind) {
        TXGEditorWindow* window = editors().ShowEditor(kind);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return static_cast<T*>(window);
    }
    static QSlider* slider(TXGEditorWindow* window, const char* bar) {
        auto* found = window->Control<TXGTrackBar>(bar);
        EXPECT_NE(found, nullptr) << bar;
        return found ? found->Slider() : nullptr;
    }
    // What reached the port since the last call, one message a line without its time.
    std::vector<std::string> sent() {
        std::vector<std::string> lines;
        std::ifstream in(dir_.filePath("sent.txt").toStdString());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(' ') + 1));
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(seen_), lines.end());
        seen_ = lines.size();
        return fresh;
    }
    std::vector<std::string> song() {
        std::vector<std::string> texts;
        for (TTrackEvent* e : context_.Seq->SysExTrackOfPort(0))
            texts.push_back(e->Description(context_.Seq->Environment()));
        return texts;
    }

    QTemporaryDir dir_;
    QSettings store_;
    TCadenzoContext context_;
    TCadenzoForm form_;
    size_t seen_ = 0;
};

TEST_F(XGEditors, ThePopUpAndTheBarOpenOneEditorAtATime) {
    QAction* multipartItem = form_.Action("xgWindow5");
    ASSERT_NE(multipartItem, nullptr);
    EXPECT_TRUE(multipartItem->isEnabled());
    multipartItem->trigger();
    TXGEditorWindow* multipart = editors().Shown();
    ASSERT_NE(multipart, nullptr);
    EXPECT_EQ(multipart->windowTitle(), "XG Multipart");
    EXPECT_TRUE(editors().State().Editing());
    // Its own button does nothing; another takes its place.
    multipart->BarButton(xeMultipart)->click();
    EXPECT_EQ(editors().Shown(), multipart);
    const QPoint where = multipart->pos();
    multipart->BarButton(xeDrumSetup)->click();
    TXGEditorWindow* drums = editors().Shown();
    ASSERT_NE(drums, multipart);
    EXPECT_EQ(drums->windowTitle(), "XG Drum Setup");
    EXPECT_EQ(drums->pos(), where);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !multipart->isVisible(); }));
    // Made once, then only shown again.
    EXPECT_EQ(open(xeMultipart), multipart);
    TXGEditorWindow* qs300 = open(xeQS300);
    EXPECT_EQ(qs300->windowTitle(), "QS300 Normal Voice");
    EXPECT_NE(qs300->findChild<QComboBox*>("VoiceBox"), nullptr);
    // Closing the editor in front returns to the main window.
    qs300->close();
    EXPECT_FALSE(editors().State().Editing());
}

TEST_F(XGEditors, WhatTheWindowsSendIsCapturedAndUndoTakesTheSessionBackInOneStep) {
    const std::vector<std::string> before = song();
    auto* multipart = open<TXGMultipartForm>(xeMultipart);
    EXPECT_EQ(slider(multipart, "VolumeBar")->value(), 90);  // read from the song
    sent();
    multipart->SelectionBox()->setCurrentIndex(2);
    emit multipart->SelectionBox()->activated(2);
    slider(multipart, "VolumeBar")->setValue(80);
    // "d" on a part's volume: its default, 100, stored and sent.
    QTest::keyClick(slider(multipart, "VolumeBar2"), Qt::Key_D);
    EXPECT_EQ(slider(multipart, "VolumeBar")->value(), 100);
    slider(multipart, "VolumeBar")->setValue(70);
    auto* eq = open(xeMultiEq);
    // An inverted bar at position 51: 76 stored (its slider moves over the stored values).
    slider(eq, "Gain1Bar")->setValue(127 - 51);
    auto* system = open(xeSystem);
    system->Control<TXGSpinBox>("MasterTuneEdit")->Spin()->setValue(1034);
    EXPECT_EQ(slider(system, "MasterTuneBar")->value(), 1034);
    EXPECT_EQ(system->Control<TXGTrackBar>("MasterTuneBar")->ValueLabel()->text(), "+1 cents");
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "f0 43 1f 4c 08 02 0b 50 f7",
                          "f0 43 1f 4c 08 02 0b 64 f7",
                          "f0 43 1f 4c 08 02 0b 46 f7",
                          "f0 43 1f 4c 02 40 01 4c f7",
                          "f0 43 1f 4c 00 00 00 00 04 00 0a f7",
                      }));
    // Back in the main window the song holds the changes, as one step of undo.
    const int steps = context_.Seq->UndoCount();
    editors().MainActivated();
    EXPECT_EQ(context_.Seq->UndoCount(), steps + 1);
    EXPECT_EQ(form_.Action("editUndo")->text(), "&Undo XG Changes");
    EXPECT_EQ(song(),
              (std::vector<std::string>{"XG Reset", "XG Master Tune=+1 cents", "XG EQ Gain 1=12dB",
                                        "XG Part 1 Volume=90", "XG Part 3 Volume=70"}));
    form_.Action("editUndo")->trigger();
    EXPECT_EQ(song(), before);
    // Entering an editor again reads the song as it is now.
    open(xeMultipart);
    EXPECT_EQ(slider(multipart, "VolumeBar")->value(), 100);
}

TEST_F(XGEditors, AtExtensionLevel0TheVLPageStaysHiddenEvenWhenItWasShownLast) {
    auto* multipart = open<TXGMultipartForm>(xeMultipart);
    QTabWidget* pages = multipart->Pages();
    const int vl = multipart->PageIndex("VL");
    ASSERT_TRUE(pages->isTabVisible(vl));
    EXPECT_FALSE(multipart->findChild<QWidget*>("EQMidBass")->isHidden());
    pages->setCurrentIndex(vl);
    multipart->close();
    // The port's settings changed meanwhile: entering the editor reads them.
    context_.Outputs.Port(0).Settings.XGExtensions = 0;
    open(xeMultipart);
    EXPECT_FALSE(pages->isTabVisible(vl));
    EXPECT_EQ(pages->currentIndex(), multipart->PageIndex("Setup"));
    EXPECT_FALSE(pages->isTabVisible(multipart->PageIndex("High Pass")));
    EXPECT_FALSE(pages->isTabVisible(multipart->PageIndex("EQ")));
    EXPECT_TRUE(multipart->Control<TXGTrackBar>("FEGDBar")->isHidden());
    // A captioned control hides with its caption.
    QWidget* outputSelect = multipart->Control<QWidget>("OutputSelectBox")->parentWidget();
    EXPECT_TRUE(outputSelect->isHidden());
    // Level 2: the high pass and EQ pages, without the mid bands and the HPF resonance.
    context_.Outputs.Port(0).Settings.XGExtensions = 2;
    editors().State().ReadPortCapabilities();
    EXPECT_TRUE(pages->isTabVisible(multipart->PageIndex("EQ")));
    EXPECT_TRUE(multipart->findChild<QWidget*>("EQMidBass")->isHidden());
    EXPECT_TRUE(multipart->Control<TXGTrackBar>("HPFResBar")->isHidden());
    EXPECT_FALSE(multipart->Control<TXGTrackBar>("HPFCutoffBar")->isHidden());
    EXPECT_FALSE(outputSelect->isHidden());
}

TEST_F(XGEditors, EveryControlOfTheTablesIsInItsWindowBoundAsTheTableSays) {
    for (int k = xeSystem; k <= XGEditorKindCount; ++k) {
        const auto kind = static_cast<TXGEditorKind>(k);
        TXGEditorWindow* window = open(kind);
        for (const TXGControlRow& row : XGControlRows(kind)) {
            const std::string name = row.Name;
            if (name.rfind("VariationControl", 0) == 0 || name.rfind("InsertionControl", 0) == 0)
                continue;  // in the control dialogue
            SCOPED_TRACE(XGEditorCaption(kind) + " " + name);
            QWidget* control = window->Control(row.Name);
            ASSERT_NE(control, nullptr);
            if (auto* bar = qobject_cast<TXGTrackBar*>(control)) {
                EXPECT_EQ(bar->XGTable(), row.Block);
                EXPECT_EQ(bar->XGTableOffset(), row.Position);
                EXPECT_EQ(bar->XGDataSize(), row.Size);
                EXPECT_EQ(bar->XGParameterMethod(), row.Rule);
                EXPECT_EQ(bar->XGInvert(), row.Invert);
                EXPECT_EQ(bar->Slider()->minimum(), row.LowestValue());
                EXPECT_EQ(bar->Slider()->maximum(), row.HighestValue());
                // The value text is beside the bar, not only in its hint.
                EXPECT_FALSE(bar->ValueLabel()->text().isEmpty());
            }
        }
        // The window fits a 1280 by 800 screen.
        EXPECT_LE(window->minimumSizeHint().width(), 1280);
        EXPECT_LE(window->minimumSizeHint().height(), 760);
        EXPECT_LE(window->width(), 1280);
        EXPECT_LE(window->height(), 760);
    }
}

// Sixteen parts side by side, each strip bound to its own part and marked with the tracks
// that play it; the mixer writes back as every editor does.
TEST_F(XGEditors, TheMixerShowsEveryPartAndEachStripEditsItsOwnPart) {
    test::TSong parts;
    parts.On(0).Add(std::make_unique<TSysExEvent>(test::xgOn, 0));
    parts.Add(std::make_unique<TSysExEvent>(test::param(0x08, 0x00, 0x0B, {90}), 0));
    parts.On(1).Channel(0).Name("Melody").Note(1920, 60, 480);
    parts.On(2).Channel(2).Name("Strings").Note(1920, 64, 480);
    parts.On(3).Channel(2).Name("Pad").Note(1920, 67, 480);
    parts.On(4).Channel(3).Note(1920, 48, 480);
    parts.LoadInto(*context_.Seq);
    form_.Action("xgWindow9")->trigger();
    auto* mixer = qobject_cast<TXGMixerForm*>(editors().Shown());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->windowTitle(), "XG Mixer");
    ASSERT_EQ(mixer->StripCount(), 16);
    EXPECT_TRUE(mixer->StripName(0)->text().contains("Melody"));
    EXPECT_TRUE(mixer->StripName(2)->text().contains("Strings, Pad"));
    EXPECT_TRUE(mixer->StripName(3)->text().contains("<br><small>Track 4</small>"));
    EXPECT_FALSE(mixer->StripName(1)->text().contains("<br>"));  // no track plays part 2
    EXPECT_TRUE(mixer->StripName(9)->text().startsWith("Part 10 - Standard Kit"));
    auto bar = [&](int part, const char* name) {
        return qobject_cast<TXGTrackBar*>(mixer->StripControl(part, name));
    };
    ASSERT_NE(bar(0, "VolumeBar"), nullptr);
    EXPECT_EQ(bar(0, "VolumeBar")->Slider()->value(), 90);
    EXPECT_EQ(bar(2, "VolumeBar")->Slider()->value(), 100);
    sent();
    bar(2, "VolumeBar")->Slider()->setValue(70);
    bar(15, "PanBar")->Slider()->setValue(0);  // random
    EXPECT_EQ(sent(), (std::vector<std::string>{"f0 43 1f 4c 08 02 0b 46 f7",
                                                "f0 43 1f 4c 08 0f 0e 00 f7"}));
    EXPECT_EQ(bar(15, "PanBar")->ValueLabel()->text(), "random");
    EXPECT_EQ(bar(0, "VolumeBar")->Slider()->value(), 90);  // the other strips keep theirs
    // A strip's receive channel is its own part's: part 3 now plays channel 1 with "Melody".
    auto* channel = qobject_cast<TXGReceiveChannelBox*>(mixer->StripControl(2, "ReceiveChannel"));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->ChannelField()->value(), 3);
    channel->ChannelField()->setValue(1);
    EXPECT_TRUE(mixer->StripName(2)->text().contains("Melody"));
    EXPECT_EQ(context_.XG->GetValue(xtmultipart, 0x04, 0, 2), 0);
    // Fits the screen it is made for.
    EXPECT_LE(mixer->width(), 1280);
    EXPECT_LE(mixer->height(), 760);
    QApplication::setActiveWindow(&form_);
    editors().MainActivated();
    const std::vector<std::string> written = song();
    for (const char* text :
         {"XG Part 3 Volume=70", "XG Part 16 Pan=random", "XG Part 3 Receive Channel=0"})
        EXPECT_NE(std::find(written.begin(), written.end(), text), written.end())
            << text << " in " << testing::PrintToString(written);
}

// The pop-up sends the song's set-up to the module, and reads one saved as a ".syx" file into
// the song, naming the bulk dumps it had to skip.
TEST_F(XGEditors, ThePopUpSendsTheSetUpAndLoadsOneFromASysExFile) {
    sent();
    form_.Action("xgSendSetup")->trigger();
    // The XG messages among what taking the ports sends (the keyboard's voice).
    std::vector<std::string> heard;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const std::string& line : sent())
            if (line.rfind("f0 43", 0) == 0) heard.push_back(line);
        return heard.size() >= 2;
    }));
    EXPECT_EQ(heard, (std::vector<std::string>{"f0 43 1f 4c 00 00 7e 00 f7",
                                               "f0 43 1f 4c 08 00 0b 5a f7"}));

    const QString path = dir_.filePath("setup.syx");
    {
        std::ofstream file(path.toStdString(), std::ios::binary);
        for (const auto& dump :
             {test::bulkDump(0x08, 0x01, 0x0B, {64}), test::bulkDump(0x08, 0x02, 0x0B, {32}, true)})
            file.write(reinterpret_cast<const char*>(dump.data()),
                       static_cast<std::streamsize>(dump.size()));
    }
    auto& prompts = static_cast<test::TFakePrompts&>(form_.Prompts());
    prompts.OpenNames.push_back(path);
    form_.Action("xgLoadSetup")->trigger();
    EXPECT_EQ(song(),
              (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=90", "XG Part 2 Volume=64"}));
    ASSERT_EQ(prompts.Errors.size(), 1);
    EXPECT_TRUE(prompts.Errors[0].contains("checksum")) << prompts.Errors[0].toStdString();
    form_.Action("editUndo")->trigger();
    EXPECT_EQ(song(), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=90"}));
}

TEST_F(XGEditors, TheControllerPageRebindsItsBarsToTheChosenController) {
    auto* multipart = open<TXGMultipartForm>(xeMultipart);
    auto* pitch = multipart->Control<TXGTrackBar>("PCTrackBar");
    auto* hpf = multipart->Control<TXGTrackBar>("HPFCDBar");
    EXPECT_EQ(pitch->XGTableOffset(), 0x1D);
    multipart->findChild<QRadioButton*>("SourceBEND")->click();
    EXPECT_EQ(multipart->ControllerSource(), xcsBend);
    EXPECT_EQ(pitch->XGTableOffset(), 0x23);
    EXPECT_EQ(pitch->ValueLabel()->text(), "+2 semitones");  // the bend's own default
    EXPECT_EQ(hpf->XGTableOffset(), 0x23);
    EXPECT_EQ(hpf->XGTable(), xtmultipartadd);
    sent();
    pitch->Slider()->setValue(76);
    hpf->Slider()->setValue(70);
    EXPECT_EQ(sent(), (std::vector<std::string>{"f0 43 1f 4c 08 00 23 4c f7",
                                                "f0 43 1f 4c 0a 00 23 46 f7"}));
    // The assignable controllers show their controller number.
    EXPECT_TRUE(multipart->Control("AC2NumberEdit")->parentWidget()->isHidden());
    multipart->SetControllerSource(xcsAC2);
    EXPECT_FALSE(multipart->Control("AC2NumberEdit")->parentWidget()->isHidden());
    EXPECT_EQ(pitch->XGTableOffset(), 0x61);
}

TEST_F(XGEditors, ReceiveChannelPanRandomAndTheKeyboardOnTheBars) {
    auto* multipart = open<TXGMultipartForm>(xeMultipart);
    multipart->SelectionBox()->setCurrentIndex(4);
    emit multipart->SelectionBox()->activated(4);
    auto* enabled = multipart->findChild<QCheckBox*>("ReceiveEnabledBox");
    auto* channel = multipart->findChild<QSpinBox*>("ReceiveChannelEdit");
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_EQ(channel->value(), 5);
    sent();
    channel->setValue(9);
    enabled->click();  // off: 127, the field greyed with the part's number
    EXPECT_FALSE(channel->isEnabled());
    EXPECT_EQ(channel->value(), 5);
    enabled->click();  // on: the part's own channel
    EXPECT_EQ(channel->value(), 5);
    auto* pan = multipart->findChild<TXGPanControl*>();
    pan->RandomBox()->click();
    EXPECT_EQ(pan->Bar()->ValueLabel()->text(), "random");
    pan->RandomBox()->click();
    pan->Bar()->Slider()->setValue(0);  // the bar at 0 is random too
    EXPECT_TRUE(pan->RandomBox()->isChecked());
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "f0 43 1f 4c 08 04 04 08 f7", "f0 43 1f 4c 08 04 04 7f f7",
                          "f0 43 1f 4c 08 04 04 04 f7", "f0 43 1f 4c 08 04 0e 00 f7",
                          "f0 43 1f 4c 08 04 0e 01 f7", "f0 43 1f 4c 08 04 0e 00 f7"}));
    // The arrow keys and Page Up/Down step the focused bar.
    QSlider* volume = slider(multipart, "VolumeBar");
    QTest::keyClick(volume, Qt::Key_Right);
    QTest::keyClick(volume, Qt::Key_PageUp);
    EXPECT_EQ(volume->value(), 100 + 1 + 8);
    EXPECT_EQ(sent().back(), "f0 43 1f 4c 08 04 0b 6d f7");
}

TEST_F(XGEditors, TheEffectWindowsAndTheirDialogues) {
    auto* effect1 = open<TXGEffect1Form>(xeEffect1);
    QString caption;
    int rows = 0;
    effect1->RunDialog = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        if (auto* params = qobject_cast<TEffectParamsDlg*>(&dialog)) {
            TGridRows& grid = params->Grid()->Rows();
            rows = grid.Count();
            grid.Store(0, 40);  // Reverb Time, stored and sent at once
        }
        return int(QDialog::Rejected);
    };
    effect1->findChild<QPushButton*>("ReverbParametersButton")->click();
    EXPECT_EQ(caption, "Reverb Parameters for HALL 1");
    EXPECT_EQ(rows, 11);
    // The variation control depths are stored when OK is pressed.
    effect1->RunDialog = [](QDialog& dialog) {
        auto& control = static_cast<TVariationControlDlg&>(dialog);
        control.DepthBar(0)->setValue(70);
        control.DepthBar(4)->setValue(10);
        control.accept();
        return int(QDialog::Accepted);
    };
    sent();
    effect1->findChild<QPushButton*>("VariationControlButton")->click();
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"f0 43 1f 4c 02 01 5c 46 f7", "f0 43 1f 4c 02 01 5d 40 f7",
                                        "f0 43 1f 4c 02 01 5e 40 f7", "f0 43 1f 4c 02 01 5f 40 f7",
                                        "f0 43 1f 4c 02 01 60 0a f7"}));
    // A reverb type brings its parameters' defaults; the parameter set before goes back too.
    auto* reverbType = effect1->Control<TXGEffectBox>("ReverbTypeBox");
    reverbType->setCurrentIndex(3);  // ROOM 1
    emit reverbType->activated(3);
    const std::vector<std::string> typeSent = sent();
    ASSERT_EQ(typeSent.size(), 17u);
    EXPECT_EQ(typeSent.front(), "f0 43 1f 4c 02 01 00 02 00 f7");
    // A type the module's list lacks is named by its bytes, not shown as an empty box.
    editors().State().Memory().SetValue(0x7E * 128 + 0x05, xteffect1, 0, 0, 2, 0x00);
    EXPECT_EQ(reverbType->currentIndex(), -1);
    EXPECT_EQ(reverbType->placeholderText(), "Other type (MSB 7E, LSB 05)");

    // XG Effect 2: the second insertion effect; its grid follows the type.
    auto* effect2 = open<TXGEffect2Form>(xeEffect2);
    effect2->SelectionBox()->setCurrentIndex(1);
    emit effect2->SelectionBox()->activated(1);
    auto* type = effect2->Control<TXGEffectBox>("EffectTypeBox");
    EXPECT_EQ(type->currentText(), "DISTORTION");
    // The types that need an extended module are drawn on the button face.
    EXPECT_EQ(type->itemData(4, Qt::BackgroundRole).value<QBrush>(), type->palette().button());
    EXPECT_FALSE(type->itemData(1, Qt::BackgroundRole).isValid());
    type->setCurrentIndex(12);  // DELAY L,C,R: two-byte parameters
    emit type->activated(12);
    EXPECT_EQ(effect2->Grid()->Rows().Name(0), "Lch Delay");
    sent();
    QTest::keyClick(effect2->Grid()->Canvas(), Qt::Key_Right);
    EXPECT_EQ(sent(), (std::vector<std::string>{"f0 43 1f 4c 03 01 30 1a 06 f7"}));
    auto* part = effect2->Control<TXGPartBox>("PartBox");
    EXPECT_EQ(part->count(), 16 + 1 + 1);  // the parts, the A/D part and "Off"
    EXPECT_EQ(part->itemText(16), "A/D Part 1");
    part->setCurrentIndex(16);
    emit part->activated(16);
    EXPECT_EQ(sent(), (std::vector<std::string>{"f0 43 1f 4c 03 01 0c 40 f7"}));
    // A port without insertion effects: the window says so.
    context_.Outputs.Port(0).Settings.XGEffects = 0;
    editors().State().ReadPortCapabilities();
    EXPECT_TRUE(effect2->findChild<QLabel*>("nothingToEdit")->isVisibleTo(effect2));
}

TEST_F(XGEditors, TheMultiEqTypeLoadsItsPresetWithoutSendingTheBands) {
    TXGEditorWindow* eq = open(xeMultiEq);
    auto* type = eq->Control<TXGChoiceBox>("EqTypeBox");
    sent();
    type->setCurrentIndex(3);  // Rock
    emit type->activated(3);
    EXPECT_EQ(sent(), (std::vector<std::string>{"f0 43 1f 4c 02 40 00 03 f7"}));
    EXPECT_EQ(eq->Control<TXGTrackBar>("Gain1Bar")->ValueLabel()->text(), "7dB");
    EXPECT_EQ(eq->Control<TXGSpinBox>("Freq2Edit")->ValueLabel()->text(), "200 Hz");
    // Written back, the bands at the type's preset are no change.
    editors().MainActivated();
    EXPECT_EQ(song(),
              (std::vector<std::string>{"XG Reset", "XG EQ Type=Rock", "XG Part 1 Volume=90"}));
}

TEST_F(XGEditors, TheDrumSetupEditsTheChosenNoteWithTheKitsDefaults) {
    auto* drums = open<TXGDrumSetupForm>(xeDrumSetup);
    QComboBox* notes = drums->NoteBox();
    ASSERT_EQ(notes->count(), 79);
    notes->setCurrentIndex(36 - 13);
    emit notes->activated(36 - 13);
    EXPECT_EQ(editors().State().DrumNote(), 36);
    EXPECT_TRUE(notes->currentText().startsWith("36"));
    sent();
    slider(drums, "LevelBar")->setValue(20);
    EXPECT_EQ(sent(), (std::vector<std::string>{"f0 43 1f 4c 30 24 02 14 f7"}));
    // The envelope stores its points as they are let go.
    auto* envelope = drums->findChild<TADSRControl*>("Envelope");
    const int attack = envelope->Envelope().Values()[0];
    QTest::keyClick(envelope, Qt::Key_Right);  // the attack, one step longer
    EXPECT_EQ(sent(), (std::vector<std::string>{QString("f0 43 1f 4c 30 24 0d %1 f7")
                                                    .arg(attack + 1, 2, 16, QChar('0'))
                                                    .toStdString()}));
    // Another kit for default data: other voices, other defaults; nothing is sent.
    const QString standard = notes->currentText();
    drums->KitBox()->setCurrentIndex(30);  // SFX Kit 1
    emit drums->KitBox()->activated(30);
    EXPECT_NE(notes->currentText(), standard);
    EXPECT_EQ(context_.XG->KitTypeForDefaultData(0), 30);
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace cadenzo
