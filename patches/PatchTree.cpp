/*
 * Keeps a patch list as a tree whose depths are the levels that withLevel writes into each key's
 * low seven bits, with a parallel vector of node identities and an undo and redo history of whole
 * snapshots. Every edit copies the entries and ids, changes the copies and hands them to
 * setEntries, which rebuilds the list. beginEdit must run before setEntries, so the snapshot it
 * keeps is the list before the change. Most edits work on index ranges found by scanning levels,
 * while GeneralMidiCategories builds a forest of nodes, regroups it and flattens it back.
 */
#include "patches/PatchTree.h"

#include <algorithm>
#include <array>
#include <optional>

namespace cadenzo {
namespace {

// Indexed by program / 8, so programs 0..127 fall in rows 0..15; GMFamilyName and
// GeneralMidiCategories both read it.
constexpr std::array<const char*, 16> kFamilies = {"Piano",         "Chromatic Percussion",
                                                   "Organ",         "Guitar",
                                                   "Bass",          "Strings",
                                                   "Ensemble",      "Brass",
                                                   "Reed",          "Pipe",
                                                   "Synth Lead",    "Synth Pad",
                                                   "Synth Effects", "Ethnic",
                                                   "Percussive",    "Sound Effects"};

// Only the low seven bits change, so a level outside 0..127 wraps: 128 would be stored as 0.
uint32_t withLevel(uint32_t key, int level) {
    return (key & ~0x7Fu) | (static_cast<uint32_t>(level) & 0x7F);
}

// Lengths are compared first, so std::equal never reads past the other text; characters pass
// through unsigned char because std::tolower is undefined for negative values other than EOF.
bool sameTextIgnoringCase(const std::string& a, const char* b) {
    const std::string_view other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The list as nodes holding their children, for the edits that rearrange it wholesale.
struct TNode {
    TPatchEntry Entry;
    // Carried with the node so that flattening gives back each entry's identity in its new
    // position.
    uint64_t Id = 0;
    std::vector<TNode> Children;
};

// path[k] is the children vector of the last node seen at level k, with path[0] the top. Resizing
// path to the entry's level drops the deeper open nodes, so the entry joins the last node one
// level up: levels 1, 2, 2, 1 make the second and third entries children of the first, and the
// fourth a second top node. Pushing to siblings may move its elements, but the only pointer into
// them, the previous sibling's children, was just dropped by the resize.
std::vector<TNode> buildForest(const std::vector<TPatchEntry>& entries,
                               const std::vector<uint64_t>& ids) {
    std::vector<TNode> forest;
    // The open path: the top-level node's vector first, then each deeper one's children.
    std::vector<std::vector<TNode>*> path{&forest};
    for (size_t i = 0; i < entries.size(); ++i) {
        const int level = patchkey::Level(entries[i].Key);
        path.resize(static_cast<size_t>(level));  // levels are kept so that this never grows
        std::vector<TNode>& siblings = *path.back();
        siblings.push_back({entries[i], ids[i], {}});
        path.push_back(&siblings.back().Children);
    }
    return forest;
}

// Each node is written at the depth where it now sits, so a node under a new parent gets its level
// rewritten along with all its descendants; ids stay paired with their entries.
void flatten(const std::vector<TNode>& nodes, int level, std::vector<TPatchEntry>& entries,
             std::vector<uint64_t>& ids) {
    for (const TNode& node : nodes) {
        entries.push_back({node.Entry.Name, withLevel(node.Entry.Key, level)});
        ids.push_back(node.Id);
        flatten(node.Children, level + 1, entries, ids);
    }
}

// An entry that selects a patch, is not a drum kit and has a program with a General MIDI family
// (0..127).
bool movesToFamily(uint32_t key) {
    return patchkey::IsPatch(key) && !patchkey::Drum(key) && patchkey::Program(key) < 128;
}

// Takes the voices out of the nodes, in display order, into their families; what a voice held
// takes its place.
void takeVoices(std::vector<TNode>& nodes, std::array<std::vector<TNode>, 16>& families) {
    std::vector<TNode> kept;
    for (TNode& node : nodes) {
        if (movesToFamily(node.Entry.Key)) {
            // The children are taken out first, so the family receives the voice alone; what the
            // voice held is sorted in turn and spliced into its place in kept.
            std::vector<TNode> children = std::move(node.Children);
            node.Children.clear();
            families[static_cast<size_t>(patchkey::Program(node.Entry.Key) / 8)].push_back(
                std::move(node));
            takeVoices(children, families);
            for (TNode& child : children)
                kept.push_back(std::move(child));
        } else {
            // A node that stays keeps its place, with its own subtree sorted.
            takeVoices(node.Children, families);
            kept.push_back(std::move(node));
        }
    }
    nodes = std::move(kept);
}

// Searches depth-first in display order for the first heading that selects no patch and whose name
// matches in any case. found is shared across the recursion, so once it is set every level
// returns.
void findFolder(const std::vector<TNode>& nodes, const char* name, std::optional<uint64_t>& found) {
    for (const TNode& node : nodes) {
        if (found) return;
        if (!patchkey::IsPatch(node.Entry.Key) && sameTextIgnoringCase(node.Entry.Name, name)) {
            found = node.Id;
            return;
        }
        findFolder(node.Children, name, found);
    }
}

// Takes the node with the id, and what it holds, out of the nodes.
std::optional<TNode> takeNode(std::vector<TNode>& nodes, uint64_t id) {
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (it->Id == id) {
            TNode node = std::move(*it);
            nodes.erase(it);
            return node;
        }
        // Depth-first, so the first match in display order is taken; nothing is removed when the
        // id is absent.
        if (auto inside = takeNode(it->Children, id)) return inside;
    }
    return std::nullopt;
}

}  // namespace

const char* GMFamilyName(int family) {
    return family >= 0 && family < 16 ? kFamilies[static_cast<size_t>(family)] : "";
}

// --- the list and the tree ------------------------------------------------------------------

uint64_t TPatchTree::Id(int node) const {
    Entry(node);  // the list's index check
    return ids_[static_cast<size_t>(node)];
}

// A linear search, so each call costs the length of the list.
int TPatchTree::NodeOfId(uint64_t id) const {
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

// Walks back to the nearest entry with a smaller level: for levels 1, 2, 3, 2 the parent of node 3
// is node 0, and a top-level node finds none.
int TPatchTree::Parent(int node) const {
    const int level = Level(node);
    for (int i = node - 1; i >= 0; --i)
        if (Level(i) < level) return i;
    return -1;
}

// Counts the deeper entries that follow: for levels 1, 2, 2, 1, SubtreeEnd(0) is 3 and
// SubtreeEnd(1) is 2.
int TPatchTree::SubtreeEnd(int node) const {
    const int level = Level(node);
    int end = node + 1;
    while (end < Count() && Level(end) > level)
        ++end;
    return end;
}

// An entry that selects a patch still counts as a folder once it holds children.
bool TPatchTree::IsFolder(int node) const {
    return HasChildren(node) || !patchkey::IsPatch(Entry(node).Key);
}

// --- history --------------------------------------------------------------------------------

TPatchTree::TState TPatchTree::state() const {
    // A full copy of entries, ids and revision; history steps keep these snapshots rather than
    // differences.
    return {list_.Entries(), ids_, revision_};
}

void TPatchTree::restore(TState state) {
    setEntries(std::move(state.Entries), std::move(state.Ids));
    revision_ = state.Revision;
}

// ids must match entries in length and order, since ids_[i] names node i.
void TPatchTree::setEntries(std::vector<TPatchEntry> entries, std::vector<uint64_t> ids) {
    list_.Clear();
    for (TPatchEntry& entry : entries)
        list_.Add(std::move(entry.Name), entry.Key);
    ids_ = std::move(ids);
}

void TPatchTree::beginEdit(const std::string& name, const std::string& merge) {
    // Consecutive keystrokes in the same field of the same node give the same merge text, so only
    // the first keeps a snapshot. Undo and Redo clear lastMerge_, so typing after them starts a
    // new step.
    const bool continues = !merge.empty() && merge == lastMerge_ && !undo_.empty();
    if (!continues) {
        undo_.push_back({state(), name});
        // Beyond HistoryLimit the oldest step is dropped.
        if (undo_.size() > static_cast<size_t>(HistoryLimit)) undo_.erase(undo_.begin());
    }
    // Any edit ends the redo chain, even one merged into the previous step.
    redo_.clear();
    lastMerge_ = merge;
    // Each edit takes a number that was never used before, so a list changed and changed back
    // still differs from its saved revision unless undo brings that number back.
    revision_ = nextRevision_++;
}

bool TPatchTree::Undo() {
    if (undo_.empty()) return false;
    TStep step = std::move(undo_.back());
    undo_.pop_back();
    // The current list goes onto redo under the same name, so Redo can bring it back; the revision
    // returns with the snapshot.
    redo_.push_back({state(), step.Name});
    restore(std::move(step.Before));
    lastMerge_.clear();
    return true;
}

bool TPatchTree::Redo() {
    if (redo_.empty()) return false;
    TStep step = std::move(redo_.back());
    redo_.pop_back();
    // Mirrors Undo: the list before redoing becomes an undo step again.
    undo_.push_back({state(), step.Name});
    restore(std::move(step.Before));
    lastMerge_.clear();
    return true;
}

// --- edits ----------------------------------------------------------------------------------

void TPatchTree::Reset(const TPatchList& list) {
    // The levels as the tree shows them: never more than one deeper than the entry before,
    // never above the top.
    std::vector<TPatchEntry> entries;
    std::vector<uint64_t> ids;
    entries.reserve(static_cast<size_t>(list.Count()));
    int previous = 0;
    for (const TPatchEntry& entry : list.Entries()) {
        // Rebuilds the levels the tree shows: levels 3, 1, 5 become 1, 1, 2, which buildForest and
        // SubtreeEnd rely on.
        const int level = std::clamp(patchkey::Level(entry.Key), 1, previous + 1);
        entries.push_back({entry.Name, withLevel(entry.Key, level)});
        // Identities come from a counter that Reset never rewinds, so no id from an earlier list
        // can match a new node.
        ids.push_back(nextId_++);
        previous = level;
    }
    setEntries(std::move(entries), std::move(ids));
    // A reset list has no history, and revision 0 marks it as the saved state.
    undo_.clear();
    redo_.clear();
    lastMerge_.clear();
    revision_ = 0;
}

int TPatchTree::insertNew(int at, int level) {
    beginEdit("New Item");
    std::vector<TPatchEntry> entries = list_.Entries();
    std::vector<uint64_t> ids = ids_;
    entries.insert(entries.begin() + at, {NewItemName, withLevel(NewItemKey, level)});
    // The new node's index is at itself, since nothing before it moves; at may equal Count() to
    // append.
    ids.insert(ids.begin() + at, nextId_++);
    setEntries(std::move(entries), std::move(ids));
    return at;
}

int TPatchTree::AddAfter(int node) {
    if (node < 0) return insertNew(Count(), 1);
    // Placed after the subtree, so the item becomes the next sibling and not a child: for levels
    // 1, 2, 1, AddAfter(0) inserts at 2 with level 1.
    return insertNew(SubtreeEnd(node), Level(node));
}

int TPatchTree::AddChild(int node) {
    if (node < 0) return AddAfter(node);
    // A child would be one level deeper than seven level bits can hold.
    if (Level(node) >= MaxLevel) return -1;
    return insertNew(SubtreeEnd(node), Level(node) + 1);
}

int TPatchTree::InsertBefore(int node) {
    if (node < 0) return insertNew(0, 1);
    return insertNew(node, Level(node));
}

void TPatchTree::Delete(int node) {
    // The range is measured on the list before the edit.
    const int end = SubtreeEnd(node);
    beginEdit("Delete");
    std::vector<TPatchEntry> entries = list_.Entries();
    std::vector<uint64_t> ids = ids_;
    entries.erase(entries.begin() + node, entries.begin() + end);
    ids.erase(ids.begin() + node, ids.begin() + end);
    setEntries(std::move(entries), std::move(ids));
}

void TPatchTree::SetName(int node, std::string name) {
    // An unchanged name makes no step and keeps the revision.
    if (Entry(node).Name == name) return;
    // The merge text holds the node's identity, so consecutive renames of one node merge, while
    // renaming another node starts a new step.
    beginEdit("Rename", "name " + std::to_string(Id(node)));
    std::vector<TPatchEntry> entries = list_.Entries();
    entries[static_cast<size_t>(node)].Name = std::move(name);
    setEntries(std::move(entries), ids_);
}

void TPatchTree::SetKey(int node, uint32_t key) {
    // The node's own level is forced into the key first, so a key that differs only in its level
    // bits is no change.
    key = withLevel(key, Level(node));
    if (Entry(node).Key == key) return;
    beginEdit("Edit", "key " + std::to_string(Id(node)));
    std::vector<TPatchEntry> entries = list_.Entries();
    entries[static_cast<size_t>(node)].Key = key;
    setEntries(std::move(entries), ids_);
}

bool TPatchTree::CanMove(int source, int target, bool onLabel) const {
    if (source < 0 || source >= Count() || target < 0 || target >= Count()) return false;
    const int end = SubtreeEnd(source);
    // A target inside the dragged subtree, source included, is refused, since a node cannot become
    // its own descendant.
    if (target >= source && target < end) return false;
    const bool into = onLabel && IsFolder(target);
    const int level = Level(target) + (into ? 1 : 0);
    int deepest = 0;
    // deepest is how far the subtree reaches below source: at level 2 with a descendant at level 5
    // it is 3, so dropping into a folder at level 125 (new level 126) needs 129 and is refused.
    for (int i = source; i < end; ++i)
        deepest = std::max(deepest, Level(i) - Level(source));
    return level + deepest <= MaxLevel;
}

int TPatchTree::Move(int source, int target, bool onLabel) {
    if (!CanMove(source, target, onLabel)) return -1;
    const bool into = onLabel && IsFolder(target);
    const int end = SubtreeEnd(source);
    // at lands after the target's subtree when the node comes from above or goes into a folder,
    // and before the target when it comes from below.
    const int level = Level(target) + (into ? 1 : 0);
    // Where the node goes in the list as it is now.
    int at = into || source < target ? SubtreeEnd(target) : target;
    const int shift = level - Level(source);

    beginEdit("Move");
    std::vector<TPatchEntry> entries = list_.Entries();
    std::vector<uint64_t> ids = ids_;
    std::vector<TPatchEntry> moving(entries.begin() + source, entries.begin() + end);
    std::vector<uint64_t> movingIds(ids.begin() + source, ids.begin() + end);
    for (TPatchEntry& entry : moving)
        entry.Key = withLevel(entry.Key, patchkey::Level(entry.Key) + shift);
    entries.erase(entries.begin() + source, entries.begin() + end);
    ids.erase(ids.begin() + source, ids.begin() + end);
    // at was measured before the removal, so a place after the source moves back by the subtree's
    // size: for levels 1, 2, 2, 1, 1, moving node 0 after node 4 gives 5 less 3, index 2.
    if (at > source) at -= end - source;
    entries.insert(entries.begin() + at, moving.begin(), moving.end());
    ids.insert(ids.begin() + at, movingIds.begin(), movingIds.end());
    setEntries(std::move(entries), std::move(ids));
    return at;
}

void TPatchTree::setEveryBank(const std::string& name, uint32_t banks) {
    beginEdit(name);
    std::vector<TPatchEntry> entries = list_.Entries();
    for (TPatchEntry& entry : entries)
        entry.Key = (entry.Key & 0x0000FFFFu) | banks;
    setEntries(std::move(entries), ids_);
}

void TPatchTree::ClearAllBanks() {
    setEveryBank("Clear All Banks", 0xFFFF0000u);
}

void TPatchTree::ZeroAllBanks() {
    setEveryBank("Zero All Banks", 0);
}

void TPatchTree::GeneralMidiCategories() {
    // A forest is used because voices leave their parents and folders may be taken out of one
    // another.
    std::vector<TNode> forest = buildForest(list_.Entries(), ids_);
    std::array<std::vector<TNode>, 16> families;
    takeVoices(forest, families);

    // The folders of the families with voices: one of the family's name where there is one.
    std::array<std::optional<uint64_t>, 16> existing;
    for (size_t f = 0; f < families.size(); ++f)
        if (!families[f].empty()) findFolder(forest, kFamilies[f], existing[f]);
    // One such folder may hold another: that one is then found inside the first.
    std::array<std::optional<TNode>, 16> folders;
    for (size_t f = 0; f < families.size(); ++f) {
        if (!existing[f]) continue;
        // Taken from the forest, or from an earlier family's folder when nested there; a folder
        // nested in a later family's folder is still in the forest, so the first search finds it.
        folders[f] = takeNode(forest, *existing[f]);
        for (size_t g = 0; g < f && !folders[f]; ++g)
            if (folders[g]) folders[f] = takeNode(folders[g]->Children, *existing[f]);
    }

    std::vector<TNode> top;
    for (size_t f = 0; f < families.size(); ++f) {
        if (families[f].empty()) continue;
        // A family without a folder gets a new heading of its name with NewItemKey and a fresh id.
        TNode folder =
            folders[f] ? std::move(*folders[f]) : TNode{{kFamilies[f], NewItemKey}, nextId_++, {}};
        // Voices follow whatever the folder held already, in the order takeVoices met them.
        for (TNode& voice : families[f])
            folder.Children.push_back(std::move(voice));
        top.push_back(std::move(folder));
    }
    // With no voice to sort, no step is made.
    if (top.empty()) return;
    for (TNode& node : forest)
        top.push_back(std::move(node));

    std::vector<TPatchEntry> entries;
    std::vector<uint64_t> ids;
    flatten(top, 1, entries, ids);
    // A list already sorted flattens to itself, so it makes no step and keeps its revision.
    if (entries == list_.Entries() && ids == ids_) return;
    beginEdit("General Midi Categories");
    setEntries(std::move(entries), std::move(ids));
}

}  // namespace cadenzo
