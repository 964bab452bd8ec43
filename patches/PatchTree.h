#pragma once
// The list the voice/patch/preset editor edits: a patch list seen as a tree of folders (an entry
// one level deeper than the one before it is its child, the same level its next sibling, a
// shallower one climbs back that many parents), with every edit the editor makes and their
// undo and redo. A node is an entry's index in display order; its subtree is the node and the
// deeper entries that follow it.
//
// The levels are kept as the tree makes them (a node's level is its depth, from 1), so the list
// can be saved as it stands: a list loaded from a file that skipped levels saves with the levels
// its tree shows. Each node also has an identity that survives edits, undo and redo, for views
// that keep which folders are open. Every edit is one step of the history: the list as it was
// before is kept, and undo brings it back.

#include <cstdint>
#include <string>
#include <vector>

#include "patches/PatchList.h"

namespace cadenzo {

// The sixteen General MIDI instrument families (program / 8): "Piano", "Chromatic Percussion",
// ... "Sound Effects"; "" outside 0..15.
const char* GMFamilyName(int family);

class TPatchTree {
public:
    static constexpr int MaxLevel = 127;
    static constexpr int HistoryLimit = 100;
    // What New, New Child and Insert add: a folder "New Item" with no program and no banks.
    static constexpr const char* NewItemName = "New Item";
    static constexpr uint32_t NewItemKey = 0xFFFFFF00u;

    TPatchTree() = default;
    explicit TPatchTree(const TPatchList& list) { Reset(list); }

    // --- the list -------------------------------------------------------------------------
    const TPatchList& List() const { return list_; }
    int Count() const { return list_.Count(); }
    const TPatchEntry& Entry(int node) const { return list_.Entry(node); }
    uint64_t Id(int node) const;
    // The node with the identity, -1 when there is none.
    int NodeOfId(uint64_t id) const;

    // --- the tree -------------------------------------------------------------------------
    int Level(int node) const { return patchkey::Level(Entry(node).Key); }
    // -1 for a node at the top level.
    int Parent(int node) const;
    // One past the node's last descendant.
    int SubtreeEnd(int node) const;
    bool HasChildren(int node) const { return SubtreeEnd(node) > node + 1; }
    // A node with children, or one that selects no patch (a folder heading).
    bool IsFolder(int node) const;

    // --- edits; each is one step of undo ------------------------------------------------------
    // Starts a new list (a new, opened or imported document): no history, revision 0.
    void Reset(const TPatchList& list);
    // A new item after the node and its children, at its level (node -1: at the end); its node.
    int AddAfter(int node);
    // A new item as the node's last child; -1 when the node is as deep as a tree goes.
    int AddChild(int node);
    // A new item before the node, at its level (node -1: at the top).
    int InsertBefore(int node);
    // Removes the node and its children.
    void Delete(int node);
    // A name or key (its level bits are the node's) for the node. Changes of the same field of
    // the same node one after the other (typing a name or a number) make one step.
    void SetName(int node, std::string name);
    void SetKey(int node, uint32_t key);

    // Whether a dragged node may land on target: never on itself or inside itself, never
    // deeper than a tree goes.
    bool CanMove(int source, int target, bool intoFolder) const;
    // Moves the node with its children. intoFolder (the node was dropped on the label of a
    // folder): as the target's last child. Otherwise beside the target at its level: after it
    // (and its children) when the node came from above, before it when it came from below.
    // Returns the node's new index, -1 (nothing done) when the move is not allowed.
    int Move(int source, int target, bool intoFolder);

    // Bank select MSB and LSB of every node: none (255) or 0.
    void ClearAllBanks();
    void ZeroAllBanks();
    // Moves the voices (not drum kits) with a program below 128 into top-level folders named
    // after their General MIDI family, in list order after what such a folder holds already; a
    // folder of that name (any case) is taken where it is, others are made. Those folders then
    // come first, in family order. Drum kits, folders and whatever a moved voice held stay
    // where they are.
    void GeneralMidiCategories();

    // --- history --------------------------------------------------------------------------
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The name of the step that Undo or Redo would take back or make again ("Move", "Delete").
    std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().Name; }
    std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().Name; }
    bool Undo();
    bool Redo();
    // Changes with every edit; undo and redo bring back the number of the list they bring back,
    // so a document can tell whether it is as it was saved.
    uint64_t Revision() const { return revision_; }

private:
    struct TState {
        std::vector<TPatchEntry> Entries;
        std::vector<uint64_t> Ids;
        uint64_t Revision = 0;
    };
    struct TStep {
        TState Before;
        std::string Name;
    };

    TState state() const;
    void restore(TState state);
    // Keeps the list as it is as a step of undo; merge: a step that only continues the last one
    // (the same field of the same node) adds none.
    void beginEdit(const std::string& name, const std::string& merge = {});
    void setEntries(std::vector<TPatchEntry> entries, std::vector<uint64_t> ids);
    int insertNew(int at, int level);
    // Both bank bytes of every key (banks: the two high bytes of a key).
    void setEveryBank(const std::string& name, uint32_t banks);

    TPatchList list_;
    std::vector<uint64_t> ids_;
    uint64_t nextId_ = 1;
    uint64_t revision_ = 0;
    uint64_t nextRevision_ = 1;
    std::vector<TStep> undo_, redo_;
    std::string lastMerge_;
};

}  // namespace cadenzo
