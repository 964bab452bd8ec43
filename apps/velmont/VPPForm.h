#pragma once
// The voice/patch/preset editor's main window: a patch list (".pmp") as a tree of folders,
// voices and drum kits on the left, the selected item's bank select MSB, LSB and program with
// its drum switch on the right. Lists are made by hand, from the default list "vpp.dfl", or by
// importing the presets of a SoundFont 2 bank or the instruments of a DLS collection; items are
// added, renamed, deleted and dragged into place, the voices filed into the General MIDI
// families, and every edit can be undone. "Test" opens the voice chooser on the list, as the
// sequencer shows it for a track.
//
// The list itself is a TPatchTree (the model, with the history); the view shows it and is
// loaded again after each edit that changes the tree's shape, keeping open folders open.

#include <QPointer>
#include <functional>
#include <optional>
#include <set>

#include "apps/widgets/DocumentWindow.h"
#include "patches/PatchTree.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSettings;
class QTextBrowser;

namespace cadenzo {

class TPatchChooser;
class TPatchView;

// The numbers of the detail panel.
enum TPatchField { pfBankMsb, pfBankLsb, pfProgram };

// What typing text into a number field stores: a whole number (less 1 when the field counts
// from one) from 0 to 127; 255 (not set) for an empty field; nothing for any other text.
std::optional<int> TypedPatchNumber(const QString& text, bool fromOne);

class TVPPForm : public TDocumentWindow {
    Q_OBJECT
public:
    static constexpr const char* Title = "Voice/Patch/Preset... Editor";

    // programFolder: where "vpp.dfl" is. settings: where the "From One" switches, the window's
    // place and the recent files are kept (none: nothing is kept).
    explicit TVPPForm(const QString& programFolder, QSettings* settings = nullptr,
                      QWidget* parent = nullptr);
    ~TVPPForm() override;

    // --- what is shown ----------------------------------------------------------------------
    const TPatchTree& Tree() const { return tree_; }
    TPatchView* View() const { return view_; }
    QAction* Action(const QString& name) const;
    QLineEdit* NameField() const { return nameField_; }
    QLineEdit* NumberField(TPatchField field) const { return numberFields_[field]; }
    QCheckBox* FromOneBox(TPatchField field) const { return fromOneBoxes_[field]; }
    QCheckBox* ValidBox() const { return validBox_; }
    QCheckBox* DrumBox() const { return drumBox_; }
    // The selected item's node in the tree, -1 for none.
    int SelectedNode() const;
    void SelectNode(int node);

    // --- file commands (none asks to save first; the menu commands do) -------------------------
    void NewEmpty();
    // The default list "vpp.dfl" of the program's folder, as a new list; false (with a message)
    // when it cannot be read.
    bool NewDefault();
    // The presets of a SoundFont (".sf2") or the instruments of a DLS collection (".dls"),
    // sorted, as a new, modified list; false (with a message, the list as it was) when the bank
    // cannot be read or holds no presets.
    bool ImportFile(const QString& path);

    // --- edits of the selected item ---------------------------------------------------------
    void NewItem();     // after the selected item, at its level
    void NewChild();    // as its last child
    void InsertItem();  // before it
    // Asks "Delete <name>" (Yes/No), then removes it with its children.
    void DeleteSelected();
    void Rename(int node, const QString& name);
    // The typed-text rule of TypedPatchNumber for the selected item.
    void TypeNumber(TPatchField field, const QString& text);
    void SetDrum(bool drum);
    void SetFromOne(TPatchField field, bool fromOne);
    // Drops source on target (see TPatchTree::Move); false when it may not go there.
    bool MoveNode(int source, int target, bool onLabel);

    // --- edits of the whole list ------------------------------------------------------------
    void ClearAllBanks();
    void ZeroAllBanks();
    void GeneralMidiCategories();
    void Undo();
    void Redo();

    // Opens the voice chooser on the list with the selected voice chosen.
    void Test();
    // How the chooser is shown; tests answer it themselves.
    std::function<int(TPatchChooser& chooser)> RunChooser;

protected:
    void WriteDocument(const QString& path) override;
    void ReadDocument(const QString& path) override;
    QString SuggestedFileName() const override { return suggestedName_; }
    void Closing() override;

private:
    void buildMenus();
    QWidget* buildDetails();
    // The view loaded from the tree, folders open as they were, the node selected.
    void showTree(int select);
    void showDetails();
    void updateCommands();
    // After an edit: the view, the details, the commands and the modified state follow.
    void edited(int select, bool shapeChanged);
    void newDocument(const TPatchList& list, bool modified);
    void setKeyOfSelected(uint32_t key);
    // An edit of the whole list (false: nothing done), the selection kept on its item.
    void editWholeList(const std::function<bool()>& edit);
    void importCommand();

    QString programFolder_;
    QSettings* settings_;
    TPatchTree tree_;
    uint64_t savedRevision_ = 0;
    QString suggestedName_;
    std::set<uint64_t> openFolders_;  // by node identity
    bool showingDetails_ = false;

    TPatchView* view_;
    QLineEdit* nameField_;
    QLineEdit* numberFields_[3];
    QCheckBox* fromOneBoxes_[3];
    QLabel* programName_;
    QCheckBox* validBox_;
    QCheckBox* drumBox_;
    QPointer<QTextBrowser> help_;
};

}  // namespace cadenzo
