// The options dialog: the input rules of its fields, opening on a named page, Apply writing into
// the objects and files that own the values (and nothing on Cancel), and the values still there
// after the program starts again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/editors/ControlsPage.h"
#include "apps/cadenzo/editors/NotesPage.h"
#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/cadenzo/measures/MeasuresPage.h"
#include "apps/cadenzo/options/OptionRules.h"
#include "apps/cadenzo/options/OptionsForm.h"
#include "live/KeyMap.h"
#include "platform/Clipboard.h"
#include "tests/apps/FakePrompts.h"

namespace cadenzo {
namespace {

// Each text goes through both parsers. The velocity parser takes only whole numbers from 0 to 127
// and falls back to 64. The snap parser clamps numbers into 2..128 and falls back to the default
// it is given, here 8. Both trim surrounding spaces and accept a leading plus. Text that is not a
// plain integer, including exponent form and a number too large for an int, counts as no number.
TEST(OptionRules, TypedValuesAreRefusedOrCorrected) {
    struct TCase {
        const char* text;
        int offVelocity;   // from 64
        int snapInterval;  // from 8
    };
    // "128" shows how the two rules differ: the velocity is refused and becomes 64, but the
    // interval is kept because it is at the upper bound. "0" is a valid velocity, but the interval
    // is raised to 2.
    const TCase cases[] = {
        {"0", 0, 2},      {"127", 127, 127}, {" 100 ", 100, 100}, {"128", 64, 128},
        {"200", 64, 128}, {"-1", 64, 2},     {"abc", 64, 8},      {"", 64, 8},
        {"12x", 64, 8},   {"+5", 5, 5},      {"1e2", 64, 8},      {"99999999999999999999", 64, 8},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NoteOffVelocityOf(c.text), c.offVelocity) << c.text;
        EXPECT_EQ(ValueSnapIntervalOf(c.text, 8), c.snapInterval) << c.text;
    }
}

// The click is a packed MIDI short message with the status in the low byte, the note in the middle
// byte and the velocity in the top byte. For 0x7F2599, 0x99 is note-on on channel 9, 0x25 is note
// 37 and 0x7F is velocity 127.
TEST(OptionRules, ClickPacksAndUnpacksWithinRange) {
    const TClick standard = ClickOf(0x7F2599);
    EXPECT_EQ(standard.Note, 37);
    EXPECT_EQ(standard.Channel, 9);
    EXPECT_EQ(standard.Velocity, 127);
    EXPECT_EQ(ClickMessageOf(standard), 0x7F2599u);
    EXPECT_EQ(ClickMessageOf({60, 0, 100}), 0x643C90u);
    // The note 200 is clamped to 127 (0x7F), channel 20 to 15 (status 0x9F), and velocity -3 to 0.
    EXPECT_EQ(ClickMessageOf({200, 20, -3}), 0x007F9Fu);  // brought into range
}

// A reset must be one whole SysEx message. It may be written with or without spaces and in either
// case. Blank text gives an empty message rather than no value. A missing F0 or F7, a byte with
// the high bit set inside (0x90), a single hex digit, a non-hex pair, or a lone F7 give no value.
TEST(OptionRules, ResetMessageMustBeOneSystemExclusive) {
    using TBytes = std::vector<uint8_t>;
    EXPECT_EQ(ResetMessageOf("F0 7E 7F 09 01 F7"), (TBytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(ResetMessageOf("f07e7f0901f7"), (TBytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(ResetMessageOf("  "), TBytes{});
    for (const char* bad : {"F0 7E", "7E 7F F7", "F0 90 F7", "F0 7 F7", "F0 GG F7", "F7"})
        EXPECT_FALSE(ResetMessageOf(bad).has_value()) << bad;
}

// Records a non-fatal failure naming the object when it is missing, and still returns the result
// of the search.
template <typename T>
T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Returns the first button, in findChildren order, whose text equals the given text exactly. When
// none matches it records a failure and returns null.
QAbstractButton* buttonWithText(QWidget& parent, const QString& text) {
    for (QAbstractButton* b : parent.findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// One run of the program: its own context and window over a settings store and a port
// settings file that outlive it, with the capture device as its one port.
struct TProgram {
    // The context is declared before the form, so it is built first and the form can be handed a
    // reference to it. Start runs before any test touches the window.
    TProgram(QSettings& store, const QString& folder, bool withSynthesizer = false)
        : context(options(folder, withSynthesizer), folder.toStdString() + "/midioutputs.ini",
                  std::make_unique<TMemoryClipboard>()),
          form(context, store) {
        form.Start();
    }
    // System ports and synthesizer audio are turned off, so the capture device, which writes what
    // it is sent to sent.txt, is the only port unless the synthesizer is asked for.
    static TOutputDeviceOptions options(const QString& folder, bool withSynthesizer) {
        TOutputDeviceOptions o;
        o.Synthesizer = withSynthesizer;
        o.SynthesizerAudio = false;
        o.SystemPorts = false;
        o.CaptureFile = folder.toStdString() + "/sent.txt";
        return o;
    }
    // Owns the outputs, the sequencer and the environment that Apply writes into. It must stay
    // declared above the form.
    TCadenzoContext context;
    TCadenzoForm form;
    // Initialised after the form because it is looked up from it. The tests read the error prompts
    // the form raised from here.
    test::TFakePrompts& prompts = test::FakePromptsOf(form);
};

// dir_ is declared before store_, so the folder exists before the settings path is taken from it.
// Both live for the whole test, so a second TProgram reads what the first one saved.
class OptionsForm : public testing::Test {
protected:
    OptionsForm() : store_(dir_.filePath("settings.ini"), QSettings::IniFormat) {}
    // Gives an empty string when the port settings file was never written, which the tests use to
    // prove that nothing was saved.
    std::string portFile() const {
        std::ifstream in(dir_.filePath("midioutputs.ini").toStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    QTemporaryDir dir_;
    QSettings store_;
};

// The port item must open the Reset page for port 0, with the port selector shown. Every other
// menu item must move the same dialog to its own page, change the caption and hide the selector.
TEST_F(OptionsForm, APortsOutputsItemOpensItsResetPageAndEveryCaptionFollowsTheTree) {
    TProgram program(store_, dir_.path());
    QMenu* outputs = nullptr;
    for (QMenu* menu : program.form.menuBar()->findChildren<QMenu*>())
        if (menu->title() == "O&utputs") outputs = menu;
    ASSERT_NE(outputs, nullptr);
    // The Outputs menu is filled when it is about to show, so the signal is emitted by hand before
    // its items are read.
    emit outputs->aboutToShow();
    // Assumes the per-port items come last, and with one port there is only one.
    QAction* portItem = outputs->actions().last();
    ASSERT_TRUE(portItem->isEnabled());
    portItem->trigger();
    auto* options = program.form.findChild<TOptionsForm*>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->CurrentPage(), opReset);
    EXPECT_EQ(options->ChosenPort(), 0);
    EXPECT_EQ(options->windowTitle(), "Options - Outputs - Reset");
    EXPECT_TRUE(child<QComboBox>(*options, "optionsPort")->isVisibleTo(options));

    // Each pair is an action name, the page it should open, and the caption built from that page's
    // path in the tree.
    const std::pair<const char*, std::pair<TOptionsPage, const char*>> menuItems[] = {
        {"outputsDriverInfo", {opOutputs, "Options - Outputs"}},
        {"outputsPorts", {opPorts, "Options - Outputs - Ports"}},
        {"outputsMapper", {opMapper, "Options - Outputs - MIDI Mapper"}},
        {"optionsEditors", {opEditors, "Options - Editors"}},
        {"optionsMetronomeOptions", {opMetronome, "Options - Metronome"}},
        {"optionsDisplay", {opDisplay, "Options - Display"}},
    };
    for (const auto& [action, expected] : menuItems) {
        program.form.Action(action)->trigger();
        EXPECT_EQ(options->CurrentPage(), expected.first) << action;
        EXPECT_EQ(options->windowTitle(), expected.second) << action;
        EXPECT_FALSE(child<QComboBox>(*options, "optionsPort")->isVisibleTo(options)) << action;
    }
    // A second-level page adds its parent's name to the caption as well.
    program.form.OpenOptions(opDisplayControls);
    EXPECT_EQ(options->windowTitle(), "Options - Display - Controls");
}

// The SysEx page's inner pages, "General" and "XG".
QTabWidget* xgTab(TCadenzoForm& form) {
    for (QTabWidget* tabs : form.findChildren<QTabWidget*>())
        if (tabs->count() == 2 && tabs->tabText(1) == "XG") return tabs;
    ADD_FAILURE() << "no XG tab";
    return nullptr;
}

// The first block applies the changes and checks that they take effect at once. Leaving the block
// destroys that run. The second TProgram, over the same store and folder, checks what was saved.
TEST_F(OptionsForm, AppliedOptionsTakeEffectAndAreThereAfterARestart) {
    {
        TProgram program(store_, dir_.path());
        TOptionsForm* options = program.form.OpenOptions(opNotes);
        // 200 is out of range, so Apply must correct it to 64 and also write the corrected value
        // back into the field.
        child<QLineEdit>(*options, "noteOffVelocity")->setText("200");
        buttonWithText(*options, "Note Off")->setChecked(true);
        child<QCheckBox>(*options, "noteReverse")->setChecked(true);
        child<QSpinBox>(*options, "metronomeVelocity")->setValue(90);
        child<QSpinBox>(*options, "thinThreshold")->setValue(35);
        child<QCheckBox>(*options, "betaXG")->setChecked(true);
        child<QCheckBox>(*options, "showAllNotes")->setChecked(true);
        child<QCheckBox>(*options, "associatePitchWheel")->setChecked(true);
        child<QCheckBox>(*options, "noteSmooth")->setChecked(false);
        buttonWithText(*options, "Ticks")->setChecked(true);
        buttonWithText(*options, "Merge")->setChecked(true);
        // Apply returns false when a value cannot be taken, so the test stops here rather than
        // check stale state.
        ASSERT_TRUE(options->Apply());
        // The Merge choice appears on the Measures page as paste type 2.
        EXPECT_EQ(program.form.MeasuresPage()->PasteType(), 2);  // the Measures page's too

        // In effect at once, the refused velocity corrected to 64.
        const TSqNoteEdit& notes = program.form.NotesPage()->NoteEdit();
        EXPECT_EQ(notes.NewOffVelocity, 64);
        EXPECT_TRUE(notes.UseNoteOff);
        EXPECT_EQ(child<QLineEdit>(*options, "noteOffVelocity")->text(), "64");
        // The velocity is only stored inside the packed click message, so it is read back by
        // unpacking it.
        EXPECT_EQ(ClickOf(program.context.Seq->MetroTrack().ClickMessage).Velocity, 90);
        // One threshold field feeds both the controls editor and the notes page's lane.
        EXPECT_EQ(program.form.ControlsPage()->Editor().ThinThresholdMs, 35);
        EXPECT_EQ(program.form.NotesPage()->Lane().ThinThresholdMs, 35);
        EXPECT_EQ(program.context.Env.Display.PositionFormat, pfTicks);
        EXPECT_TRUE(program.context.Env.AssociatePitchWheel);
        // Only the pitch wheel box was ticked, so the portamento association must stay off.
        EXPECT_FALSE(program.context.Env.AssociatePortamentoControl);
        EXPECT_TRUE(child<QAction>(*program.form.NotesPage(), "showAllNotes")->isChecked());
        EXPECT_FALSE(notes.SmoothFollow);
        // The lane takes its smoothing from the controls' setting, so clearing the notes' box
        // leaves it on.
        EXPECT_TRUE(program.form.NotesPage()->Lane().SmoothFollow);  // the controls' setting
        EXPECT_TRUE(xgTab(program.form)->isTabVisible(1));           // no restart needed
        EXPECT_TRUE(program.prompts.Errors.isEmpty())
            << program.prompts.Errors.join('\n').toStdString();
    }
    TProgram again(store_, dir_.path());
    EXPECT_TRUE(again.form.NotesPage()->NoteEdit().UseNoteOff);
    EXPECT_EQ(ClickOf(again.context.Seq->MetroTrack().ClickMessage).Velocity, 90);
    EXPECT_EQ(again.context.Env.Display.PositionFormat, pfTicks);
    EXPECT_EQ(again.form.MeasuresPage()->PasteType(), 2);
    // Show-all-notes is applied to the page but not saved, so a restart shows it off again.
    EXPECT_FALSE(again.form.NotesPage()->ShowAllNotes());  // for one run only
    EXPECT_TRUE(xgTab(again.form)->isTabVisible(1));
    TOptionsForm* options = again.form.OpenOptions(opNotes);
    EXPECT_TRUE(child<QCheckBox>(*options, "noteReverse")->isChecked());
    EXPECT_TRUE(buttonWithText(*options, "Note Off")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*options, "betaXG")->isChecked());
    EXPECT_EQ(child<QSpinBox>(*options, "metronomeVelocity")->value(), 90);
}

// Changes made in the widgets must stay in the widgets until Apply, and reject must drop them.
TEST_F(OptionsForm, CancelChangesNothing) {
    TProgram program(store_, dir_.path());
    TOptionsForm* options = program.form.OpenOptions(opEditorControls);
    child<QCheckBox>(*options, "snapEnabled")->setChecked(!program.context.Snap.Enabled);
    child<QSpinBox>(*options, "thinThreshold")->setValue(77);
    child<QListWidget>(*options, "drumChannels")->item(0)->setCheckState(Qt::Checked);
    // Read after the widgets were changed, to show that changing them alone does not reach the
    // context.
    const bool snapWas = program.context.Snap.Enabled;
    const uint16_t maskWas = program.context.Outputs.Port(0).Settings.DrumMask;
    options->reject();
    EXPECT_EQ(program.context.Snap.Enabled, snapWas);
    // 20 is the threshold the controls editor starts with.
    EXPECT_EQ(program.form.ControlsPage()->Editor().ThinThresholdMs, 20);
    EXPECT_EQ(program.context.Outputs.Port(0).Settings.DrumMask, maskWas);
    EXPECT_TRUE(portFile().empty());  // nothing written
    // Reopening shows the same dialog object again, so the old pointer is reused, and the widgets
    // are refilled from the objects that own the values.
    program.form.OpenOptions(opEditorControls);
    EXPECT_EQ(child<QSpinBox>(*options, "thinThreshold")->value(), 20);
    EXPECT_EQ(child<QListWidget>(*options, "drumChannels")->item(0)->checkState(), Qt::Unchecked);
}

// The file dialog is modal, so the answer is queued on a zero-delay timer. It runs once the
// dialog's own event loop starts, while the click is still blocked inside it.
TEST_F(OptionsForm, LoadKeymapOffersKeymapFilesAndRemembersTheOneChosen) {
    TProgram program(store_, dir_.path());
    TOptionsForm* options = program.form.OpenOptions(opKeyboard);
    const QString chosen = dir_.filePath("mine.kbm");
    TKeyMap map;
    TKeyMap::MakeDefault(map);
    map.SaveKeyMap(chosen.toStdString());
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A failed assertion here returns only from the lambda. The checks after the click still
        // run.
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->selectFile(chosen);
        // Accepting through the slot is like pressing Open on the chosen file.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    buttonWithText(*options, "Load Keymap")->click();
    EXPECT_EQ(filters, (QStringList{"Keymap Files (*.kbm)", "All Files (*)"}));
    EXPECT_EQ(options->ChosenKeyMap(), chosen);
}

// An invalid reset message must make the whole Apply fail with one error. Nothing is written to
// the port file and the device type stays as it was. A valid message must then save the type, drum
// mask and XG sizes, and these must still be there after a restart.
TEST_F(OptionsForm, PortSettingsReachTheSettingsFileAndABadResetWritesNothing) {
    {
        TProgram program(store_, dir_.path());
        TOptionsForm* options = program.form.OpenOptions(opReset, 0);
        buttonWithText(*options, "User Specified")->setChecked(true);
        child<QLineEdit>(*options, "customReset")->setText("F0 7E 90 F7");  // not a data byte
        // Checking item 0 adds 1 to the drum mask. The 512 seen in the expectations below was
        // already set, since this is the only change made to the list.
        child<QListWidget>(*options, "drumChannels")->item(0)->setCheckState(Qt::Checked);
        EXPECT_FALSE(options->Apply());
        EXPECT_EQ(program.prompts.Errors.size(), 1);
        EXPECT_TRUE(portFile().empty());
        EXPECT_NE(program.context.Outputs.Port(0).Settings.DeviceType, dtCustom);

        // 0x7E stays below 0x80, so every byte between F0 and F7 is a data byte.
        child<QLineEdit>(*options, "customReset")->setText("F0 43 10 4C 00 00 7E 00 F7");
        child<QSpinBox>(*options, "xgParts")->setValue(32);
        child<QSpinBox>(*options, "xgExtensions")->setValue(2);
        ASSERT_TRUE(options->Apply());
        const TDeviceSettings& now = program.context.Outputs.Port(0).Settings;
        EXPECT_EQ(now.DeviceType, dtCustom);
        EXPECT_EQ(now.DrumMask, 512 | 1);
        // The XG editors edit what the module has now.
        EXPECT_EQ(program.context.XG->Capabilities().Parts, 32);
        EXPECT_EQ(program.context.XG->ExtensionLevel(), 2);
        // Reads the file back through the same parser the program uses, and looks the port up by
        // its driver name.
        const TOutputSettings file = TOutputSettings::Parse(portFile());
        const TDeviceSettings saved =
            file.DeviceOr(program.context.Outputs.Port(0).DriverName(), 0);
        EXPECT_EQ(saved.DeviceType, dtCustom);
        EXPECT_EQ(saved.DrumMask, 512 | 1);
        // The saved message is compared as lower-case hex with no spaces.
        EXPECT_EQ(HexText(saved.CustomReset), "f043104c00007e00f7");
        EXPECT_EQ(saved.XGParts, 32);
    }
    TProgram again(store_, dir_.path());
    EXPECT_EQ(again.context.Outputs.Port(0).Settings.DrumMask, 512 | 1);
    TOptionsForm* options = again.form.OpenOptions(opReset, 0);
    EXPECT_EQ(child<QSpinBox>(*options, "xgParts")->value(), 32);
}

// Moving a list row stands in for the drag. Apply must renumber the live ports, the list and the
// file, and a new run must keep the order.
TEST_F(OptionsForm, DraggingAPortToTheTopGivesItPortZeroNowAndAfterARestart) {
    std::string capture;
    {
        TProgram program(store_, dir_.path(), true);
        // The synthesizer plus the capture device.
        ASSERT_EQ(program.context.Outputs.PortCount(), 2);
        capture = program.context.Outputs.Port(1).DriverName();
        TOptionsForm* options = program.form.OpenOptions(opPorts);
        auto* order = child<QListWidget>(*options, "portOrder");
        // Takes the capture device's row, at index 1, and puts it back at the top.
        order->insertItem(0, order->takeItem(1));
        buttonWithText(*options, "Write Port Numbers")->setChecked(true);
        ASSERT_TRUE(options->Apply());
        EXPECT_EQ(program.context.Outputs.Port(0).DriverName(), capture);
        EXPECT_TRUE(program.context.Env.WritePortNumbers);
        EXPECT_EQ(order->item(0)->text(), QString::fromStdString(capture));
        // The capture device's entry in the file must now carry port number 0.
        EXPECT_EQ(TOutputSettings::Parse(portFile()).DeviceOr(capture, 1).PortNumber, 0);
    }
    TProgram again(store_, dir_.path(), true);
    EXPECT_EQ(again.context.Outputs.Port(0).DriverName(), capture);
    EXPECT_TRUE(again.context.Env.WritePortNumbers);
}

// The Test button must send four clicks with the velocity in the field, to the capture file,
// without applying that velocity.
TEST_F(OptionsForm, MetronomeTestPlaysFourClicksOnTheChosenPort) {
    TProgram program(store_, dir_.path());
    TOptionsForm* options = program.form.OpenOptions(opMetronome);
    child<QSpinBox>(*options, "metronomeVelocity")->setValue(100);
    child<QAbstractButton>(*options, "metronomeTest")->click();
    // Waits long enough for four metronome clicks to be sent and captured.
    QTest::qWait(1800);
    std::ifstream in(dir_.filePath("sent.txt").toStdString());
    int clicks = 0, releases = 0;
    for (std::string line; std::getline(in, line);) {
        // The capture lines end in the message bytes: 0x99 is note-on on channel 9, 0x25 is note
        // 37, and 0x64 is velocity 100. A release is the same note with velocity 00. Each bool
        // adds 0 or 1.
        clicks += line.ends_with(" 99 25 64");
        releases += line.ends_with(" 99 25 00");
    }
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(releases, 4);
    // Testing is not applying.
    EXPECT_EQ(ClickOf(program.context.Seq->MetroTrack().ClickMessage).Velocity, 127);
}

}  // namespace
}  // namespace cadenzo
