// The editor's list as a tree: levels as the tree shows them, the shipped lists saved back byte
// for byte, new items, moves by the drag rules, the General MIDI families, and undo and redo.

#include <gtest/gtest.h>

#include "core/FileIO.h"
#include "patches/PatchTree.h"

namespace cadenzo {
namespace {

// Builds the key of a voice at the given level and program, with both bank bytes zero unless
// given; the level is the raw value, which the tree may still adjust.
uint32_t voice(int level, int program, int msb = 0, int lsb = 0) {
    return patchkey::Make(level, false, program, msb, lsb);
}
// Like voice, but the true flag marks the key as a drum kit, with both bank bytes zero.
uint32_t drum(int level, int program) {
    return patchkey::Make(level, true, program, 0, 0);
}

// Each entry as its name indented by two blanks a level below the top: the tree at a glance.
std::string outline(const TPatchTree& tree) {
    // Top entries sit at level 1, so level minus one gives them no indent; this relies on the tree
    // having lifted any level 0 to 1, as the first test shows.
    std::string text;
    for (const TPatchEntry& e : tree.List().Entries())
        text +=
            std::string(2 * static_cast<size_t>(patchkey::Level(e.Key) - 1), ' ') + e.Name + "\n";
    return text;
}

// Folder "Keys" { Grand, Electric }, Organ, Folder "Kits" { Standard }
TPatchTree sample() {
    // The indexes the tests below rely on: 0 Keys, 1 Grand, 2 Electric, 3 Organ, 4 Kits, 5
    // Standard.
    TPatchList list;
    list.Add("Keys", patchkey::Folder(1));
    list.Add("Grand", voice(2, 0));
    list.Add("Electric", voice(2, 4));
    list.Add("Organ", voice(1, 16));
    list.Add("Kits", patchkey::Folder(1));
    list.Add("Standard", drum(2, 0));
    return TPatchTree(list);
}

TEST(PatchTree, LevelsAreTheTreesDepths) {
    TPatchList list;
    list.Add("a", voice(0, 0));  // below the top: at the top
    list.Add("b", voice(3, 1));  // two deeper: a child
    list.Add("c", voice(5, 2));
    list.Add("d", voice(1, 3));
    // The tree evens out raw levels: 0 becomes the top, and a jump from 1 to 3 or from 3 to 5
    // gives just a child one deeper, so a, b and c sit at depths 1, 2 and 3; SubtreeEnd(0) is one
    // past a's last descendant c.
    const TPatchTree tree(list);
    EXPECT_EQ(outline(tree), "a\n  b\n    c\nd\n");
    EXPECT_EQ(tree.Parent(2), 1);
    EXPECT_EQ(tree.Parent(3), -1);
    EXPECT_EQ(tree.SubtreeEnd(0), 3);
    EXPECT_TRUE(tree.IsFolder(1));  // a voice with children
    EXPECT_FALSE(tree.IsFolder(2));
    EXPECT_TRUE(sample().IsFolder(4));  // a heading
}

// Building a tree must leave the loaded list as it was, so saving gives the file back unchanged;
// the count check makes sure real content was read.
TEST(PatchTree, TheShippedListsSaveBackByteForByte) {
    for (const char* name : {"gm.pmp", "xg.pmp"}) {
        const std::string path = std::string(CADENZO_DEMO_DIR) + "/../patches/" + name;
        const std::vector<uint8_t> bytes = ReadWholeFile(path);
        TPatchList list;
        list.LoadFromBytes(bytes);
        const TPatchTree tree(list);
        EXPECT_EQ(tree.List().SaveToBytes(), bytes) << name;
        EXPECT_GT(tree.Count(), 100) << name;
    }
}

// Traced on sample(): "after" goes behind the node's whole subtree at its level, so after Keys
// lands at 3 past Grand and Electric, and -1 means the end of the top; "child" appends a last
// child, even to the voice Organ; "insert" goes before the node, and -1 means the very start.
TEST(PatchTree, NewItemsAreFoldersWhereTheCommandSays) {
    const struct {
        const char* Command;
        int Node;
        int Added;
        const char* Outline;
    } cases[] = {
        {"after", 0, 3, "Keys\n  Grand\n  Electric\nNew Item\nOrgan\nKits\n  Standard\n"},
        {"after", 1, 2, "Keys\n  Grand\n  New Item\n  Electric\nOrgan\nKits\n  Standard\n"},
        {"after", -1, 6, "Keys\n  Grand\n  Electric\nOrgan\nKits\n  Standard\nNew Item\n"},
        {"child", 0, 3, "Keys\n  Grand\n  Electric\n  New Item\nOrgan\nKits\n  Standard\n"},
        {"child", 3, 4, "Keys\n  Grand\n  Electric\nOrgan\n  New Item\nKits\n  Standard\n"},
        {"insert", 2, 2, "Keys\n  Grand\n  New Item\n  Electric\nOrgan\nKits\n  Standard\n"},
        {"insert", -1, 0, "New Item\nKeys\n  Grand\n  Electric\nOrgan\nKits\n  Standard\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + std::to_string(c.Node));
        TPatchTree tree = sample();
        const int added = std::string(c.Command) == "after"   ? tree.AddAfter(c.Node)
                          : std::string(c.Command) == "child" ? tree.AddChild(c.Node)
                                                              : tree.InsertBefore(c.Node);
        EXPECT_EQ(added, c.Added);
        EXPECT_EQ(outline(tree), c.Outline);
        // Only the bits above the low eight must equal NewItemKey's; the added items here land at
        // levels 1 and 2.
        EXPECT_EQ(tree.Entry(added).Key >> 8, TPatchTree::NewItemKey >> 8);
        EXPECT_FALSE(patchkey::IsPatch(tree.Entry(added).Key));
    }
}

TEST(PatchTree, DeleteTakesTheChildrenAlong) {
    TPatchTree tree = sample();
    // Deleting Keys removes its whole span up to its SubtreeEnd, so Grand and Electric go with it.
    tree.Delete(0);
    EXPECT_EQ(outline(tree), "Organ\nKits\n  Standard\n");
}

// A node dropped beside a target lands after it when it comes from above and before it when it
// comes from below, in both cases at the target's level; a drop on a folder's label makes it the
// folder's last child. The landed index is counted after the source's own rows are taken out, so
// Keys, three rows, dropped past Kits lands at 3, behind Organ, Kits and Standard.
TEST(PatchTree, ADraggedNodeLandsByTheDropRules) {
    const struct {
        const char* What;
        int Source, Target;
        bool OnLabel;
        int Landed;
        const char* Outline;
    } cases[] = {
        {"from above onto a voice: after it", 1, 3, false, 3,
         "Keys\n  Electric\nOrgan\nGrand\nKits\n  Standard\n"},
        {"from below onto a voice: before it", 3, 2, false, 2,
         "Keys\n  Grand\n  Organ\n  Electric\nKits\n  Standard\n"},
        {"on a voice's label: still beside it", 3, 1, true, 1,
         "Keys\n  Organ\n  Grand\n  Electric\nKits\n  Standard\n"},
        {"on a folder's label: its last child", 3, 0, true, 3,
         "Keys\n  Grand\n  Electric\n  Organ\nKits\n  Standard\n"},
        {"from above past a folder: after its children", 0, 4, false, 3,
         "Organ\nKits\n  Standard\nKeys\n  Grand\n  Electric\n"},
        {"a folder into a folder", 4, 0, true, 3,
         "Keys\n  Grand\n  Electric\n  Kits\n    Standard\nOrgan\n"},
        {"a drum kit to the last place of the top", 5, 4, false, 4,
         "Keys\n  Grand\n  Electric\nOrgan\nStandard\nKits\n"},
        {"to the end of a level when the target is the last there", 1, 2, false, 2,
         "Keys\n  Electric\n  Grand\nOrgan\nKits\n  Standard\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TPatchTree tree = sample();
        // The Id stays with the node through the move, so NodeOfId must find it at the index that
        // Move returned.
        const uint64_t id = tree.Id(c.Source);
        EXPECT_EQ(tree.Move(c.Source, c.Target, c.OnLabel), c.Landed);
        EXPECT_EQ(outline(tree), c.Outline);
        EXPECT_EQ(tree.NodeOfId(id), c.Landed);
    }
}

TEST(PatchTree, ANodeNeverLandsOnItselfOrInsideItself) {
    // Keys at 0, dropped on itself or on its children Grand or Electric, beside them or on their
    // label, is refused by both CanMove and Move, and a refused move makes no undo step.
    TPatchTree tree = sample();
    for (int target : {0, 1, 2})
        for (bool onLabel : {false, true}) {
            EXPECT_FALSE(tree.CanMove(0, target, onLabel));
            EXPECT_EQ(tree.Move(0, target, onLabel), -1);
        }
    EXPECT_FALSE(tree.CanUndo());
    // A target past the six entries is refused as well.
    EXPECT_EQ(tree.Move(1, 9, false), -1);
}

TEST(PatchTree, NothingGoesDeeperThanAKeyCanSay) {
    // One folder per level from 1 to MaxLevel makes index MaxLevel - 1 the deepest, at MaxLevel,
    // with "top" and "child" at the next two indexes.
    TPatchList list;
    for (int level = 1; level <= TPatchTree::MaxLevel; ++level)
        list.Add("deep", patchkey::Folder(level));
    list.Add("top", patchkey::Folder(1));
    list.Add("child", patchkey::Folder(2));
    TPatchTree tree(list);
    const int deepest = TPatchTree::MaxLevel - 1;
    // A child of the deepest folder would need level MaxLevel + 1.
    EXPECT_EQ(tree.AddChild(deepest), -1);
    // "top" (with its child) cannot go into the deepest folder, alone it could go beside it.
    EXPECT_FALSE(tree.CanMove(deepest + 1, deepest, true));
    // "child" comes from below, so dropped beside the deepest folder it lands before it, at its
    // index and at level MaxLevel.
    EXPECT_EQ(tree.Move(deepest + 2, deepest, false), deepest);
    EXPECT_EQ(tree.Level(deepest), TPatchTree::MaxLevel);
}

TEST(PatchTree, ClearAndZeroAllBanks) {
    TPatchTree tree = sample();
    // ClearAllBanks sets both bank bytes to -1 on every entry, folders included, and leaves each
    // patch a patch.
    tree.ClearAllBanks();
    for (const TPatchEntry& e : tree.List().Entries()) {
        EXPECT_EQ(patchkey::BankMsb(e.Key), -1);
        EXPECT_EQ(patchkey::BankLsb(e.Key), -1);
    }
    EXPECT_TRUE(patchkey::IsPatch(tree.Entry(1).Key));
    // After ZeroAllBanks every bit from 16 up is zero while the program and the folder mark
    // survive, so both are held in the low 16 bits.
    tree.ZeroAllBanks();
    for (const TPatchEntry& e : tree.List().Entries())
        EXPECT_EQ(e.Key >> 16, 0u);
    EXPECT_EQ(patchkey::Program(tree.Entry(3).Key), 16);
    EXPECT_FALSE(patchkey::IsPatch(tree.Entry(0).Key));
}

// Voices are filed by program whatever their bank: 0 and 7 under Piano, 16 under Organ, 56 under
// brass. Only the families needed are made, first and in program order; the existing "brass"
// folder is reused with its Id and keeps Old Horn ahead of Trumpet, and the drums and the other
// folders, the empty one included, follow in their old order.
TEST(PatchTree, GeneralMidiCategoriesFileTheVoicesAndLeaveDrumsAndFoldersAlone) {
    TPatchList list;
    list.Add("Kits", patchkey::Folder(1));
    list.Add("Standard", drum(2, 0));
    list.Add("Favourites", patchkey::Folder(1));
    list.Add("Trumpet", voice(2, 56));
    list.Add("Grand", voice(2, 0));
    list.Add("Empty", patchkey::Folder(2));
    list.Add("brass", patchkey::Folder(1));  // a folder of that family already
    list.Add("Old Horn", patchkey::Folder(2));
    list.Add("Organ", voice(1, 16));
    list.Add("Clavi", voice(1, 7, 8));
    list.Add("Room", drum(1, 8));
    TPatchTree tree(list);
    const uint64_t brass = tree.Id(6);
    tree.GeneralMidiCategories();
    EXPECT_EQ(outline(tree),
              "Piano\n  Grand\n  Clavi\nOrgan\n  Organ\nbrass\n  Old Horn\n  Trumpet\n"
              "Kits\n  Standard\nFavourites\n  Empty\nRoom\n");
    EXPECT_EQ(tree.NodeOfId(brass), 5);
    EXPECT_FALSE(patchkey::IsPatch(tree.Entry(0).Key));
    EXPECT_EQ(patchkey::BankMsb(tree.Entry(2).Key), 8);  // the voices keep their keys
    EXPECT_EQ(tree.UndoName(), "General Midi Categories");

    // Again: nothing changes, and no step is made.
    const std::string once = outline(tree);
    tree.GeneralMidiCategories();
    EXPECT_EQ(outline(tree), once);
    // One undo gives back the original list, which shows that the second call made no step.
    tree.Undo();
    EXPECT_EQ(outline(tree), outline(TPatchTree(list)));
    EXPECT_FALSE(tree.CanUndo());
}

// The Organ folder nested inside Piano is lifted to the top, and each family is filled: Grand into
// Piano, Drawbar (program 16) into Organ.
TEST(PatchTree, AFamilyFolderInsideAnotherIsTakenOutToo) {
    TPatchList list;
    list.Add("Piano", patchkey::Folder(1));
    list.Add("Organ", patchkey::Folder(2));
    list.Add("Drawbar", voice(3, 16));
    list.Add("Grand", voice(1, 0));
    TPatchTree tree(list);
    tree.GeneralMidiCategories();
    EXPECT_EQ(outline(tree), "Piano\n  Grand\nOrgan\n  Drawbar\n");
}

// The revision follows the state: undoing back to a state gives that state's revision again (0 for
// the original), while a fresh edit made after an undo gets a new one.
TEST(PatchTree, EveryEditIsOneStepOfUndoAndRedo) {
    TPatchTree tree = sample();
    const std::string original = outline(tree);
    EXPECT_EQ(tree.Revision(), 0u);
    // Kits and Standard become the last children of Keys at 3 and 4, so Delete(3) removes both.
    tree.Move(4, 0, true);  // "Kits" into "Keys"
    const std::string moved = outline(tree);
    const uint64_t movedRevision = tree.Revision();
    tree.Delete(3);
    EXPECT_EQ(tree.UndoName(), "Delete");
    ASSERT_TRUE(tree.Undo());
    EXPECT_EQ(outline(tree), moved);
    EXPECT_EQ(tree.Revision(), movedRevision);
    EXPECT_EQ(tree.RedoName(), "Delete");
    ASSERT_TRUE(tree.Undo());
    EXPECT_EQ(outline(tree), original);
    EXPECT_EQ(tree.Revision(), 0u);
    EXPECT_FALSE(tree.Undo());
    ASSERT_TRUE(tree.Redo());
    EXPECT_EQ(outline(tree), moved);
    // A new edit forgets what could have been redone.
    tree.ZeroAllBanks();
    EXPECT_FALSE(tree.CanRedo());
    EXPECT_NE(tree.Revision(), movedRevision);
}

TEST(PatchTree, TypingIntoOneFieldOfOneNodeIsOneStep) {
    // Edits that follow each other on the same field of the same node merge into one step: the
    // three names make one step, the two keys a second, the new name of node 2 a third, and the
    // undos come back in reverse order.
    TPatchTree tree = sample();
    const uint64_t grand = tree.Id(1);
    for (const char* name : {"G", "Gr", "Gra"})
        tree.SetName(1, name);
    // The level 9 in these keys is not taken.
    tree.SetKey(1, voice(9, 1));
    tree.SetKey(1, voice(9, 12));
    EXPECT_EQ(tree.Level(1), 2);  // the level stays the node's
    tree.SetName(2, "E");
    tree.Undo();
    EXPECT_EQ(tree.Entry(2).Name, "Electric");
    tree.Undo();
    EXPECT_EQ(patchkey::Program(tree.Entry(1).Key), 0);
    EXPECT_EQ(tree.Entry(1).Name, "Gra");
    tree.Undo();
    EXPECT_EQ(tree.Entry(1).Name, "Grand");
    EXPECT_FALSE(tree.CanUndo());
    EXPECT_EQ(tree.Id(1), grand);
    // The same text again changes nothing and makes no step.
    tree.SetName(1, "Grand");
    EXPECT_FALSE(tree.CanUndo());
}

// Once HistoryLimit steps are held the oldest are dropped: of HistoryLimit + 5 additions only
// HistoryLimit can be undone, which leaves the six sample entries plus five.
TEST(PatchTree, TheHistoryKeepsItsLastSteps) {
    TPatchTree tree = sample();
    for (int i = 0; i < TPatchTree::HistoryLimit + 5; ++i)
        tree.AddAfter(-1);
    int undone = 0;
    while (tree.Undo())
        ++undone;
    EXPECT_EQ(undone, TPatchTree::HistoryLimit);
    EXPECT_EQ(tree.Count(), 6 + 5);
}

}  // namespace
}  // namespace cadenzo
