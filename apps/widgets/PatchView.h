#pragma once
// The tree of a patch list: folders of voices, patches and drum kits as the list's levels nest
// them. The view keeps its own copy of the list; each item knows its entry's index. Used by the
// voice chooser and by the voice/patch/preset editor, for which it is editable: names are typed
// in place, and an item dragged onto another reports where it was dropped (the editor moves it
// in its list and shows the list again). While an item is dragged near the top or bottom edge
// the tree scrolls, a row at a time, for as long as the pointer stays there.

#include <QTreeWidget>
#include <functional>

#include "patches/PatchList.h"

namespace cadenzo {

class TPatchView : public QTreeWidget {
    Q_OBJECT
public:
    // The image of an item: a folder heading (closed or open), a patch or a drum kit. An entry
    // without children and without a valid key shows as a folder too.
    enum TImage { imFolder = 0, imFolderOpen = 1, imPatch = 2, imDrumKit = 3 };

    explicit TPatchView(QWidget* parent = nullptr);

    // Rebuilds the tree from a copy of the list: an entry one level deeper than the one before
    // it is its child.
    void Load(const TPatchList& list);
    const TPatchList& List() const { return list_; }

    // The entry an item stands for, -1 for none.
    static int EntryOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* ItemOfEntry(int entry) const;
    // The current item's entry, -1 for none.
    int CurrentEntry() const { return EntryOf(currentItem()); }
    // Selects the entry's item (opening its folders), or nothing for -1.
    void SelectEntry(int entry);
    static TImage ImageOf(const QTreeWidgetItem* item);
    // Whether the item shows as a folder: it has children, or its entry selects no patch.
    bool IsFolderItem(const QTreeWidgetItem* item) const;
    // Shows only the voices whose name holds the text (any case) and the folders above them,
    // opened; an empty text shows every item again. Returns the first voice shown in tree
    // order, -1 for none.
    int Filter(const QString& text);

    // --- editing ------------------------------------------------------------------------------
    // Names typed in place (F2) and items dragged.
    void SetEditable(bool editable);
    bool Editable() const { return editable_; }
    // A name was typed for the entry (as shown, in UTF-8).
    std::function<void(int entry, const QString& text)> OnRename;
    // The source entry was dropped on target; onLabel: on the target's icon or name rather than
    // beside it.
    std::function<void(int source, int target, bool onLabel)> OnMove;
    // The entry's name or key changed in the owner's list: its text and image follow.
    void UpdateEntry(int entry, const TPatchEntry& value);
    // The entries whose folders are open, and opening them again after a Load.
    std::vector<int> ExpandedEntries() const;
    void ExpandEntries(const std::vector<int>& entries);

    // Where a drag of source that is over a point of the viewport would land: the target entry
    // (-1: nowhere, as over source itself or inside it), whether on its label, and whether it
    // would go into the target (a folder's label).
    struct TDropPlace {
        int Target = -1;
        bool OnLabel = false;
        bool Into = false;
    };
    TDropPlace DropPlaceAt(const QPoint& point, int source) const;
    // The pixels from the top and bottom edges within which a drag scrolls the tree.
    static constexpr int ScrollMargin = 23;
    // -1 to scroll up, 1 down, 0 not at all for a drag at y in the viewport.
    int ScrollDirectionAt(int y) const;
    bool AutoScrolling() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void setImage(QTreeWidgetItem* item);
    void setFlags(QTreeWidgetItem* item) const;
    QString shownName(int entry) const;
    QRect labelRect(const QTreeWidgetItem* item) const;
    void stopDragging();

    TPatchList list_;
    std::vector<QTreeWidgetItem*> items_;  // by entry
    QIcon voiceIcon_, drumIcon_;
    bool editable_ = false;
    bool loading_ = false;
    QTimer* scrollTimer_;
    int scrollDirection_ = 0;
    TDropPlace dropPlace_;
    int dragSource_ = -1;
};

}  // namespace cadenzo
