// The file properties: what it shows of the song, the copyright as one undoable command, and
// changing the division with or without asking.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "apps/cadenzo/dialogs/FileProperties.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

// Each test builds a fresh form over the same seq, so the recorded questions and messages pile up
// over calls within one test, while changed holds only the last call's result.
class FilePropertiesTest : public testing::Test {
protected:
    // A song of the division with a note on track 1 at one quarter note (or at the tick given)
    // lasting one quarter note.
    void loadSong(int division, int32_t noteAt = -1) {
        // With division 480 and no tick given, the note starts at 480 and ends at 960.
        if (noteAt < 0) noteAt = division;
        test::TSong(division).On(1).Note(noteAt, 60, division).LoadInto(seq);
    }
    std::vector<int32_t> noteTimes() const {
        std::vector<int32_t> times;
        // Both ends of a note count here: a note at 96 lasting 96 gives {96, 192}, and rescaling
        // by 768 / 96 = 8 turns that into {768, 1536}.
        for (const TTrackEvent* e : seq.Track(1))
            if (e->IsNote()) times.push_back(e->Time);
        return times;
    }
    // OK with the division typed, answering the questions with the answer.
    void confirmWith(const QString& division, bool answer) {
        TFilePropertiesForm form(seq);
        // These replace the form's own dialogs. They capture by reference, which holds because the
        // form is destroyed before this call returns.
        form.Confirm = [&](const QString& question) {
            questions << question;
            return answer;
        };
        form.Inform = [&](const QString& message) { messages << message; };
        form.DivisionBox()->setEditText(division);
        form.CopyrightEdit()->setText(copyright);
        form.accept();
        changed = form.Changed();
    }

    TMidiEnvironment env;
    TMidiSeq seq{env};
    QString copyright;
    QStringList questions;
    QStringList messages;
    bool changed = false;
};

TEST_F(FilePropertiesTest, ShowsTheFormatTrackCountDivisionAndCopyright) {
    loadSong(480);
    // The Latin-1 byte stored in the song shows in the edit as the same sign, encoded in UTF-8.
    seq.SetTrackString(seq.Conductor(), tsCopyright, "\xA9 2024 Someone");
    // The form is built anew for each format, including 3, so the label is read at construction.
    for (int format : {0, 1, 2, 3}) {
        seq.Format = static_cast<uint16_t>(format);
        TFilePropertiesForm form(seq);
        EXPECT_EQ(form.FormatPanel()->text(), MidiFormatText(format));
        EXPECT_EQ(form.TrackCountPanel()->text(), "2");
        EXPECT_EQ(form.DivisionBox()->currentText(), "480");
        EXPECT_EQ(form.CopyrightEdit()->text(), QString::fromUtf8("\xC2\xA9 2024 Someone"));
    }
    EXPECT_EQ(MidiFormatText(1), "1- multiple \"simultaneous\" tracks");
    EXPECT_EQ(MidiFormatText(7), "Invalid Midi Format");
}

TEST_F(FilePropertiesTest, AMultipleOfTheDivisionRescalesWithoutAsking) {
    loadSong(96);
    // 768 = 8 × 96, so no question is asked even though the answer would be no. The rescale leaves
    // nothing to undo.
    confirmWith("768", false);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(seq.Division, 768);
    EXPECT_EQ(noteTimes(), (std::vector<int32_t>{768, 1536}));
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_TRUE(changed);
}

TEST_F(FilePropertiesTest, ADivisionThatIsNoMultipleAsksFirst) {
    loadSong(480);
    // 768 / 480 = 1.6 is no whole number, so the question is asked; answering no keeps 480 and
    // reports no change.
    confirmWith("768", false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              "Changing the divison from 480 to 768 may result in the unrecoverable loss of "
              "timing information, do you want to change division anyway");
    EXPECT_EQ(seq.Division, 480);
    EXPECT_FALSE(changed);

    // Answering yes scales 480 to 768 and 960 to 1536.
    confirmWith("$300", true);  // 768
    EXPECT_EQ(seq.Division, 768);
    EXPECT_EQ(noteTimes(), (std::vector<int32_t>{768, 1536}));
}

TEST_F(FilePropertiesTest, ASmallerDivisionAsksAboutTheLossOfTiming) {
    loadSong(768);
    // A smaller division is asked about even when the answer will be yes; yes scales 768 to 480
    // and 1536 to 960.
    confirmWith("480", true);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              "Reducing the divison from 768 to 480 may result in a loss of timing, do you want "
              "to change division anyway");
    EXPECT_EQ(seq.Division, 480);
    EXPECT_EQ(noteTimes(), (std::vector<int32_t>{480, 960}));
}

TEST_F(FilePropertiesTest, AnUnusableDivisionStaysButTheCopyrightIsStored) {
    for (const char* typed : {"12", "many"}) {
        loadSong(480);
        copyright = QString::fromLatin1(typed) + " rights";
        messages.clear();
        confirmWith(typed, true);
        EXPECT_EQ(seq.Division, 480) << typed;
        EXPECT_EQ(seq.Conductor().Copyright, std::string(typed) + " rights");
        EXPECT_EQ(messages.size(), 1) << typed;
        EXPECT_TRUE(questions.isEmpty());
    }
}

TEST_F(FilePropertiesTest, ADivisionTheSongWouldNotFitStaysWithAMessage) {
    // The note ends at 2147483647 - 480, so doubling the division would carry it past the last
    // tick.
    const int32_t lateNote = 2147483647 - 2 * 480;
    loadSong(480, lateNote);
    confirmWith("960", true);
    EXPECT_EQ(seq.Division, 480);
    EXPECT_EQ(noteTimes(), (std::vector<int32_t>{lateNote, lateNote + 480}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QString(BeyondLastTickText) + "; the division stays 480.");
}

TEST_F(FilePropertiesTest, TheCopyrightIsOneUndoableCommand) {
    loadSong(480);
    seq.ClearUndo();
    copyright = "Mine";
    confirmWith("480", true);
    ASSERT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Set File Properties");
    EXPECT_EQ(seq.Conductor().Copyright, "Mine");
    seq.Undo();
    EXPECT_EQ(seq.Conductor().Copyright, "");

    // Nothing changed: nothing to undo either.
    copyright.clear();
    confirmWith("480", true);
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_FALSE(changed);
}

TEST_F(FilePropertiesTest, TheCopyrightSignGoesInFrontWithTheCaretBehindIt) {
    TFilePropertiesForm form(seq);
    form.CopyrightEdit()->setText("2024 Someone");
    form.CopyrightSignButton()->click();
    EXPECT_EQ(form.CopyrightEdit()->text(), QString::fromUtf8("\xC2\xA9 2024 Someone"));
    // 2 puts the caret after the sign and its space.
    EXPECT_EQ(form.CopyrightEdit()->cursorPosition(), 2);
}

}  // namespace
}  // namespace cadenzo
