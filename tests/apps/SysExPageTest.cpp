/*
 * Drives the system exclusive page over a small song through its public calls and widgets. The
 * fixture loads the song into a sequencer whose environment carries an XG describer, builds the
 * page on it, and reads the grid back as event descriptions or as raw cell text. The tests cover
 * the Init and All filters, editing by double-click and by call, the GM and XG reset switches, and
 * insert, append, move, delete, cut and paste with their undo captions. They also cover a refused
 * clipboard and the XG tab. The last test builds a whole main window with no output devices and
 * checks which menu actions the page enables.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/sysex/SysExGrid.h"
#include "apps/cadenzo/sysex/SysExPage.h"
#include "core/ByteStream.h"
#include "core/ClipLists.h"
#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "play/MidiOutputs.h"
#include "seq/ClipboardFormats.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/seq/Song.h"
#include "xg/XGDescriber.h"

namespace cadenzo {
namespace {

// Whole messages with their F0 and F7; the fixture places them at ticks 0, 10, 20 and 3000.
const std::vector<uint8_t> gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
const std::vector<uint8_t> volume = {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x0B, 90, 0xF7};
const std::vector<uint8_t> pan = {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x01, 0x0E, 20, 0xF7};

// The page over a song of a GM reset, two XG parameters and one more after the first note.
class SysExPageTest : public testing::Test {
protected:
    SysExPageTest() {
        test::TSong song;
        song.On(0)
            .Add(std::make_unique<TSysExEvent>(gmOn, 0))
            .Add(std::make_unique<TSysExEvent>(volume, 10))
            .Add(std::make_unique<TSysExEvent>(pan, 20))
            .Add(std::make_unique<TSysExEvent>(volume, 3000));
        // The one note at 1920 is what puts the second volume, at 3000, after the first note, so
        // Init leaves it out.
        song.On(1).Note(1920, 60, 480);
        song.LoadInto(seq);
        page = std::make_unique<TSysExPage>(seq, outputs, clipboard);
    }
    // Reads the grid's rows as the describer's texts, so tests compare words rather than bytes.
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        for (const TTrackEvent* e : page->Grid().Rows())
            texts.push_back(e->Description(seq.Environment()));
        return texts;
    }
    std::string cell(int row, int column) const {
        const QAbstractItemModel* model = page->Grid().model();
        return model->data(model->index(row, column)).toString().toStdString();
    }

    TXGDescriber texts;
    // Built in a lambda so the environment points at texts; texts is declared before env and env
    // before seq, which is the order members are made in.
    TMidiEnvironment env = [this] {
        TMidiEnvironment e;
        e.SysExTexts = &texts;
        return e;
    }();
    TMidiSeq seq{env};
    TMidiOutputs outputs;
    TMemoryClipboard clipboard;
    std::unique_ptr<TSysExPage> page;
};

TEST_F(SysExPageTest, InitShowsTheInitialMessagesAndAllShowsEvery) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"GM Level 1 Reset", "XG Part 1 Volume=90",
                                                "XG Part 2 Pan=Left 44"}));
    EXPECT_EQ(cell(0, 1), "0 - \"Tempo Map\"");
    // Column 4 gives the bytes in lowercase hex with a trailing blank: the volume of 90 shows as
    // 5a.
    EXPECT_EQ(cell(1, 4), "f0 43 10 4c 08 00 0b 5a f7 ");
    EXPECT_EQ(page->Grid().model()->headerData(3, Qt::Horizontal).toString(), "Description");
    page->Button("All")->click();
    EXPECT_FALSE(page->Button("Init")->isChecked());
    EXPECT_EQ(rows().size(), 4u);
    page->Button("Init")->click();
    EXPECT_EQ(rows().size(), 3u);
    // The port chooser lists one entry per sequencer port.
    EXPECT_EQ(page->PortChooser().count(), seq.PortCount());
}

// A double-click opens the message's properties; OK replaces it as one step of undo, Cancel
// changes nothing.
TEST_F(SysExPageTest, ADoubleClickEditsTheMessage) {
    std::vector<uint8_t> answer = pan;
    answer[answer.size() - 2] = 0x10;
    int asked = 0;
    // The first ask answers as Cancel; later asks return the pan message with its data byte
    // changed from 20 to 0x10.
    page->AskEditSysEx = [&](const TTrackEvent& message) -> std::unique_ptr<TTrackEvent> {
        ++asked;
        EXPECT_TRUE(message.IsSysEx());
        if (asked == 1) return nullptr;  // Cancel
        auto edited = std::make_unique<TSysExEvent>(answer, message.Time);
        return edited;
    };
    const std::vector<std::string> before = rows();
    page->resize(800, 400);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->Grid().SetCurrentEvent(page->Grid().Rows()[2]);
    const QPoint where = page->Grid().visualRect(page->Grid().model()->index(2, 1)).center();
    // A double-click as the system delivers it: a press and release, then the second press.
    QTest::mouseClick(page->Grid().viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(page->Grid().viewport(), Qt::LeftButton, {}, where);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(), before);
    // EditSelected asks again straight away; only this accepted edit adds an undo step.
    const int steps = seq.UndoCount();
    page->EditSelected();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(static_cast<const TSysExEvent*>(page->Grid().Rows()[2])->Bytes().back(), 0xF7);
    EXPECT_NE(rows(), before);
    EXPECT_EQ(seq.UndoCount(), steps + 1);
    seq.Undo();
    EXPECT_EQ(rows(), before);
}

TEST_F(SysExPageTest, ResetSwitchesShowAndChangeTheResets) {
    QToolButton* gm = page->Button("GM");
    QToolButton* xgButton = page->Button("XG");
    EXPECT_TRUE(gm->isChecked());
    EXPECT_FALSE(xgButton->isChecked());
    EXPECT_FALSE(page->Button("User")->isEnabled());  // the port has no reset of its own
    // Turning GM off removes the reset from the rows; turning XG on puts an XG reset first, and
    // two undos bring GM back on and XG off.
    gm->click();
    EXPECT_FALSE(gm->isChecked());
    EXPECT_EQ(rows().front(), "XG Part 1 Volume=90");
    EXPECT_EQ(seq.UndoCaption(), "&Undo Reset Off");
    xgButton->click();
    EXPECT_TRUE(xgButton->isChecked());
    EXPECT_EQ(rows().front(), "XG Reset");
    seq.Undo();
    seq.Undo();
    EXPECT_TRUE(gm->isChecked());
    EXPECT_FALSE(xgButton->isChecked());
    EXPECT_EQ(rows().front(), "GM Level 1 Reset");
}

TEST_F(SysExPageTest, InsertsAtTheCurrentRowAppendsMovesAndDeletes) {
    const std::vector<uint8_t> message = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 100, 0xF7};
    page->AskNewSysEx = [&] { return std::make_unique<TSysExEvent>(message); };
    page->Grid().selectRow(1);
    // With row 1 current the new message goes in at row 1 and stays current; InsertNew(true) then
    // puts it after the last row.
    page->InsertNew(false);
    EXPECT_EQ(rows()[1], "XG Master Volume=100");
    EXPECT_EQ(page->Grid().CurrentRow(), 1);
    page->InsertNew(true);
    EXPECT_EQ(rows().back(), "XG Master Volume=100");
    // Row 4 is the appended message, last of five rows, so moving it to 0 brings it to the top as
    // one Arrange step.
    emit page->Grid().rowMoved(4, 0);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Arrange SysEx");
    EXPECT_EQ(rows()[0], "XG Master Volume=100");
    page->Grid().selectRow(0);
    // Counts from here: delete leaves 4, a cancelled insert keeps 4, cut leaves 3 and paste brings
    // it back to 4.
    page->DeleteSelected();
    EXPECT_EQ(rows().size(), 4u);
    page->AskNewSysEx = [] { return nullptr; };  // Cancel
    page->InsertNew(false);
    EXPECT_EQ(rows().size(), 4u);
    page->Grid().selectRow(0);
    page->CutSelected();
    EXPECT_EQ(rows().size(), 3u);
    page->Paste();
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Paste");
}

// A payload that cannot be read changes nothing and says so in a message beside the window.
TEST_F(SysExPageTest, ADamagedClipboardIsRefusedInWords) {
    // A well-formed header for one list of SysEx at 480 ticks per quarter, so only the chunk after
    // it is at fault.
    TClipHeader header;
    header.ContentKind = TClipHeader::ckSysEx;
    header.Resolution = 480;
    header.ListCount = 1;
    TByteWriter out;
    header.WriteTo(out);
    std::vector<uint8_t> payload = out.TakeBytes();
    // A chunk that claims more bytes than follow.
    payload.insert(payload.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 40, 0, 0xF0, 3});
    clipboard.Put(EventFormat, payload);
    const std::vector<std::string> before = rows();
    page->Paste();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(seq.UndoCount(), 0);
    // The error box is found by object name as a child of the page.
    auto* box = page->findChild<QMessageBox*>("sysExPageError");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith("The events on the clipboard cannot be pasted: "))
        << box->text().toStdString();
    box->close();
}

// Index 1 is the XG tab; its tree shows the song's XG parameters as top-level items.
TEST_F(SysExPageTest, TheXGTabListsTheSongsXGParameters) {
    page->setCurrentIndex(1);
    const QTreeWidget& view = page->XGView();
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(0)->text(0), "Multi Part");
    EXPECT_EQ(view.topLevelItem(0)->text(2), "Volume");
    EXPECT_EQ(view.topLevelItem(1)->text(3), "Left 44");
}

TEST(SysExPageInWindow, TheEditMenuAndTheXGPopUp) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    TCadenzoContext context(test::NoOutputDevices(), {}, std::make_unique<TMemoryClipboard>());
    TCadenzoForm form(context, store);
    form.Start();
    auto* sysEx = static_cast<QTabWidget*>(form.SysExPage());
    EXPECT_FALSE(sysEx->isTabVisible(1));  // "XG" only with Beta Test/XG
    EXPECT_TRUE(form.PageAvailable("sysex"));
    form.show();
    QAction* sysExMenu = form.Action("editSysEx");
    ASSERT_NE(sysExMenu, nullptr);
    EXPECT_TRUE(sysExMenu->isEnabled());
    EXPECT_FALSE(form.Action("sysexInsert")->isEnabled());  // another page is in front
    ASSERT_TRUE(form.ShowPage("sysex"));
    EXPECT_TRUE(form.Action("sysexInsert")->isEnabled());
    EXPECT_TRUE(form.Action("sysexDelete")->isEnabled());
    // The main Edit menu acts on the page, with its keys.
    for (const char* name :
         {"editCut", "editCopy", "editPaste", "editDelete", "editProperties", "editSelectAll"})
        EXPECT_TRUE(form.Action(name)->isEnabled()) << name;
    EXPECT_EQ(form.Action("editCut")->shortcut(), QKeySequence(QKeySequence::Cut));
    // Each of the eight XG window actions is enabled along with the page.
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_TRUE(form.Action(QString("xgWindow%1").arg(tag))->isEnabled());
    EXPECT_FALSE(form.Action("xgSaveVoices")->isVisible());
    EXPECT_TRUE(form.Action("xgClose")->isEnabled());
}

}  // namespace
}  // namespace cadenzo
