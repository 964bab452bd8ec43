/*
 * Tests for the track grid editor, the dialog that edits one column, and the page that loads and
 * saves column sets. The TrackGrid fixture loads a three-track song into a TMidiSeq and builds a
 * TTrackEditor over it with an empty TMidiOutputs. The tests drive the shown editor with QTest
 * keys and mouse events. Each result is then checked twice: in the sequence (track fields, setup
 * values, undo count, last command kind) and in the text the grid model gives back. The page tests
 * work in a temporary folder named after the gtest random seed, and remove it at the end.
 */
#include "apps/cadenzo/tracks/TrackEditor.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include "apps/cadenzo/tracks/TrackCellDelegate.h"
#include "apps/cadenzo/tracks/TrackControlDlg.h"
#include "apps/cadenzo/tracks/TrackGridModel.h"
#include "apps/cadenzo/tracks/TracksPage.h"
#include "core/FileIO.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/TrackActivity.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

// Three tracks (Bass on channel 1 with volume 90, Keys on 2, Drums on 10) in a grid with the
// default columns.
class TrackGrid : public testing::Test {
protected:
    // Track 1 sets no channel and Drums uses Channel(9), which the grid shows as "10", so channels
    // are stored from zero and shown from one. Showing the editor and waiting until it is exposed
    // makes visualRect and the mouse positions match the painted cells.
    TrackGrid() {
        test::TSong song;
        song.On(1).Name("Bass").Control(0, 7, 90).Note(10, 40, 100);
        song.On(2).Channel(1).Name("Keys").Note(10, 60, 100);
        song.On(3).Channel(9).Name("Drums").Note(10, 36, 100);
        song.LoadInto(seq_);
        editor_.resize(1600, 400);
        editor_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor_));
    }

    // Returns the first column whose control type and controller index both match, or -1 if none
    // does. Columns that are not controllers are looked up with the default index 0.
    int columnOf(TTrackControlType type, int index = 0) const {
        for (int c = 0; c < editor_.Model().columnCount(); ++c)
            if (editor_.Model().Column(c).ControlType == type &&
                editor_.Model().Column(c).ControlIndex == index)
                return c;
        return -1;
    }
    // Gives the cell's rectangle in viewport coordinates, which is where the mouse events are
    // sent. It is only meaningful once the editor has been laid out and shown.
    QRect cell(int row, int column) const {
        return editor_.visualRect(editor_.Model().index(row, column));
    }
    QString text(int row, int column) const {
        return editor_.Model().index(row, column).data().toString();
    }
    // Starts at 1 because track 0 is the keyboard track, which row 0 shows as "Keyboard". The
    // names are joined with spaces and the trailing space is trimmed.
    QString trackNames() const {
        QString out;
        for (int i = 1; i < seq_.TrackCount(); ++i)
            out += QString::fromStdString(seq_.Track(i).Name) + " ";
        return out.trimmed();
    }

    TMidiOutputs outputs_;
    TMidiSeq seq_;
    // Declared after seq_ and outputs_, so members are built in that order and both exist when the
    // editor takes them.
    TTrackEditor editor_{seq_, outputs_, nullptr};
};

TEST_F(TrackGrid, ShowsTheKeyboardTrackFirstAndEveryTrackWithItsNumber) {
    // Four rows: the keyboard row plus three tracks. Twelve is the number of default columns.
    EXPECT_EQ(editor_.Model().rowCount(), 4);
    EXPECT_EQ(editor_.Model().columnCount(), 12);
    EXPECT_EQ(text(0, 0), "");
    EXPECT_EQ(text(0, 1), "Keyboard");
    EXPECT_EQ(text(1, 0), "1");
    EXPECT_EQ(text(1, 2), "Bass");
    EXPECT_EQ(text(3, columnOf(tcchannel)), "10");
    EXPECT_EQ(text(1, columnOf(tccontrol, 7)), "90");
    // Keys has no volume setup of its own, so the cell shows "none" and not a number.
    EXPECT_EQ(text(2, columnOf(tccontrol, 7)), "none");
}

TEST_F(TrackGrid, TypingANameRenamesTheTrackAsOneUndoStep) {
    const int name = columnOf(tcname);
    editor_.setCurrentIndex(editor_.Model().index(2, name));
    editor_.edit(editor_.currentIndex());
    auto* line = editor_.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "Piano");
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits after the key
    EXPECT_EQ(seq_.Track(2).Name, "Piano");
    EXPECT_EQ(text(2, name), "Piano");
    // One Undo reverts the whole typed name, and the model's text follows the sequence.
    seq_.Undo();
    EXPECT_EQ(text(2, name), "Keys");
}

TEST_F(TrackGrid, ASpinnerSetsTheChannelAndRevertsWhatIsNoChannel) {
    const int channel = columnOf(tcchannel);
    editor_.setCurrentIndex(editor_.Model().index(2, channel));
    editor_.edit(editor_.currentIndex());
    auto* spin = editor_.findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    // Keys was loaded with Channel(1), so the spinner shows 2.
    EXPECT_EQ(spin->value(), 2);
    spin->setValue(5);
    QTest::keyClick(spin, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The shown value 5 is stored as 4.
    EXPECT_EQ(seq_.Track(2).Channel, 4);
    EXPECT_EQ(text(2, channel), "5");

    editor_.edit(editor_.currentIndex());
    spin = editor_.findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    // A value of 17 leaves both the stored channel (4) and the shown "5" unchanged.
    spin->setValue(17);
    QTest::keyClick(spin, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(seq_.Track(2).Channel, 4);
    EXPECT_EQ(text(2, channel), "5");
}

// A press takes hold of the slider and moving it sets the value; a click alone changes
// nothing, not even a "none" cell.
TEST_F(TrackGrid, DraggingASliderSetsTheValueAsOneUndoStep) {
    const int volume = columnOf(tccontrol, 7);
    // The groove is the slider's track inside the cell. A press at its left end followed by a
    // release at its right end is expected to give the top value, 127.
    const QRect groove = TTrackCellDelegate::SliderGroove(cell(2, volume));
    const int y = groove.center().y();
    const int undoBefore = seq_.UndoCount();
    // Each cell is clicked 3 pixels inside its top-left corner: once on a "none" cell and once on
    // a cell with a value. Neither click may add an undo step.
    for (const QRect& clicked : {cell(2, volume), cell(1, volume)}) {
        QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, clicked.topLeft() + QPoint(3, 3));
        EXPECT_EQ(seq_.UndoCount(), undoBefore);
    }
    EXPECT_EQ(text(2, volume), "none");
    EXPECT_EQ(text(1, volume), "90");
    // A press alone, even on the groove's left end, still leaves the cell at "none".
    QTest::mousePress(editor_.viewport(), Qt::LeftButton, {}, QPoint(groove.left(), y));
    EXPECT_EQ(text(2, volume), "none");
    QTest::mouseMove(editor_.viewport(), QPoint(groove.center().x(), y));
    QTest::mouseMove(editor_.viewport(), QPoint(groove.right(), y));
    QTest::mouseRelease(editor_.viewport(), Qt::LeftButton, {}, QPoint(groove.right(), y));
    EXPECT_EQ(seq_.GetSetupValue(seq_.Track(2), 7), 127);
    EXPECT_EQ(text(2, volume), "127");
    // The drag passes through two move events but adds exactly one undo step.
    EXPECT_EQ(seq_.UndoCount(), undoBefore + 1);
    seq_.Undo();
    EXPECT_EQ(text(2, volume), "none");
}

TEST_F(TrackGrid, AClickOnTheMuteButtonTogglesTheTrack) {
    const int mute = columnOf(tcmute);
    // Each click on the mute cell's center flips tsMuted, so the second click clears it again.
    QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, cell(3, mute).center());
    EXPECT_TRUE(seq_.Track(3).States & tsMuted);
    EXPECT_EQ(text(3, mute), "Muted");
    QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, cell(3, mute).center());
    EXPECT_FALSE(seq_.Track(3).States & tsMuted);
}

// The light beside a track's number flashes when the track has sent between two play
// positions, and goes out a few positions later; a track not heard stays dark.
TEST_F(TrackGrid, TheActivityLightsFlashForTheTracksThatSentAndFade) {
    // Track 3 (Drums) is treated as not heard, so it never lights.
    const auto silenced = [](int index) { return index == 3; };
    // The interval excludes its start and includes its end. For example, (-1, 0] holds Bass's
    // volume event at tick 0, (0, 10] holds the notes at tick 10, and (10, 20] holds nothing.
    EXPECT_EQ(TracksSendingBetween(seq_, -1, 0, silenced), (std::vector<int>{1}));  // volume at 0
    EXPECT_EQ(TracksSendingBetween(seq_, 0, 10, silenced), (std::vector<int>{1, 2}));
    EXPECT_TRUE(TracksSendingBetween(seq_, 10, 20, silenced).empty());  // after is not included
    std::vector<int> changedRows;
    QObject::connect(&editor_.Model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from) { changedRows.push_back(from.row()); });
    TTrackGridModel& model = editor_.Model();
    // ShowActivity returns true when some light changed, and emits dataChanged once for each
    // affected row (here rows 1 and 2).
    EXPECT_TRUE(model.ShowActivity(TracksSendingBetween(seq_, 0, 10, silenced)));
    EXPECT_EQ(changedRows, (std::vector<int>{1, 2}));
    const QModelIndex number = model.index(1, columnOf(tcnumber));
    EXPECT_EQ(number.data(Qt::DecorationRole).value<QColor>(), QColor(60, 210, 60));
    // A three-digit number fits beside the light, with the cell's margins.
    const int light = editor_.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &editor_);
    // The margins count the focus frame on both sides plus 4 pixels.
    const int margins = 2 * editor_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4;
    EXPECT_GE(editor_.columnWidth(columnOf(tcnumber)),
              light + margins + editor_.fontMetrics().horizontalAdvance("999"));
    EXPECT_FALSE(model.Lit(3));
    model.ShowActivity({2});
    model.ShowActivity({});
    EXPECT_TRUE(model.Lit(2));
    EXPECT_TRUE(model.Lit(1));
    // Track 1, lit only by the first call, goes out on the third call after it. Track 2, lit again
    // by the second call, is still on.
    EXPECT_TRUE(model.ShowActivity({}));
    EXPECT_FALSE(model.Lit(1));
    EXPECT_TRUE(model.Lit(2));
    // Nothing changes on this call, so it returns false.
    EXPECT_FALSE(model.ShowActivity({}));
    EXPECT_NE(number.data(Qt::DecorationRole).value<QColor>(), QColor(60, 210, 60));
}

TEST_F(TrackGrid, DraggingARowMovesItsTrackAndCtrlMergesIt) {
    const int type = columnOf(tctracktype);
    // The modifiers are passed only on release. The 3-pixel first move starts the drag, and the
    // midpoint gives the view a move between start and end.
    auto drag = [&](int from, int to, Qt::KeyboardModifiers modifiers) {
        const QPoint start = cell(from, type).center();
        const QPoint end = cell(to, type).center();
        QTest::mousePress(editor_.viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(editor_.viewport(), start + QPoint(0, 3));
        QTest::mouseMove(editor_.viewport(), (start + end) / 2);
        QTest::mouseMove(editor_.viewport(), end);
        QTest::mouseRelease(editor_.viewport(), Qt::LeftButton, modifiers, end);
    };
    // Dropping row 1 (Bass) on row 3 moves Bass to the end.
    drag(1, 3, {});
    EXPECT_EQ(trackNames(), "Keys Drums Bass");
    EXPECT_EQ(text(3, columnOf(tcname)), "Bass");
    EXPECT_EQ(seq_.LastCommand()->Kind, ukMoveTrack);
    // The keyboard row neither moves nor takes a track.
    drag(1, 0, {});
    // Neither dropping a track on row 0 nor dragging row 0 changes the order.
    drag(0, 2, {});
    EXPECT_EQ(trackNames(), "Keys Drums Bass");

    // With Ctrl, row 2 (Drums in the current order) is merged into row 1 (Keys). That leaves the
    // keyboard track and two others, so three rows; Undo restores all three tracks.
    drag(2, 1, Qt::ControlModifier);
    EXPECT_EQ(seq_.TrackCount(), 3);
    EXPECT_EQ(seq_.LastCommand()->Kind, ukMergeTrack);
    EXPECT_EQ(editor_.Model().rowCount(), 3);
    seq_.Undo();
    EXPECT_EQ(trackNames(), "Keys Drums Bass");
}

TEST_F(TrackGrid, DeletingRefusesTheKeyboardTrack) {
    editor_.setFocus();
    // Track 0 is the keyboard track, so deleting it is refused and returns false.
    editor_.SetCurrentTrack(0);
    EXPECT_FALSE(editor_.DeleteCurrentTrack());
    // In the current order track 2 is Keys, so "Bass Drums" remain.
    editor_.SetCurrentTrack(2);
    EXPECT_TRUE(editor_.DeleteCurrentTrack());
    EXPECT_EQ(trackNames(), "Bass Drums");
    EXPECT_EQ(seq_.LastCommand()->Kind, ukDeleteTrack);
}

TEST_F(TrackGrid, AnEditRepaintsOnlyTheRowsItChanged) {
    // RowsRefreshed counts model rows repainted because of sequence changes. Setting controller 10
    // on one track counts exactly one.
    const long before = editor_.Model().RowsRefreshed();
    seq_.SetSetupValue(seq_.Track(2), 10, 30);
    EXPECT_EQ(editor_.Model().RowsRefreshed() - before, 1);
    EXPECT_EQ(text(2, columnOf(tccontrol, 10)), "30");
}

TEST_F(TrackGrid, ANewColumnGoesAtTheCurrentColumnButNeverFirstOrLast) {
    // Replacing AskColumn avoids a modal dialog. Returning true accepts the column with caption
    // "Reverb" and controller 91.
    editor_.AskColumn = [](TTrackControl& column, bool isNew) {
        EXPECT_TRUE(isNew);
        column.Caption = "Reverb";
        column.ControlIndex = 91;
        return true;
    };
    // With the current column 0, the new column goes to position 1.
    editor_.setCurrentIndex(editor_.Model().index(1, 0));
    editor_.NewColumn();
    EXPECT_EQ(editor_.Model().Column(1).Caption, "Reverb");
    // After the first insert the columns are 0 to 12, and 12 is the last one. The new column goes
    // to 12, so "Pitch Bend" stays last at 13.
    editor_.setCurrentIndex(editor_.Model().index(1, 12));
    editor_.NewColumn();
    ASSERT_EQ(editor_.Model().columnCount(), 14);
    EXPECT_EQ(editor_.Model().Column(12).Caption, "Reverb");
    EXPECT_EQ(editor_.Model().Column(13).Caption, "Pitch Bend");
    // ColumnNumber is renumbered to match each column's position after both inserts.
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(editor_.Model().Column(c).ColumnNumber, c);
}

// Violin 2 sets no channel or setup of its own, and the test expects it to be ttReflected. A
// volume edit on Violin 1 must therefore show in Violin 2's column 7 and refresh two rows, but not
// Cello, which is on another channel.
TEST(TrackGridRefresh, AnEditShowsInEveryRowThatSharesTheSetup) {
    test::TSong song;
    song.On(1).Name("Violin 1").Control(0, 7, 90).Note(0, 60, 100);
    song.On(2).Name("Violin 2").Note(0, 64, 100);
    song.On(3).Channel(5).Name("Cello").Note(0, 48, 100);
    TMidiSeq seq;
    song.LoadInto(seq);
    TMidiOutputs outputs;
    TTrackEditor editor(seq, outputs, nullptr);
    ASSERT_EQ(seq.Track(2).TrackType, ttReflected);
    const QModelIndex violin2 = editor.Model().index(2, 7);
    EXPECT_EQ(violin2.data().toString(), "90");
    const long before = editor.Model().RowsRefreshed();
    seq.SetSetupValue(seq.Track(1), 7, 40);
    EXPECT_EQ(violin2.data().toString(), "40");
    EXPECT_EQ(editor.Model().RowsRefreshed() - before, 2);  // not the cello's
}

TEST(TrackControlDialog, OffersTheDisplayTypesOfTheControlTypeAndItsControllers) {
    // Index 11 is the last default column, Pitch Bend. The width of 200 checks that an unchanged
    // column keeps its width.
    TTrackControl pitchBend = DefaultTrackControls()[11];
    pitchBend.ColumnWidth = 200;
    TTrackControlDlg dialog(pitchBend, false);
    EXPECT_EQ(dialog.windowTitle(), "Track Control Properties");
    EXPECT_EQ(dialog.ControllerBox().currentText(), "CC #132 - Pitch Bend");
    EXPECT_EQ(dialog.DisplayTypeBox().currentText(), "Slider");
    EXPECT_EQ(dialog.Column(), pitchBend);  // unchanged, width kept

    // Choosing Mute narrows the display types to one, disables both boxes, and resets the width to
    // 0.
    dialog.ControlTypeBox().setCurrentIndex(dialog.ControlTypeBox().findText("Mute"));
    EXPECT_EQ(dialog.DisplayTypeBox().count(), 1);
    EXPECT_FALSE(dialog.DisplayTypeBox().isEnabled());
    EXPECT_FALSE(dialog.ControllerBox().isEnabled());
    const TTrackControl mute = dialog.Column();
    EXPECT_EQ(mute.ControlType, tcmute);
    EXPECT_EQ(mute.DisplayType, dtOnOff);
    EXPECT_EQ(mute.ColumnWidth, 0);                       // measured anew
    EXPECT_EQ(dialog.ControlTypeBox().findText(""), -1);  // the number column is not offered
    EXPECT_EQ(TTrackControlDlg(pitchBend, true).windowTitle(), "New Track Control Properties");
}

// OK without a change gives back the column as it was: every default column, the "#"
// column, and columns from a file with a controller or display type the dialog does not offer.
TEST(TrackControlDialog, GivesBackEveryColumnUnchangedWhenNothingWasChanged) {
    std::vector<TTrackControl> columns = DefaultTrackControls();
    // Controller 3 and a mute column shown as a slider are values the dialog's boxes cannot show;
    // they must still come back unchanged.
    TTrackControl undefinedController = columns[11];
    undefinedController.ControlIndex = 3;  // an undefined number: not offered
    undefinedController.Caption = "CC 3";
    TTrackControl mutedAsSlider = columns[11];
    mutedAsSlider.ControlType = tcmute;  // a display type mute does not allow
    mutedAsSlider.DisplayType = dtSlider;
    columns.push_back(undefinedController);
    columns.push_back(mutedAsSlider);
    // The first default column is the number column, which the dialog does not offer as a type.
    ASSERT_EQ(columns[0].ControlType, tcnumber);
    for (const TTrackControl& column : columns) {
        SCOPED_TRACE(column.Caption);
        const TTrackControlDlg dialog(column, false);
        EXPECT_EQ(dialog.Column(), column);
    }
}

// A file that is not a column set (a song, a text) leaves the grid's columns as they were,
// and the page says which file and what was wrong.
TEST(TracksPage, LoadingAFileThatIsNoColumnSetKeepsTheColumnsAndSaysWhy) {
    // Putting the seed in the folder name keeps runs with different seeds in separate folders.
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("not-columns-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    TMidiOutputs outputs;
    TMidiSeq seq;
    TTracksPage page(seq, outputs, nullptr, folder);
    std::vector<TTrackControl> columns = DefaultTrackControls();
    // With the last column dropped, a load that fell back to the defaults would fail the
    // comparison below.
    columns.pop_back();  // not the default set: a load that fell back would show
    page.Editor().SetColumns(columns);
    QStringList said;
    QObject::connect(&page, &TTracksPage::statusText, [&](const QString& text) { said << text; });
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Three files that are not column sets: a MIDI header, plain text, and an empty file.
    for (const Case& c : {Case{"song.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6}},
                          Case{"notes.txt", {'h', 'e', 'l', 'l', 'o'}}, Case{"empty.tcs", {}}}) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        WriteFileAtomically(path, c.bytes);
        said.clear();
        // Replacing AskOpenColumnSet returns the path without opening a file dialog.
        page.AskOpenColumnSet = [&] { return QString::fromStdString(path); };
        page.LoadControlSetup();
        EXPECT_EQ(page.Editor().Columns(), columns);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(QString::fromStdString(path))) << said[0].toStdString();
        // The page reports the error as a single status text, while the editor's own LoadColumnSet
        // throws EColumnSetReadError.
        EXPECT_THROW(page.Editor().LoadColumnSet(path), EColumnSetReadError);
    }
    std::filesystem::remove_all(folder);
}

TEST(TracksPage, StartsWithDefaultColumnsKeepsAnUnreadableFileAndSavesAtClose) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("tracks-page-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    TMidiOutputs outputs;
    TMidiSeq seq;
    {
        // The first page finds no saved file: it returns an empty message and shows the default
        // columns. SaveCloseColumns then writes the two-column set, with column 1 at width 77, and
        // returns "" on success.
        TTracksPage page(seq, outputs, nullptr, folder);
        EXPECT_EQ(page.LoadStartColumns(), "");
        EXPECT_EQ(page.Editor().Columns(), DefaultTrackControls());
        std::vector<TTrackControl> two = DefaultTrackControls();
        two.resize(2);
        two[1].ColumnWidth = 77;
        page.Editor().SetColumns(two);
        EXPECT_EQ(page.SaveCloseColumns(), "");
    }
    {
        // A new page over the same folder reads back both columns and the width.
        TTracksPage page(seq, outputs, nullptr, folder);
        EXPECT_EQ(page.LoadStartColumns(), "");
        ASSERT_EQ(page.Editor().Columns().size(), 2u);
        EXPECT_EQ(page.Editor().columnWidth(1), 77);
    }
    const auto current = folder / CurrentColumnSetFileName;
    // These few bytes do not read as a column set. Loading them falls back to the defaults,
    // returns a message, and keeps the file under the ".unreadable" name.
    WriteFileAtomically(current.string(), {'T', 'P', 'F', '0', 3});
    {
        TTracksPage page(seq, outputs, nullptr, folder);
        EXPECT_NE(page.LoadStartColumns(), "");
        EXPECT_EQ(page.Editor().Columns(), DefaultTrackControls());
        EXPECT_TRUE(std::filesystem::exists(folder / "current.tcs.unreadable"));
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace cadenzo
