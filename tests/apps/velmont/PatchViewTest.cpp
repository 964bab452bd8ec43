// The patch tree as the editor uses it: built from the levels of the shipped lists as the list
// model nests them, where a drop lands, the scrolling at the edges while dragging, and names
// typed in place.

#include <gtest/gtest.h>

#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "apps/widgets/PatchView.h"
#include "core/FileIO.h"
#include "patches/PatchTree.h"

namespace cadenzo {
namespace {

// Reads one of the shipped patch lists from the patches folder beside the demo folder and returns
// it by value, so each test gets its own copy.
TPatchList shipped(const char* name) {
    TPatchList list;
    list.LoadFromBytes(ReadWholeFile(std::string(CADENZO_DEMO_DIR) + "/../patches/" + name));
    return list;
}

// Counts the item itself as 1 and adds one per ancestor, so it matches the tree's levels, which
// start at 1. For example, a voice directly under a top-level folder gets 1 + 1 = 2.
int depth(const QTreeWidgetItem* item) {
    int d = 1;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++d;
    return d;
}

TEST(PatchView, TheTreeNestsAsTheLevelsSay) {
    for (const char* name : {"gm.pmp", "xg.pmp"}) {
        SCOPED_TRACE(name);
        const TPatchList list = shipped(name);
        const TPatchTree tree(list);
        TPatchView view;
        view.Load(list);
        // The view must hold every entry of the list before the walk below can pair items with
        // entries one to one.
        ASSERT_EQ(static_cast<int>(view.List().Count()), tree.Count());
        int folders = 0;
        // Walking the items in display order gives the entries in list order, each as deep as
        // its level and under the entry the tree names as its parent.
        int expected = 0;
        // The iterator also visits the children of collapsed items, so every entry is checked
        // whether or not its folder is open.
        for (QTreeWidgetItemIterator it(&view); *it; ++it, ++expected) {
            const int entry = TPatchView::EntryOf(*it);
            ASSERT_EQ(entry, expected);
            EXPECT_EQ(depth(*it), tree.Level(entry));
            // A top-level item has no parent item, so it is compared with -1, the parent this test
            // expects the tree to give for a top-level entry.
            EXPECT_EQ((*it)->parent() ? TPatchView::EntryOf((*it)->parent()) : -1,
                      tree.Parent(entry));
            const TPatchView::TImage image = TPatchView::ImageOf(*it);
            if (tree.IsFolder(entry)) {
                EXPECT_EQ(image, TPatchView::imFolder);
                ++folders;
            } else {
                // Only for non-folders does the drum bit of the key choose between the kit image
                // and the plain patch image.
                EXPECT_EQ(image, patchkey::Drum(list.Entry(entry).Key) ? TPatchView::imDrumKit
                                                                       : TPatchView::imPatch);
            }
        }
        EXPECT_EQ(expected, tree.Count());
        // More than one folder per list shows that the nesting is really exercised, not just a
        // flat list.
        EXPECT_GT(folders, 1);
    }
}

// Sets up the folder "Keys" (entry 0) with "Grand" (entry 1) inside it, then "Organ" (entry 2) and
// sixty voices at the top, so the rows overflow the 200-pixel-high view and it can scroll.
class EditableView : public testing::Test {
protected:
    void SetUp() override {
        list_.Add("Keys", patchkey::Folder(1));
        list_.Add("Grand", patchkey::Make(2, false, 0, 0, 0));
        list_.Add("Organ", patchkey::Make(1, false, 16, 0, 0));
        for (int i = 0; i < 60; ++i)
            list_.Add("Voice " + std::to_string(i), patchkey::Make(1, false, i, 0, 0));
        view_.SetEditable(true);
        view_.Load(list_);
        view_.resize(300, 200);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        // Expanding only after the window is exposed gives "Grand" a visible row, which the label
        // positions below need.
        view_.ItemOfEntry(0)->setExpanded(true);
    }
    // Aims 24 pixels in from the row's left edge, a point on the name text; besideLabel aims near
    // the right edge, past the short names.
    QPoint onLabel(int entry) const {
        const QRect row = view_.visualItemRect(view_.ItemOfEntry(entry));
        return QPoint(row.left() + 24, row.center().y());
    }
    QPoint besideLabel(int entry) const {
        const QRect row = view_.visualItemRect(view_.ItemOfEntry(entry));
        return QPoint(row.right() - 4, row.center().y());
    }
    TPatchList list_;
    TPatchView view_;
};

TEST_F(EditableView, ADropLandsIntoAFolderOnlyOnItsLabel) {
    // The second argument is the entry being dragged, here "Organ". On the folder's label the drop
    // goes into entry 0.
    auto place = view_.DropPlaceAt(onLabel(0), 2);
    EXPECT_EQ(place.Target, 0);
    EXPECT_TRUE(place.OnLabel);
    EXPECT_TRUE(place.Into);
    // Beside the label it is the same row, but the drop goes next to the folder, not into it.
    place = view_.DropPlaceAt(besideLabel(0), 2);
    EXPECT_EQ(place.Target, 0);
    EXPECT_FALSE(place.OnLabel);
    EXPECT_FALSE(place.Into);
    // A voice's label is no place to go into.
    place = view_.DropPlaceAt(onLabel(2), 1);
    EXPECT_TRUE(place.OnLabel);
    EXPECT_FALSE(place.Into);
    // Never onto itself or inside itself.
    EXPECT_EQ(view_.DropPlaceAt(onLabel(1), 0).Target, -1);
    EXPECT_EQ(view_.DropPlaceAt(onLabel(0), 0).Target, -1);
}

TEST_F(EditableView, ADragNearAnEdgeScrollsForAsLongAsItStaysThere) {
    // Rows from 0 up to ScrollMargin - 1 scroll up, rows from height - ScrollMargin on scroll
    // down, and the band between them does not scroll.
    const int height = view_.viewport()->height();
    EXPECT_EQ(view_.ScrollDirectionAt(0), -1);
    EXPECT_EQ(view_.ScrollDirectionAt(TPatchView::ScrollMargin - 1), -1);
    EXPECT_EQ(view_.ScrollDirectionAt(TPatchView::ScrollMargin), 0);
    EXPECT_EQ(view_.ScrollDirectionAt(height - TPatchView::ScrollMargin - 1), 0);
    EXPECT_EQ(view_.ScrollDirectionAt(height - TPatchView::ScrollMargin), 1);

    // A drag from elsewhere: followed for the scrolling, never dropped.
    QMimeData data;
    // The enter is accepted so that move events follow, but each move is refused because empty
    // data gives nothing to drop.
    QDragEnterEvent enter(QPoint(40, height / 2), Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(view_.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    auto moveTo = [&](int y) {
        QDragMoveEvent move(QPoint(40, y), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view_.viewport(), &move);
        EXPECT_FALSE(move.isAccepted());
    };
    QScrollBar* bar = view_.verticalScrollBar();
    // A maximum above 3 leaves room for the two steps awaited below.
    ASSERT_GT(bar->maximum(), 3);
    moveTo(height - 5);
    EXPECT_TRUE(view_.AutoScrolling());
    // Polls the event loop for up to 3000 ms so that the scroll timer gets to fire while the drag
    // rests in the bottom margin.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 2, 3000);
    moveTo(height / 2);  // out of the margin: it stops
    EXPECT_FALSE(view_.AutoScrolling());
    // The value at the stop is kept, so the later move into the top margin can be seen to scroll
    // back up.
    const int stopped = bar->value();
    moveTo(2);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() < stopped, 3000);
    QDragLeaveEvent leave;
    // Leaving the viewport must also end the scrolling, not only moving out of the margin.
    QCoreApplication::sendEvent(view_.viewport(), &leave);
    EXPECT_FALSE(view_.AutoScrolling());
}

TEST_F(EditableView, ANameTypedInPlaceIsReportedAndLoadingReportsNothing) {
    std::vector<std::pair<int, QString>> renamed;
    view_.OnRename = [&](int entry, const QString& text) { renamed.emplace_back(entry, text); };
    // Neither loading nor UpdateEntry may reach OnRename. Only a change made to an item's text
    // afterwards counts as typing.
    view_.Load(list_);
    view_.UpdateEntry(2, {"Church Organ", list_.Entry(2).Key});
    EXPECT_TRUE(renamed.empty());
    EXPECT_EQ(view_.ItemOfEntry(2)->text(0), "Church Organ");
    // Setting the text on the item is reported once, with the entry's index and the new name.
    view_.ItemOfEntry(1)->setText(0, "Concert Grand");  // what the in-place editor does
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed.front(), std::make_pair(1, QString("Concert Grand")));
    EXPECT_TRUE(view_.ItemOfEntry(1)->flags() & Qt::ItemIsEditable);
}

}  // namespace
}  // namespace cadenzo
