// The event dialogs: what each shows, what typing in it does to its event, when OK is enabled,
// and how the main window's two entry points start and hand back events.

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "apps/cadenzo/dialogs/EventDialogs.h"
#include "apps/cadenzo/dialogs/KeyEventDlg.h"
#include "apps/cadenzo/dialogs/MetroEventDlg.h"
#include "apps/cadenzo/dialogs/MidiEventDlg.h"
#include "apps/cadenzo/dialogs/SimpleEventDlg.h"
#include "apps/cadenzo/dialogs/StringEventDlg.h"
#include "apps/cadenzo/dialogs/SysExEventDlg.h"
#include "apps/cadenzo/dialogs/TempoEventDlg.h"
#include "apps/seqwidgets/MidiTimeEdit.h"
#include "apps/widgets/MidiDataEdit.h"
#include "apps/widgets/NumberSpin.h"
#include "apps/widgets/SysExMemoEdit.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// As the user replaces a field's text: every step of the typing is seen.
void retype(QLineEdit* edit, const QString& text) {
    // Selecting all and pressing Backspace empties the field; keyClicks then types one character
    // at a time, so the dialog reacts to every intermediate text, as it would for a user.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    // An ASSERT in a void helper returns from choose only; the calling test goes on after the
    // failure is recorded.
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal the dialog listens to is emitted by hand.
    emit box->activated(index);
}

class EventDialogTest : public testing::Test {
protected:
    // env is declared before seq and so is built first; seq is constructed from it.
    TMidiEnvironment env;
    TMidiSeq seq{env};
};

// --- tempo --------------------------------------------------------------------------------

TEST_F(EventDialogTest, TempoWithADecimalPointStoresTheRoundedMicroseconds) {
    TTempoEventDlg dialog(seq);
    retype(dialog.BpmEdit(), "120.5");
    // 60000000 / 120.5 = 497925.3
    EXPECT_EQ(dialog.MicrosecondsEdit()->text(), "$79905");
    EXPECT_TRUE(dialog.OkEnabled());
    dialog.accept();
    EXPECT_EQ(static_cast<const TTempoEvent&>(dialog.Event()).MicrosecondsPerQuarter(), 497925u);
}

TEST_F(EventDialogTest, TypedMicrosecondsRewriteTheBeatsPerMinute) {
    TTempoEventDlg dialog(seq);
    // 60000000 / 400000 = 150 beats per minute; below, 60000000 / 428571 is just over 140 and
    // shows as 140.
    retype(dialog.MicrosecondsEdit(), "$61A80");  // 400000
    EXPECT_EQ(dialog.BpmEdit()->text(), "150");
    retype(dialog.MicrosecondsEdit(), "428571");
    EXPECT_EQ(dialog.BpmEdit()->text(), "140");
}

struct TempoCase {
    bool inBpm;  // typed into the beats-per-minute field, else the microseconds
    const char* text;
    bool okEnabled;
};
// Lets gtest print each case readably in its output and failure messages.
void PrintTo(const TempoCase& c, std::ostream* out) {
    *out << (c.inBpm ? "bpm " : "microseconds ") << '"' << c.text << '"';
}

class TempoOkTest : public EventDialogTest, public testing::WithParamInterface<TempoCase> {};

TEST_P(TempoOkTest, OkOnlyForAReadTempoFrom4To9999BeatsPerMinute) {
    TTempoEventDlg dialog(seq);
    const TempoCase& c = GetParam();
    retype(c.inBpm ? dialog.BpmEdit() : dialog.MicrosecondsEdit(), c.text);
    EXPECT_EQ(dialog.OkEnabled(), c.okEnabled);
}

// Beats per minute are accepted from 4 to 9999; 9999.6 is over the top. Microseconds are accepted
// from 6001, because 6000 gives 10000 beats per minute, up to $FFFFFF, the largest three-byte
// value, so $1000000 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TempoOkTest,
    testing::Values(TempoCase{true, "4", true}, TempoCase{true, "3", false},
                    TempoCase{true, "9999", true}, TempoCase{true, "10000", false},
                    TempoCase{true, "9999.6", false}, TempoCase{true, "0", false},
                    TempoCase{true, "fast", false}, TempoCase{true, "", false},
                    TempoCase{false, "6001", true}, TempoCase{false, "6000", false},
                    TempoCase{false, "$FFFFFF", true}, TempoCase{false, "$1000000", false},
                    TempoCase{false, "0", false}, TempoCase{false, "slow", false}));

// --- time signature -----------------------------------------------------------------------

TEST_F(EventDialogTest, TimeSignatureWithAZeroOrUnreadableFieldCannotBeConfirmed) {
    TMetroEventDlg dialog(seq);
    // The fields are filled from the default time signature first, so OK starts enabled.
    dialog.SetEvent(seq.MetroTrack().DefaultEvent());
    EXPECT_TRUE(dialog.OkEnabled());
    retype(dialog.NumeratorEdit(), "0");
    EXPECT_FALSE(dialog.OkEnabled());
    retype(dialog.NumeratorEdit(), "7");
    EXPECT_TRUE(dialog.OkEnabled());
    // The clocks and thirty-seconds boxes are editable combo boxes; any text that is not a number,
    // or is empty, turns OK off.
    dialog.ClocksBox()->setEditText("often");
    EXPECT_FALSE(dialog.OkEnabled());
    dialog.ClocksBox()->setEditText("12");
    dialog.ThirtySecondsBox()->setEditText("");
    EXPECT_FALSE(dialog.OkEnabled());
    dialog.ThirtySecondsBox()->setEditText("8");
    EXPECT_TRUE(dialog.OkEnabled());
}

TEST_F(EventDialogTest, TimeSignatureDenominatorStepsThroughPowersOfTwo) {
    TMetroEventDlg dialog(seq);
    dialog.SetEvent(seq.MetroTrack().DefaultEvent());
    EXPECT_EQ(dialog.DenominatorSpin()->text(), "4");
    dialog.DenominatorSpin()->stepUp();
    EXPECT_EQ(dialog.DenominatorSpin()->text(), "8");
    // The spin shows 2 raised to a power: from 8 (power 3), twenty steps up stop at 16384 (power
    // 14), twenty down stop at 1 (power 0), and three up give 8 again, power 3.
    dialog.DenominatorSpin()->stepBy(20);
    EXPECT_EQ(dialog.DenominatorSpin()->text(), "16384");
    dialog.DenominatorSpin()->stepBy(-20);
    EXPECT_EQ(dialog.DenominatorSpin()->text(), "1");
    dialog.DenominatorSpin()->stepBy(3);

    retype(dialog.NumeratorEdit(), "7");
    dialog.ClocksBox()->setEditText("12");
    dialog.accept();
    const auto& signature = static_cast<const TMetroEvent&>(dialog.Event());
    EXPECT_EQ(signature.Numerator(), 7);
    EXPECT_EQ(signature.DenominatorPower(), 3);
    EXPECT_EQ(signature.ClocksPerClick(), 12);
    EXPECT_EQ(signature.ThirtySecondsPerQuarter(), 8);
    // Seven eighth notes: a quarter is Division ticks, so an eighth is Division / 2.
    EXPECT_EQ(signature.MeasureTicks, 7 * seq.Division / 2);
}

// --- key signature ------------------------------------------------------------------------

TEST_F(EventDialogTest, KeyNameEbMinorGivesSixFlatsInMinor) {
    TKeyEventDlg dialog(seq);
    choose(dialog.KeyNameBox(), "Eb Minor");
    // Flats count as negative sharps, so six flats is -6.
    EXPECT_EQ(dialog.Sharps(), -6);
    EXPECT_TRUE(dialog.IsMinor());
    EXPECT_EQ(dialog.CountEdit()->text(), "6");
    EXPECT_TRUE(dialog.FlatsButton()->isChecked());
    EXPECT_FALSE(dialog.SharpsButton()->isChecked());
    EXPECT_TRUE(dialog.MinorBox()->isChecked());
}

TEST_F(EventDialogTest, KeyCountSignAndModeKeepTheKeyNameInStep) {
    TKeyEventDlg dialog(seq);
    choose(dialog.KeyNameBox(), "D Major");
    EXPECT_EQ(dialog.Sharps(), 2);
    dialog.FlatsButton()->click();
    EXPECT_EQ(dialog.Sharps(), -2);
    // Two flats in major is Bb; switching to minor below gives G Minor, the minor key with the
    // same two flats.
    EXPECT_EQ(dialog.KeyNameBox()->currentText(), "Bb Major");
    dialog.MinorBox()->click();
    EXPECT_EQ(dialog.KeyNameBox()->currentText(), "G Minor");
    retype(dialog.CountEdit(), "9");
    EXPECT_EQ(dialog.Sharps(), -9);
    // Nine is outside the keys the box lists, so no entry is selected.
    EXPECT_EQ(dialog.KeyNameBox()->currentIndex(), -1);  // no key has nine flats
    dialog.SharpsButton()->click();
    EXPECT_EQ(dialog.Sharps(), 9);
    retype(dialog.CountEdit(), "0");
    // With a count of zero neither sign is checked, and minor is still on, so the key is A Minor.
    EXPECT_FALSE(dialog.SharpsButton()->isChecked());
    EXPECT_FALSE(dialog.FlatsButton()->isChecked());
    EXPECT_EQ(dialog.KeyNameBox()->currentText(), "A Minor");
    // Flats chosen before the count is typed.
    dialog.FlatsButton()->click();
    retype(dialog.CountEdit(), "3");
    EXPECT_EQ(dialog.Sharps(), -3);
    dialog.TimeEdit()->SetTime(960);
    dialog.accept();
    EXPECT_EQ(dialog.Event().Time, 960);
    // The signed count is stored as one byte: -3 is 0xFD.
    EXPECT_EQ(static_cast<const TMetaEvent&>(dialog.Event()).MetaData[1], 0xFD);
}

// The time box of a dialog takes a typed position as the position box of the tool bar does,
// also when the click that gave it the focus landed right of the text (on the tick).
TEST_F(EventDialogTest, ATimeTypedAsItReadsIsTheWholePosition) {
    // Positions count from one, so "1.2.1" is one beat past the start, which the test expects to
    // be 768 ticks.
    env.Display.CountFromZero = false;
    TTempoEventDlg dialog(seq);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TMidiTimeEdit* time = dialog.TimeEdit();
    QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(time->width() / 2, time->height() / 2));
    // Keys go to whatever widget holds the focus after the click, which may be an inner part of
    // the time edit.
    QTest::keyClicks(QApplication::focusWidget(), "1.2.1");
    EXPECT_EQ(time->Text(), "1.2.1");
    dialog.accept();
    EXPECT_EQ(dialog.Event().Time, 768);
}

// --- text and simple meta events ----------------------------------------------------------

TEST_F(EventDialogTest, TextDialogNamesTheTypeAndStoresTheTextAsBytes) {
    TStringEventDlg dialog(seq);
    dialog.SetEvent(TStringEvent(mtLyric, "la", 100));
    dialog.SetInserting(true);
    // SetInserting(true) puts "New " in front of the title.
    EXPECT_EQ(dialog.windowTitle(), "New Meta Lyric Properties");
    EXPECT_EQ(dialog.TypeLabel()->text(), "Lyric");
    EXPECT_EQ(dialog.Memo()->toPlainText(), "la");
    dialog.Memo()->setPlainText(QString::fromUtf8("\xC2\xA9 caf\xC3\xA9"));
    dialog.accept();
    // Characters that fit in Latin-1 are stored one byte each when the source text was not UTF-8.
    EXPECT_EQ(static_cast<const TStringEvent&>(dialog.Event()).Text, "\xA9 caf\xE9");
    EXPECT_EQ(dialog.Event().Time, 100);
}

TEST_F(EventDialogTest, TextDialogShowsTheFilesTextDecodedAndKeepsItsBytesAndEncoding) {
    TStringEventDlg latin1(seq);
    // The Latin-1 bytes from the file are decoded for display, and accept writes the same bytes
    // back.
    latin1.SetEvent(TStringEvent(mtTrackName, "St\xFCrmisch", 0));
    EXPECT_EQ(latin1.Memo()->toPlainText(), QString::fromUtf8("St\xC3\xBCrmisch"));
    latin1.accept();
    EXPECT_EQ(static_cast<const TStringEvent&>(latin1.Event()).Text, "St\xFCrmisch");

    // A text the file held in UTF-8 stays in UTF-8, even with characters Latin-1 has.
    TStringEventDlg utf8(seq);
    utf8.SetEvent(TStringEvent(mtInstrument, "B\xE2\x99\xAD Clarinet", 0));
    EXPECT_EQ(utf8.Memo()->toPlainText(), QString::fromUtf8("B\xE2\x99\xAD Clarinet"));
    utf8.Memo()->setPlainText(QString::fromUtf8("B\xE2\x99\xAD Clarinet \xC3\xA0 2"));
    utf8.accept();
    EXPECT_EQ(static_cast<const TStringEvent&>(utf8.Event()).Text,
              "B\xE2\x99\xAD Clarinet \xC3\xA0 2");
}

TEST_F(EventDialogTest, NumberedMetaEventsHaveTheirLabelsAndLimits) {
    struct Case {
        uint8_t type;
        const char* label;
        int maximum;
        const char* caption;
    };
    // Each numbered meta type has its own label, spin maximum and window title.
    for (const Case& c :
         {Case{mtSequenceNumber, "Sequence Number", 16383, "Meta Sequence Number Properties"},
          Case{mtChannelPrefix, "IMA Channeel Prefix Number", 15,
               "Meta IMA Channeel Prefix Properties"},
          Case{mtPort, "CW Rogue Port Number", 127, "Meta CW Rogue Port Properties"}}) {
        TSimpleEventDlg dialog(seq);
        dialog.SetEvent(TMetaEvent(c.type));
        // Page 0 holds the number spin, page 1 serves events with no data, such as end of track,
        // and page 2 holds the SMPTE spins.
        EXPECT_EQ(dialog.Page(), 0);
        EXPECT_EQ(dialog.NumberLabel()->text(), c.label);
        EXPECT_EQ(dialog.NumberSpin()->maximum(), c.maximum);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
    }
}

TEST_F(EventDialogTest, SequenceNumberIsStoredInTwoBytes) {
    TSimpleEventDlg dialog(seq);
    dialog.SetEvent(TMetaEvent(mtSequenceNumber));
    dialog.NumberSpin()->setValue(300);
    dialog.accept();
    const auto& event = static_cast<const TMetaEvent&>(dialog.Event());
    // 300 does not fit in one byte, so two are stored and MetaValue reads them back as 300.
    EXPECT_EQ(event.MetaLength, 2);
    EXPECT_EQ(event.MetaValue(), 300u);
}

TEST_F(EventDialogTest, SmpteOffsetShowsItsFiveBytesHoursFirst) {
    TMetaEvent offset(mtSmpteOffset);
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    offset.SetFileData(bytes);
    TSimpleEventDlg dialog(seq);
    dialog.SetEvent(offset);
    EXPECT_EQ(dialog.Page(), 2);
    // Spin part N shows byte N of the data, so the values run 1 to 5 in file order.
    for (int part = 0; part < 5; ++part)
        EXPECT_EQ(dialog.SmpteSpin(part)->value(), part + 1);

    dialog.SetEvent(TMetaEvent(mtEndOfTrack));
    EXPECT_EQ(dialog.Page(), 1);
}

// --- system exclusive ---------------------------------------------------------------------

TEST_F(EventDialogTest, SysExDialogDescribesTheTypedMessageAndNeedsItComplete) {
    TSysExEventDlg dialog(seq);
    dialog.SetEvent(TSysExEvent());
    EXPECT_EQ(dialog.windowTitle(), "New System Exclusive");
    EXPECT_FALSE(dialog.OkEnabled());
    // A single digit such as "9" is accepted as a byte; without the closing F7 the message is
    // incomplete and OK stays off.
    QTest::keyClicks(dialog.DataEdit(), "F0 7E 7F 9 1");
    EXPECT_FALSE(dialog.OkEnabled());
    QTest::keyClicks(dialog.DataEdit(), " F7");
    EXPECT_TRUE(dialog.OkEnabled());
    EXPECT_TRUE(dialog.DescriptionPanel()->text().contains("GM Level 1 Reset"));
    // Bytes that do not begin with F0 are no message: said so, and OK stays off.
    dialog.DataEdit()->setPlainText("7E 7F 09 01 F7");
    EXPECT_FALSE(dialog.OkEnabled());
    EXPECT_TRUE(dialog.DescriptionPanel()->text().contains("F0"));
}

TEST_F(EventDialogTest, SysExFilesLoadAndSaveTheWholeMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("reset.syx");
    TSysExEventDlg saver(seq);
    saver.SetEvent(TSysExEvent::GMReset());
    EXPECT_EQ(saver.windowTitle(), "System Exclusive");
    // SaveFile writes the whole message, F0 and F7 included.
    ASSERT_TRUE(saver.SaveFile(path));

    TSysExEventDlg loader(seq);
    TSysExEvent start;
    start.Time = 77;
    start.Port = 2;
    // Time and port of the event already in the dialog are kept when a file's bytes are loaded.
    loader.SetEvent(start);
    QStringList told;
    // Messages meant for the user go to Inform, so the test can count them without a message box.
    loader.Inform = [&](const QString& message) { told << message; };
    ASSERT_TRUE(loader.LoadFile(path));
    EXPECT_TRUE(loader.OkEnabled());
    // The data edit shows each byte as two hex digits followed by a space, the last one too.
    EXPECT_EQ(loader.DataEdit()->toPlainText(), "F0 7E 7F 09 01 F7 ");
    loader.accept();
    EXPECT_TRUE(static_cast<const TSysExEvent&>(loader.Event()).IsGMReset());
    EXPECT_EQ(loader.Event().Port, 2);
    EXPECT_EQ(loader.Event().Time, 77);

    // A file that is missing is said so, and the message stays.
    EXPECT_FALSE(loader.LoadFile(folder.filePath("missing.syx")));
    // The failed load reported exactly once and left the loaded message in place.
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(static_cast<const TSysExEvent&>(loader.Event()).IsGMReset());
}

// --- channel messages ---------------------------------------------------------------------

TEST_F(EventDialogTest, OnlyChannelMessagesCanBeConfirmed) {
    TMidiEventDlg dialog(seq);
    // Time 10, program change (0xC4) on the fifth channel with program 5.
    dialog.SetEvent(TTrackEvent(10, 0xC4, 5, 0));
    EXPECT_TRUE(dialog.OkEnabled());
    // Timing Clock is a system message, which the dialog does not confirm.
    choose(dialog.DataEdit()->FunctionBox(), "Timing Clock");
    EXPECT_FALSE(dialog.OkEnabled());
    choose(dialog.DataEdit()->FunctionBox(), "Channel Pressure");
    EXPECT_TRUE(dialog.OkEnabled());
    dialog.accept();
    // Packed is 0xD0: channel pressure on the first channel with zero data, because choosing the
    // system entry cleared the channel and data as well.
    EXPECT_EQ(dialog.Event().Packed(), 0xD0u);  // the system entry cleared the data
}

// --- the entry points ---------------------------------------------------------------------

// Checks the dialog the next exec() opens, then closes it with OK or Cancel.
void onNextDialog(std::function<void(QDialog&)> check, bool ok = true) {
    // A zero-delay timer fires only once the event loop runs, which happens inside the modal
    // exec() of the dialog under test; calling check directly would run before the dialog exists.
    QTimer::singleShot(0, [check, ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // If nothing modal is open, the failure is recorded and the loop is left alone.
        if (!dialog) {
            ADD_FAILURE() << "no dialog opened";
            return;
        }
        check(*dialog);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
}

TEST_F(EventDialogTest, NewTempoOnANoteStartsAt120BeatsPerMinuteAtItsTime) {
    const TTrackEvent note(1234, 0x90, 60, 100);
    onNextDialog([](QDialog& dialog) {
        auto& tempo = dynamic_cast<TTempoEventDlg&>(dialog);
        EXPECT_EQ(tempo.BpmEdit()->text(), "120");
        EXPECT_EQ(tempo.TimeEdit()->Time(), 1234);
    });
    std::unique_ptr<TTrackEvent> made =
        NewEventDialog(nullptr, seq, TNewEventKind::Tempo, 0, &note, 0);
    ASSERT_TRUE(made);
    auto* tempo = dynamic_cast<TTempoEvent*>(made.get());
    ASSERT_TRUE(tempo);
    EXPECT_EQ(tempo->Time, 1234);
    // 120 beats per minute is 60000000 / 120 = 500000 microseconds per quarter.
    EXPECT_EQ(tempo->MicrosecondsPerQuarter(), 500000u);
}

TEST_F(EventDialogTest, NewMidiMessageTakesTheTrackChannelAndTheCurrentTime) {
    TTempoEvent current;
    current.Time = 500;
    onNextDialog(
        [](QDialog& dialog) { EXPECT_EQ(dialog.windowTitle(), "New Midi Message Properties"); });
    std::unique_ptr<TTrackEvent> made =
        NewEventDialog(nullptr, seq, TNewEventKind::Midi, 0, &current, 3);
    ASSERT_TRUE(made);
    // The current event is not a channel message, so the new one is a note-on (0x90) on the track
    // channel, 3, giving 0x93.
    EXPECT_EQ(made->Packed(), 0x93u);
    EXPECT_EQ(made->Time, 500);

    // A current channel message is copied whole, but not its links into the song.
    TTrackEvent noteOff(700, 0x85, 60, 0);
    TTrackEvent noteOn(600, 0x95, 60, 90);
    // The note-on is linked to its note-off; the copy must not share that link.
    noteOn.SetPartner(&noteOff);
    onNextDialog([](QDialog&) {});
    made = NewEventDialog(nullptr, seq, TNewEventKind::Midi, 0, &noteOn, 3);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Packed(), noteOn.Packed());
    EXPECT_EQ(made->Time, 600);
    EXPECT_EQ(made->Partner(), nullptr);
}

TEST_F(EventDialogTest, CancelGivesNoEvent) {
    onNextDialog([](QDialog&) {}, false);
    // Rejecting the dialog makes the entry point return no event.
    EXPECT_FALSE(NewEventDialog(nullptr, seq, TNewEventKind::KeySignature, 0, nullptr, -1));
}

TEST_F(EventDialogTest, EditingOpensTheDialogOfTheEventsKindWithItsCaption) {
    struct Case {
        std::unique_ptr<TTrackEvent> event;
        const char* caption;
    };
    std::vector<Case> cases;
    cases.push_back({TTrackEvent::Create(0, 0xB0, 7, 100), "Midi Message Properties"});
    cases.push_back({std::make_unique<TTempoEvent>(), "Tempo Event Properties"});
    cases.push_back({std::make_unique<TMetroEvent>(), "Time Signature Event Properties"});
    cases.push_back(
        {std::make_unique<TMetaEvent>(mtKeySignature), "Key Signature Event Properties"});
    cases.push_back({std::make_unique<TMetaEvent>(mtEndOfTrack), "Meta End of Track Properties"});
    cases.push_back({std::make_unique<TStringEvent>(mtMarker, "A"), "Meta Marker Properties"});
    cases.push_back({TTrackEvent::Clone(TSysExEvent::GMReset()), "System Exclusive"});
    for (const Case& c : cases) {
        QString caption;
        onNextDialog([&](QDialog& dialog) { caption = dialog.windowTitle(); });
        std::unique_ptr<TTrackEvent> edited = EditEventDialog(nullptr, seq, *c.event);
        EXPECT_EQ(caption, c.caption);
        ASSERT_TRUE(edited);
        // typeid on a dereferenced polymorphic object gives its dynamic type, so the edited copy
        // must be the same class as the original.
        EXPECT_EQ(typeid(*edited), typeid(*c.event)) << c.caption;
    }
}

TEST_F(EventDialogTest, ProprietaryEventsOpenAViewerAndChangeNothing) {
    // The length 3 is passed because the data holds a zero byte, which would end a plain C string.
    const TStringEvent proprietary(mtSequencerSpecific, std::string("\x02\x9A\x00", 3));
    // This kind of event opens a separate viewer window and returns no event; the viewer is found
    // among the top-level widgets afterwards.
    EXPECT_FALSE(EditEventDialog(nullptr, seq, proprietary));
    TProprietaryForm* viewer = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TProprietaryForm*>(window)) viewer = form;
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), "Proprietary Event Properties");
    EXPECT_EQ(viewer->Text(), "02 9A 00 ");
    // The viewer stays open after EditEventDialog returns, so the test closes it itself.
    viewer->close();
}

}  // namespace
}  // namespace cadenzo
