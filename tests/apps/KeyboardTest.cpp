// The computer keyboard in the main window: keys found by where they sit, played through the
// key map on the keyboard track's channel, left alone while typing or with Ctrl, and recorded.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/seqwidgets/PatchDlg.h"
#include "apps/widgets/KeyCodes.h"
#include "apps/widgets/PatchView.h"
#include "platform/Clipboard.h"
#include "tests/apps/CaptureOnly.h"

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
          form_(context_, store_) {
        form_.AskYesNoCancel = [](const QString&) { return int(QMessageBox::No); };
        form_.ShowError = [this](const QString&, const QString& text) { errors.push_back(text); };
        form_.Start();
        form_.show();
        QApplication::setActiveWindow(&form_);
        context_.Seq->KeyboardTrack().Channel = 2;
    }
    std::vector<std::string> sent() const { return capturedLines(dir_.filePath("sent.txt")); }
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
    std::vector<QString> errors;
};

TEST_F(Keyboard, KeysPlayOnTheKeyboardChannelOnceWhileHeldAndNotWhileTyping) {
    QWidget* target = form_.centralWidget();
    QTest::keyPress(target, Qt::Key_Z);
    QTest::keyPress(target, Qt::Key_Z, Qt::NoModifier, -1);  // a second press: held
    QTest::keyRelease(target, Qt::Key_Z);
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
    EXPECT_EQ(count("82 30 40"), 1);
    chooser.reject();
}

}  // namespace
}  // namespace cadenzo
