// The computer keyboard in the main window: keys found by where they sit, played through the
// key map on the keyboard track's channel, left alone while typing or with Ctrl, and recorded.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/events/EventGrid.h"
#include "apps/cadenzo/events/EventsPage.h"
#include "apps/cadenzo/tracks/TrackControl.h"
#include "apps/cadenzo/tracks/TrackEditor.h"
#include "apps/cadenzo/tracks/TrackGridModel.h"
#include "apps/cadenzo/tracks/TracksPage.h"
#include "apps/seqwidgets/ComputerKeyboard.h"
#include "apps/seqwidgets/PatchDlg.h"
#include "apps/seqwidgets/TrackPropertyDlg.h"
#include "apps/widgets/KeyCodes.h"
#include "apps/widgets/PatchView.h"
#include "platform/Clipboard.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"

namespace cadenzo {
namespace {

TEST(KeyCodes, PhysicalKeysAndQtKeysGiveTheCodesKeyMapsStore) {
    struct TCase {
        uint32_t scanCode;
        int expected;
    };
    // X11 key codes: the Linux input code + 8.
    const TCase physical[] = {{44 + 8, 'Z'}, {16 + 8, 'Q'},  {51 + 8, 0xBC}, {67 + 8, 0x78},
                              {2 + 8, '1'},  {86 + 8, 0xE2}, {57 + 8, 0x20}, {0, 0}};
    for (const TCase& c : physical)
        EXPECT_EQ(VirtualKeyOfScanCode(c.scanCode), c.expected) << c.scanCode;
    const std::pair<int, int> meanings[] = {{Qt::Key_A, 'A'},       {Qt::Key_7, '7'},
                                            {Qt::Key_Exclam, '1'},  {Qt::Key_F5, 0x74},
                                            {Qt::Key_Comma, 0xBC},  {Qt::Key_BracketLeft, 0xDB},
                                            {Qt::Key_Return, 0x0D}, {Qt::Key_unknown, 0}};
    for (const auto& [key, expected] : meanings)
        EXPECT_EQ(VirtualKeyOfQtKey(key), expected) << key;
}

// Whether a cell of the view has its editor open.
bool editing(const QAbstractItemView& view) {
    for (const QWidget* editor : view.viewport()->findChildren<QWidget*>())
        if (editor->isVisible()) return true;
    return false;
}

std::vector<std::string> capturedLines(const QString& path) {
    std::vector<std::string> lines;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));  // without the time
    return lines;
}

class Keyboard : public testing::Test {
protected:
    Keyboard()
        : store_(dir_.filePath("settings.ini"), QSettings::IniFormat),
          context_(test::CaptureOnly(dir_.filePath("sent.txt")), {},
                   std::make_unique<TMemoryClipboard>()),
          form_(context_, store_),
          prompts_(test::FakePromptsOf(form_)) {
        form_.Start();
        form_.show();
        QApplication::setActiveWindow(&form_);
        context_.Seq->KeyboardTrack().Channel = 2;
    }
    std::vector<std::string> sent() const { return capturedLines(dir_.filePath("sent.txt")); }
    // Releases are held back a moment for the press that would make them a repeat.
    void letGo() {
        QTest::qWaitFor([this] { return !context_.Live.ReleasesPending(); });
    }
    // A key event as X11 delivers it: its own timestamp, never marked as a repeat.
    void deliver(QWidget* target, QEvent::Type type, int key, ulong timestamp) {
        QKeyEvent event(type, key, Qt::NoModifier, QKeySequence(key).toString().toLower());
        event.setTimestamp(timestamp);
        QApplication::sendEvent(target, &event);
    }
    // Lines of the capture with a status byte of the kind (0x90 note-on, 0x80 note-off).
    int count(const std::string& message) const {
        int n = 0;
        for (const std::string& line : sent())
            n += line == message;
        return n;
    }

    QTemporaryDir dir_;
    QSettings store_;
    TCadenzoContext context_;
    TCadenzoForm form_;
    test::TFakePrompts& prompts_;
};

TEST_F(Keyboard, KeysPlayOnTheKeyboardChannelOnceWhileHeldAndNotWhileTyping) {
    QWidget* target = form_.centralWidget();
    QTest::keyPress(target, Qt::Key_Z);
    QTest::keyPress(target, Qt::Key_Z, Qt::NoModifier, -1);  // a second press: held
    QTest::keyRelease(target, Qt::Key_Z);
    letGo();
    EXPECT_EQ(count("92 30 64"), 1);  // Z plays C3 with velocity 100, on channel 3
    EXPECT_EQ(count("82 30 40"), 1);

    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);  // a shortcut, not a note
    QLineEdit field(&form_);
    field.show();
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Z);  // typed, not played
    EXPECT_EQ(field.text(), "z");
    EXPECT_EQ(count("92 30 64"), 1);

    form_.Action("optionsKeyboard")->trigger();  // off
    EXPECT_FALSE(context_.Transport->KeyboardEnabled);
    QTest::keyClick(target, Qt::Key_X);
    EXPECT_EQ(count("92 32 64"), 0);
}

TEST_F(Keyboard, WhatIsPlayedWhileRecordingBecomesATrack) {
    const int tracks = context_.Seq->TrackCount();
    form_.Action("playRecord")->trigger();
    ASSERT_EQ(context_.Transport->PlayState(), psPlaying);
    QWidget* target = form_.centralWidget();
    QTest::keyPress(target, Qt::Key_Q);
    QTest::qWait(50);
    QTest::keyRelease(target, Qt::Key_Q);
    letGo();
    form_.Action("playStop")->trigger();
    ASSERT_EQ(context_.Seq->TrackCount(), tracks + 1);
    const TTrack& take = context_.Seq->Track(tracks);
    EXPECT_EQ(take.Name, "Record 1");
    EXPECT_EQ(take.Channel, 2);
    int notes = 0;
    for (const TTrackEvent* e : take)
        notes += e->IsNoteOn() && e->Data1 == 60;
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(context_.Seq->UndoCaption(), "&Undo Record");
}

// With the voice chooser open over the window the keys still play, to try its voices.
TEST_F(Keyboard, TheKeysPlayWhileTheVoiceChooserIsOpen) {
    TPatchDlg chooser(context_.Outputs, &form_);
    chooser.ForKeyboardTrack(context_.Seq->KeyboardTrack());
    chooser.Prepare();
    chooser.show();
    QApplication::setActiveWindow(&chooser);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
    QApplication::sendEvent(&chooser.View(), &press);
    EXPECT_EQ(count("92 30 64"), 1);
    QTest::keyRelease(&chooser.View(), Qt::Key_Z);
    letGo();
    EXPECT_EQ(count("82 30 40"), 1);
    chooser.reject();
}

// X11 repeats a held key as a release and a press stamped alike, and Qt does not always see
// that the pair repeats: the key sounds once, until it comes up.
TEST_F(Keyboard, AKeyHeldUnderX11AutoRepeatSoundsOnce) {
    QWidget* target = form_.centralWidget();
    deliver(target, QEvent::KeyPress, Qt::Key_Z, 1000);
    for (ulong t = 1500; t <= 1700; t += 40) {
        deliver(target, QEvent::KeyRelease, Qt::Key_Z, t);
        deliver(target, QEvent::KeyPress, Qt::Key_Z, t);
    }
    QTest::qWait(3 * TComputerKeyboard::ReleaseHoldMs);
    EXPECT_EQ(count("92 30 64"), 1);
    EXPECT_EQ(count("82 30 40"), 0);
    deliver(target, QEvent::KeyRelease, Qt::Key_Z, 2000);
    letGo();
    EXPECT_EQ(count("92 30 64"), 1);
    EXPECT_EQ(count("82 30 40"), 1);
}

// A key let go while another window of the program is in front (a dialog that opened, the help)
// ends its note, and sounds again at its next press.
TEST_F(Keyboard, AKeyReleasedWhileAnotherWindowIsActiveEndsItsNote) {
    QWidget* target = form_.centralWidget();
    deliver(target, QEvent::KeyPress, Qt::Key_Z, 1000);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    deliver(&other, QEvent::KeyRelease, Qt::Key_Z, 1500);
    letGo();
    EXPECT_EQ(count("82 30 40"), 1);
    QApplication::setActiveWindow(&form_);
    deliver(target, QEvent::KeyPress, Qt::Key_Z, 2000);
    EXPECT_EQ(count("92 30 64"), 2);
    deliver(target, QEvent::KeyRelease, Qt::Key_Z, 2500);
    letGo();
    EXPECT_EQ(count("82 30 40"), 2);
}

// F1 plays the piano rather than opening the help, F2 the chromatic percussion rather than
// editing the list's row: while the keyboard is on, the keys the map plays go to it first.
TEST_F(Keyboard, KeysTheMapPlaysComeBeforeTheShortcutsAndTheListKeys) {
    TEventGrid& grid = form_.EventsPage()->Grid();
    form_.ShowPage("events");
    grid.setFocus();
    const int pianos = count("c2 00");  // the keyboard's voice was set up with the ports
    QTest::keyClick(&grid, Qt::Key_F1);
    QTest::keyClick(&grid, Qt::Key_F2);
    letGo();
    EXPECT_EQ(form_.HelpWindow(), nullptr);
    EXPECT_EQ(count("c2 00"), pianos + 1);
    EXPECT_EQ(count("c2 08"), 1);
    EXPECT_FALSE(editing(grid));
    form_.Action("optionsKeyboard")->trigger();  // off: F1 is the help's again
    QTest::keyClick(&grid, Qt::Key_F1);
    EXPECT_NE(form_.HelpWindow(), nullptr);
    if (form_.HelpWindow()) form_.HelpWindow()->close();
}

// "Keyboard Enabled" in the keyboard track's properties switches the keyboard as the Options
// menu does: off lets go of the keys held, on takes the ports, and ports that cannot be opened
// leave the keyboard off with the menu's message.
TEST_F(Keyboard, TheKeyboardTrackPropertiesSwitchTheKeyboardAsTheMenuDoes) {
    const auto switchTo = [this](bool on) {
        QTimer::singleShot(0, [on] {
            auto* dialog = qobject_cast<TTrackPropertyDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                if (box->text() == "Keyboard Enabled") box->setChecked(on);
            dialog->accept();
        });
        form_.TracksPage()->TrackProperties({}, 0);
    };
    QWidget* target = form_.centralWidget();
    QTest::keyPress(target, Qt::Key_Z);
    switchTo(false);
    EXPECT_FALSE(context_.Transport->KeyboardEnabled);
    EXPECT_EQ(count("82 30 40"), 1);  // Z let go
    QTest::keyRelease(target, Qt::Key_Z);
    letGo();
    EXPECT_EQ(count("82 30 40"), 1);

    ASSERT_TRUE(context_.Live.Sharing.ReleasePorts());
    switchTo(true);
    EXPECT_TRUE(context_.Transport->KeyboardEnabled);
    EXPECT_TRUE(context_.Outputs.IsOpen());
    EXPECT_TRUE(prompts_.Errors.isEmpty());

    switchTo(false);
    ASSERT_TRUE(context_.Live.Sharing.ReleasePorts());
    // The capture device refuses a file that holds something else.
    std::ofstream(dir_.filePath("sent.txt").toStdString()) << "not a capture\n";
    switchTo(true);
    EXPECT_FALSE(context_.Transport->KeyboardEnabled);
    EXPECT_FALSE(form_.Action("optionsKeyboard")->isChecked());
    EXPECT_EQ(prompts_.Errors,
              QStringList{"Cadenzo: The keyboard cannot play: the output ports cannot be opened."});
}

// A key that plays is the instrument's alone: pressed over the track grid it does not also
// type into the track's name.
TEST_F(Keyboard, KeysThatPlayDoNotAlsoEditTheFocusedTrackGrid) {
    context_.Seq->NewTrack(1);
    context_.Seq->SetTrackString(context_.Seq->Track(1), tsTrackName, "Piano");
    form_.ShowPage("tracks");
    TTrackEditor& grid = form_.TracksPage()->Editor();
    int nameColumn = 0;
    while (grid.Model().Column(nameColumn).ControlType != tcname)
        ++nameColumn;
    grid.setCurrentIndex(grid.Model().index(1, nameColumn));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_S);
    QTest::keyClick(&grid, Qt::Key_S);
    letGo();
    EXPECT_FALSE(editing(grid));
    EXPECT_EQ(context_.Seq->Track(1).Name, "Piano");
    EXPECT_EQ(count("92 31 64"), 2);  // S: C#3
}

}  // namespace
}  // namespace cadenzo
