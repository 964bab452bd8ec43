// "Move System Exclusives" on the SysEx page: what the dialog offers and starts with, which
// messages each "Move " choice takes to another track or port, and the choices that do nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "apps/cadenzo/sysex/MoveSysExDlg.h"
#include "apps/cadenzo/sysex/SysExGrid.h"
#include "apps/cadenzo/sysex/SysExPage.h"
#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "play/MidiOutputs.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

// Two output ports for the environment; the dialog is still expected to list them as "Port 0" and
// "Port 1", not by these names.
class TwoPorts final : public TPortDirectory {
public:
    int PortCount() const override { return 2; }
    std::string PortDisplayName(int port) const override { return port ? "Synth B" : "Synth A"; }
    const TSysExEvent* PortResetMessage(int) const override { return nullptr; }
};

// Port 0's system exclusive, in the conductor: three messages before the first note (at 1920)
// and one after it. Track 2 is where messages are moved to.
class MoveSysEx : public testing::Test {
protected:
    // Masking the time with 0x7F keeps it a valid data byte and makes the four messages differ
    // (3000 gives 56).
    MoveSysEx() {
        test::TSong song;
        for (const int32_t at : {0, 10, 20, 3000})
            song.On(0).Add(std::make_unique<TSysExEvent>(
                std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x0B,
                                     static_cast<uint8_t>(at & 0x7F), 0xF7},
                at));
        song.On(1).Name("Piano").Note(1920, 60, 480);
        song.On(2).Name("Strings").Channel(1).Note(1920, 64, 480);
        song.LoadInto(seq);
        page = std::make_unique<TSysExPage>(seq, outputs, clipboard);
        // The page is switched to "All" before the rows are recorded, and the tests count rows in
        // this view.
        page->Button("All")->click();
        // A snapshot of the starting row order; sysExIn turns event pointers back into these row
        // numbers.
        original = page->Grid().Rows();
    }
    // The messages a list holds, as their rows in the page at the start (0..3).
    std::vector<int> sysExIn(const TEventList& list) const {
        std::vector<int> rows;
        for (size_t row = 0; row < original.size(); ++row)
            if (list.IndexOf(original[row]) >= 0) rows.push_back(static_cast<int>(row));
        return rows;
    }
    // selectRow replaces the selection with the first row, and the loop then adds the others as
    // whole rows, giving exactly first..last.
    void selectRows(int first, int last) {
        page->Grid().selectRow(first);
        QItemSelectionModel& selection = *page->Grid().selectionModel();
        for (int row = first + 1; row <= last; ++row)
            selection.select(page->Grid().model()->index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Runs the page's command with the dialog answered: a port and a track (-1: "No change")
    // and a scope.
    void move(int port, int track, TMoveSysExDlg::TScope scope) {
        // The hook stands in for showing the dialog; each box is offset by one because index 0 is
        // "No change", so -1 maps to it.
        page->RunMoveDialog = [=](TMoveSysExDlg& dialog) {
            dialog.PortBox()->setCurrentIndex(port + 1);
            dialog.TrackBox()->setCurrentIndex(track + 1);
            dialog.SetScope(scope);
            return int(QDialog::Accepted);
        };
        page->MoveEvents();
    }

    TwoPorts ports;
    // Built by a lambda so that Ports points at the ports member declared just above, before seq
    // is built from env.
    TMidiEnvironment env = [this] {
        TMidiEnvironment e;
        e.Ports = &ports;
        return e;
    }();
    TMidiSeq seq{env};
    TMidiOutputs outputs;
    TMemoryClipboard clipboard;
    std::unique_ptr<TSysExPage> page;
    std::vector<TTrackEvent*> original;
};

// The dialog is always rejected, so only what it shows at the start is recorded and no undo step
// may appear.
TEST_F(MoveSysEx, TheDialogListsPortsAndTracksAndStartsFromTheSelection) {
    QStringList portTexts, trackTexts;
    QString scope;
    page->RunMoveDialog = [&](TMoveSysExDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Move System Exclusives");
        portTexts.clear(), trackTexts.clear();
        for (int i = 0; i < dialog.PortBox()->count(); ++i)
            portTexts << dialog.PortBox()->itemText(i);
        for (int i = 0; i < dialog.TrackBox()->count(); ++i)
            trackTexts << dialog.TrackBox()->itemText(i);
        for (auto s : {TMoveSysExDlg::msCurrentEvent, TMoveSysExDlg::msSelectedRange,
                       TMoveSysExDlg::msInitialEvents, TMoveSysExDlg::msAllEvents})
            if (dialog.ScopeButton(s)->isChecked()) scope = dialog.ScopeButton(s)->text();
        return int(QDialog::Rejected);
    };
    const struct {
        int FirstRow, LastRow;
        QString Scope;
    } cases[] = {{1, 1, "Current Event Only"}, {1, 2, "Selected Range"}};
    for (const auto& c : cases) {
        selectRows(c.FirstRow, c.LastRow);
        page->MoveEvents();
        EXPECT_EQ(scope, c.Scope) << c.LastRow;
    }
    // Besides "No change" the track box holds one entry per track: the conductor's display name
    // and then numbered names such as "2 - Strings".
    EXPECT_EQ(portTexts, (QStringList{"No change", "Port 0", "Port 1"}));
    EXPECT_EQ(trackTexts.size(), 4);
    EXPECT_EQ(trackTexts[0], "No change");
    EXPECT_EQ(trackTexts[1], QString::fromStdString(seq.TrackDisplayName(0)));
    EXPECT_EQ(trackTexts[3], "2 - Strings");
    EXPECT_EQ(seq.UndoCount(), 0);  // Cancel
}

// Each case is undone before the next one, so every case starts with all four messages in track 0.
TEST_F(MoveSysEx, EachChoiceMovesItsMessagesToTheTrackAsOneStep) {
    const struct {
        TMoveSysExDlg::TScope Scope;
        std::vector<int> Moved;  // rows
    } cases[] = {
        {TMoveSysExDlg::msCurrentEvent, {1}},
        {TMoveSysExDlg::msSelectedRange, {1, 2}},
        {TMoveSysExDlg::msInitialEvents, {0, 1, 2}},  // not the one after the first note
        {TMoveSysExDlg::msAllEvents, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        selectRows(1, 2);
        // NoUpdate makes row 1 the current event without changing the selection of rows 1 and 2.
        page->Grid().selectionModel()->setCurrentIndex(page->Grid().model()->index(1, 0),
                                                       QItemSelectionModel::NoUpdate);
        move(-1, 2, c.Scope);
        EXPECT_EQ(sysExIn(seq.Track(2)), c.Moved) << c.Scope;
        EXPECT_EQ(seq.UndoCaption(), "&Undo Move SysEx") << c.Scope;
        // The port's list still holds all four, now from two tracks.
        EXPECT_EQ(page->Grid().Rows().size(), 4u) << c.Scope;
        seq.Undo();
        EXPECT_EQ(sysExIn(seq.Track(2)), std::vector<int>{}) << c.Scope;
        EXPECT_EQ(sysExIn(seq.Track(0)), (std::vector<int>{0, 1, 2, 3})) << c.Scope;
    }
}

// Neither "No change" on both boxes nor the port already shown with no track gives anything to
// move, so no undo step is recorded.
TEST_F(MoveSysEx, MovesToAnotherPortAndDoesNothingWithoutATarget) {
    selectRows(0, 1);
    move(-1, -1, TMoveSysExDlg::msSelectedRange);  // both "No change"
    move(0, -1, TMoveSysExDlg::msSelectedRange);   // the port shown, no track
    EXPECT_EQ(seq.UndoCount(), 0);

    move(1, -1, TMoveSysExDlg::msSelectedRange);
    EXPECT_EQ(sysExIn(seq.SysExTrackOfPort(1)), (std::vector<int>{0, 1}));
    EXPECT_EQ(sysExIn(seq.SysExTrackOfPort(0)), (std::vector<int>{2, 3}));
    // Port 1's messages leave this port's list, so only rows 2 and 3 remain shown.
    EXPECT_EQ(page->Grid().Rows().size(), 2u);
    seq.Undo();
    EXPECT_EQ(sysExIn(seq.SysExTrackOfPort(0)), (std::vector<int>{0, 1, 2, 3}));
}

// The same action object is expected on the Edit menu and on the grid, whose context menu is built
// from its actions.
TEST_F(MoveSysEx, TheCommandIsOnTheEditMenuAndTheGridsPopUp) {
    QMenu menu;
    page->FillEditMenu(&menu);
    QAction* action = menu.findChild<QAction*>("sysexMove");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "&Move...");
    EXPECT_TRUE(page->Grid().actions().contains(action));
    EXPECT_EQ(page->Grid().contextMenuPolicy(), Qt::ActionsContextMenu);
}

}  // namespace
}  // namespace cadenzo
