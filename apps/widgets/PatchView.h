#pragma once
// The tree of a patch list: folders of voices, patches and drum kits as the list's levels nest
// them. The view keeps its own copy of the list; each item knows its entry's index. Used by the
// voice chooser and by the voice/patch/preset editor.

#include <QTreeWidget>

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

private:
    void setImage(QTreeWidgetItem* item);
    TPatchList list_;
    std::vector<QTreeWidgetItem*> items_;  // by entry
};

}  // namespace cadenzo
