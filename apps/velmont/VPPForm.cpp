/*
 * The editor's main window keeps a TPatchTree as the one copy of the list, shown as a tree view on
 * the left and a detail panel for the selected item on the right. Menus, toolbar buttons, view
 * callbacks and detail fields all change the tree first, then call edited(). edited() either
 * reloads the whole view (when the tree's shape changed) or refreshes one entry, then brings the
 * details and command states up to date. It also sets the modified flag by comparing the tree's
 * revision with the one last saved. Open folders are remembered by node id in openFolders_ so they
 * survive reloads, and showingDetails_ keeps the detail widgets' own signals from writing back
 * into the tree while they are being filled.
 */
#include "apps/velmont/VPPForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "apps/widgets/GMProgramNames.h"
#include "apps/widgets/HelpWindow.h"
#include "apps/widgets/PatchChooser.h"
#include "apps/widgets/PatchView.h"
#include "apps/widgets/WindowPlace.h"
#include "core/FileIO.h"
#include "core/FileText.h"
#include "patches/BankImport.h"

namespace cadenzo {
namespace {

// The byte a number field holds when no number is set: shownNumber shows it as an empty field,
// TypedPatchNumber returns it for empty text, and Test shows it as "none".
constexpr int kNotSet = 255;
// Where each number sits in a key.
constexpr int kFieldShift[] = {16, 24, 8};
// Indexed by TPatchField, like kFieldShift; also the source of the detail widgets' object names.
const char* const kFieldNames[] = {"Bank MSB", "Bank LSB", "Program"};
// Settings keys for the three From One switches, indexed by TPatchField; read in the constructor
// and written in Closing.
const char* const kFromOneKeys[] = {"Options/Bank MSB From One", "Options/Bank LSB From One",
                                    "Options/Program From One"};

// Takes one byte out of a packed key; for key 0x01020300, pfBankMsb (shift 16) gives 0x02,
// pfBankLsb (shift 24) 0x01, pfProgram (shift 8) 0x03.
int fieldValue(uint32_t key, TPatchField field) {
    return static_cast<int>((key >> kFieldShift[field]) & 0xFF);
}

// Clears the field's byte, then ORs in the low 8 bits of value, so the other fields are untouched:
// withField(0x01020300, pfProgram, 5) gives 0x01020500.
uint32_t withField(uint32_t key, TPatchField field, int value) {
    const int shift = kFieldShift[field];
    return (key & ~(0xFFu << shift)) | (static_cast<uint32_t>(value & 0xFF) << shift);
}

// A number as its field shows it; beyond 127 (255: not set; a folder heading's program) it
// chooses nothing, and the field is empty.
QString shownNumber(int value, bool fromOne) {
    // With fromOne, 0 shows as "1" and 127 as "128"; 255 shows as an empty field either way.
    return value > 127 ? QString() : QString::number(value + (fromOne ? 1 : 0));
}

// Describes the .pmp document to TDocumentWindow: caption, file type, open filter and the two save
// questions, the first carrying a %1 placeholder.
TDocumentWindow::TDocumentType documentType() {
    TDocumentWindow::TDocumentType type;
    type.Caption = TVPPForm::Title;
    type.TypeName = "Voice/Patch/Preset... File";
    type.Extensions = {"pmp"};
    type.OpenFilter = "Voice/Patch/Preset... File (*.pmp);;All Files (*)";
    type.SaveQuestion = "Save Changes to %1";
    type.UntitledSaveQuestion = "Save Changes";
    return type;
}

}  // namespace

// Empty text is tested before trimming, so text of spaces alone reaches toInt as "" and is
// rejected. With fromOne, "128" gives 127 and "0" gives -1, which is out of range; "12a" is not a
// whole number and is rejected too.
std::optional<int> TypedPatchNumber(const QString& text, bool fromOne) {
    if (text.isEmpty()) return kNotSet;
    bool whole = false;
    const int number = text.trimmed().toInt(&whole) - (fromOne ? 1 : 0);
    if (!whole || number < 0 || number > 127) return std::nullopt;
    return number;
}

// --- the window ---------------------------------------------------------------------------------

TVPPForm::TVPPForm(const QString& programFolder, QSettings* settings, QWidget* parent)
    : TDocumentWindow(documentType(), parent), programFolder_(programFolder), settings_(settings) {
    setObjectName("vppForm");
    // By default the chooser runs modally through exec(); Test only reads its result when this
    // returns QDialog::Accepted.
    RunChooser = [](TPatchChooser& chooser) { return chooser.exec(); };

    view_ = new TPatchView;
    view_->setObjectName("patchTree");
    view_->SetEditable(true);
    // In-place renames in the view take the same path as typing into the name field.
    view_->OnRename = [this](int node, const QString& name) { Rename(node, name); };
    view_->OnMove = [this](int source, int target, bool onLabel) {
        MoveNode(source, target, onLabel);
    };
    // A new current item refills the detail panel and re-enables the commands that need a
    // selection.
    connect(view_, &QTreeWidget::currentItemChanged, this, [this] {
        showDetails();
        updateCommands();
    });
    // Folders are recorded by id, not by row, because showTree reloads the view after every shape
    // change and reopens them from these ids; nodes outside the tree are ignored.
    connect(view_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        const int node = TPatchView::EntryOf(item);
        if (node >= 0 && node < tree_.Count()) openFolders_.insert(tree_.Id(node));
    });
    connect(view_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        const int node = TPatchView::EntryOf(item);
        if (node >= 0 && node < tree_.Count()) openFolders_.erase(tree_.Id(node));
    });

    // Stretch factor 1 for the tree and 0 for the details: on resize the tree takes the extra
    // width.
    auto* splitter = new QSplitter;
    splitter->addWidget(view_);
    splitter->addWidget(buildDetails());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    setCentralWidget(splitter);
    buildMenus();
    // Calling statusBar() creates the bar now, so it is there for the import and Test messages.
    statusBar();

    // The From One boxes exist by now (buildDetails ran above); checking them fires SetFromOne,
    // which with no list loaded yet just empties the fields.
    if (settings_) {
        for (int f = pfBankMsb; f <= pfProgram; ++f)
            fromOneBoxes_[f]->setChecked(settings_->value(kFromOneKeys[f], false).toBool());
        ReadRecentFiles(*settings_);
        TWindowPlace::Restore(*this, *settings_, "Velmont");
    } else {
        resize(760, 560);
    }
    // The window opens on an empty, untitled, unmodified list.
    newDocument({}, false);
}

TVPPForm::~TVPPForm() = default;

// Finds an action or toolbar button by object name; findChild returns nullptr when none has that
// name, which the toolbar loop in buildMenus relies on.
QAction* TVPPForm::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

void TVPPForm::buildMenus() {
    // Each action is a child of the window and gets its object name, so Action(name) can find it
    // later.
    auto add = [this](QMenu* menu, const char* name, const QString& text,
                      const std::function<void()>& run, const QKeySequence& key = {}) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, run);
        menu->addAction(action);
        return action;
    };

    QMenu* file = menuBar()->addMenu("&File");
    QMenu* newMenu = file->addMenu("&New");
    add(
        newMenu, "fileNewEmpty", "Empty",
        [this] {
            // The list is replaced only when AskToSave returns true.
            if (AskToSave()) NewEmpty();
        },
        QKeySequence::New);
    add(newMenu, "fileNewDefault", "Default", [this] {
        if (AskToSave()) NewDefault();
    });
    add(
        file, "fileOpen", "&Open...", [this] { OpenCommand(); }, QKeySequence::Open);
    file->addMenu(ReopenMenu());
    add(
        file, "fileSave", "&Save", [this] { Save(); }, QKeySequence::Save);
    add(
        file, "fileSaveAs", "Save &As...", [this] { SaveAs(); }, QKeySequence::SaveAs);
    file->addSeparator();
    add(
        file, "fileImport", "&Import...", [this] { importCommand(); },
        QKeySequence(Qt::CTRL | Qt::Key_I));
    file->addSeparator();
    add(
        file, "fileExit", "E&xit", [this] { close(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu("&Edit");
    add(
        edit, "editUndo", "&Undo", [this] { Undo(); }, QKeySequence::Undo);
    // Redo takes two shortcuts, Ctrl+Y and Ctrl+Shift+Z.
    add(edit, "editRedo", "&Redo", [this] { Redo(); })
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addSeparator();
    QAction* newItem = add(
        edit, "editNew", "&New", [this] { NewItem(); }, QKeySequence(Qt::Key_Insert));
    add(
        edit, "editNewChild", "New &Child", [this] { NewChild(); },
        QKeySequence(Qt::CTRL | Qt::Key_Insert));
    add(
        edit, "editInsert", "&Insert", [this] { InsertItem(); },
        QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    QAction* remove = add(
        edit, "editDelete", "&Delete", [this] { DeleteSelected(); }, QKeySequence::Delete);
    add(
        edit, "editRename", "Re&name",
        [this] {
            // F2 opens the in-place editor on the current item; its result comes back through
            // view_->OnRename.
            if (QTreeWidgetItem* item = view_->currentItem()) view_->editItem(item);
        },
        QKeySequence(Qt::Key_F2));
    // Typed into a field, these keys belong to the field.
    for (QAction* action :
         {newItem, remove, Action("editNewChild"), Action("editInsert"), Action("editRename")}) {
        // A WidgetShortcut fires only while the widget holding the action has focus, and the
        // action is added to the view, so Insert, Delete and F2 act on the tree only when the tree
        // has focus.
        action->setShortcutContext(Qt::WidgetShortcut);
        view_->addAction(action);
    }
    edit->addSeparator();
    add(edit, "editClearBanks", "&Clear All Banks", [this] { ClearAllBanks(); });
    add(edit, "editZeroBanks", "Zero All Banks", [this] { ZeroAllBanks(); });
    add(edit, "editCategories", "General Midi Categories", [this] { GeneralMidiCategories(); });
    edit->addSeparator();
    add(
        edit, "editTest", "Test", [this] { Test(); }, QKeySequence(Qt::CTRL | Qt::Key_T));

    QMenu* help = menuBar()->addMenu("&Help");
    add(
        help, "helpContents", "&Contents",
        [this] {
            THelpWindow::Show(this, help_, "Voice/Patch/Preset Editor Help",
                              QCoreApplication::applicationDirPath(), "voice-editor",
                              Action("fileExit"));
        },
        QKeySequence::HelpContents);
    add(help, "helpAbout", "&About Velmont", [this] {
        QMessageBox::about(this, "About Velmont",
                           "Velmont, the voice/patch/preset editor of the Cadenzo suite.\n"
                           "It names the voices of a sound module for the sequencer's voice "
                           "chooser and track list.");
    });

    QToolBar* bar = addToolBar("Edit");
    bar->setObjectName("editBar");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // "" between groups. Undo and Redo keep their short names here (the menu names the step,
    // the button's tip does).
    for (const char* name : {"fileImport", "", "editNew", "editNewChild", "editInsert",
                             "editDelete", "", "toolUndo", "toolRedo", "", "editTest"}) {
        // An empty name marks a separator.
        if (!*name) {
            bar->addSeparator();
        } else if (QAction* action = Action(name)) {
            bar->addAction(action);
        } else {
            // toolUndo and toolRedo are not menu actions, so they become separate buttons;
            // updateCommands copies their enabled state and tooltip from editUndo and editRedo.
            const bool undo = QString(name) == "toolUndo";
            QAction* button = bar->addAction(undo ? "Undo" : "Redo");
            button->setObjectName(name);
            connect(button, &QAction::triggered, this, [this, undo] { undo ? Undo() : Redo(); });
        }
    }
}

QWidget* TVPPForm::buildDetails() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* group = new QGroupBox("Selected Item");
    auto* form = new QFormLayout(group);
    nameField_ = new QLineEdit;
    nameField_->setObjectName("nameField");
    form->addRow("Name", nameField_);
    // textEdited fires only on typing, not on the setText calls in showDetails, so filling the
    // field never renames.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (SelectedNode() >= 0) Rename(SelectedNode(), text);
    });
    for (int f = pfBankMsb; f <= pfProgram; ++f) {
        const auto field = static_cast<TPatchField>(f);
        auto* edit = new QLineEdit;
        // "Bank MSB" becomes "bankmsbField", and below "bankmsbFromOne".
        edit->setObjectName(QString(kFieldNames[f]).remove(' ').toLower() + "Field");
        edit->setMaxLength(4);
        edit->setPlaceholderText("none");
        edit->setToolTip("A number from 0 to 127 (from 1 to 128 with \"From One\"); empty: none");
        auto* fromOne = new QCheckBox("From One");
        fromOne->setObjectName(QString(kFieldNames[f]).remove(' ').toLower() + "FromOne");
        fromOne->setToolTip("Show and type the number counted from 1");
        numberFields_[f] = edit;
        fromOneBoxes_[f] = fromOne;
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(fromOne);
        form->addRow(kFieldNames[f], row);
        // Every keystroke is stored at once through TypeNumber, as long as the text is a valid
        // number.
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { TypeNumber(field, text); });
        connect(fromOne, &QCheckBox::toggled, this,
                [this, field](bool on) { SetFromOne(field, on); });
    }
    programName_ = new QLabel;
    programName_->setObjectName("programName");
    programName_->setEnabled(false);
    form->addRow("", programName_);
    validBox_ = new QCheckBox("Valid");
    validBox_->setObjectName("validBox");
    validBox_->setToolTip(
        "Checked when the item chooses a voice; an item without a program is "
        "a folder");
    // It shows, it does not take clicks: the program number decides.
    validBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    validBox_->setFocusPolicy(Qt::NoFocus);
    drumBox_ = new QCheckBox("Drum Patch");
    drumBox_->setObjectName("drumBox");
    // setChecked in showDetails fires this too; setKeyOfSelected ignores it while showingDetails_
    // is set.
    connect(drumBox_, &QCheckBox::toggled, this, [this](bool on) { SetDrum(on); });
    form->addRow("", validBox_);
    form->addRow("", drumBox_);
    layout->addWidget(group);
    auto* hint = new QLabel(
        "Drag an item onto the name of a folder to put it inside; drop it beside another item "
        "to move it there. Press F2 to rename, Insert for a new item.");
    hint->setWordWrap(true);
    hint->setEnabled(false);
    layout->addWidget(hint);
    layout->addStretch();
    panel->setMinimumWidth(260);
    return panel;
}

// --- showing ------------------------------------------------------------------------------------

int TVPPForm::SelectedNode() const {
    // The view's current entry can lie outside the tree when the tree has changed before the view
    // was reloaded; any such value counts as no selection.
    const int node = view_->CurrentEntry();
    return node >= 0 && node < tree_.Count() ? node : -1;
}

void TVPPForm::SelectNode(int node) {
    view_->SelectEntry(node);
}

// Ids of folders that no longer exist stay in openFolders_ but are skipped because NodeOfId is
// negative. A selection past the end is pulled back: with 3 nodes, select 5 becomes 2; with none,
// it becomes -1.
void TVPPForm::showTree(int select) {
    view_->Load(tree_.List());
    std::vector<int> open;
    for (uint64_t id : openFolders_)
        if (const int node = tree_.NodeOfId(id); node >= 0) open.push_back(node);
    view_->ExpandEntries(open);
    if (select >= tree_.Count()) select = tree_.Count() - 1;
    view_->SelectEntry(select);
    showDetails();
    updateCommands();
}

// With no selection, NewItemKey stands in for the key so the lookups below have a value, while
// every field is emptied and disabled.
void TVPPForm::showDetails() {
    showingDetails_ = true;
    const int node = SelectedNode();
    const bool any = node >= 0;
    const uint32_t key = any ? tree_.Entry(node).Key : TPatchTree::NewItemKey;
    // The name is not rewritten while the field has focus, so the text being typed is not replaced
    // under the cursor.
    if (!nameField_->hasFocus() || !any)
        nameField_->setText(any ? QString::fromStdString(FileTextToUtf8(tree_.Entry(node).Name))
                                : QString());
    nameField_->setEnabled(any);
    for (int f = pfBankMsb; f <= pfProgram; ++f) {
        const auto field = static_cast<TPatchField>(f);
        const int value = fieldValue(key, field);
        QLineEdit* edit = numberFields_[f];
        edit->setEnabled(any);
        // A field being typed into keeps what is typed, though it may not be a number yet.
        if (edit->hasFocus() && any) continue;
        edit->setStyleSheet({});
        edit->setText(any ? shownNumber(value, fromOneBoxes_[f]->isChecked()) : QString());
    }
    // Valid follows patchkey::IsPatch alone; it cannot be clicked.
    const bool patch = any && patchkey::IsPatch(key);
    validBox_->setChecked(patch);
    drumBox_->setEnabled(any);
    drumBox_->setChecked(any && patchkey::Drum(key));
    // The General MIDI name shows only for a non-drum patch whose program byte is at most 127; 255
    // (not set) shows nothing.
    const int program = fieldValue(key, pfProgram);
    programName_->setText(patch && !patchkey::Drum(key) && program < 128
                              ? QString("General MIDI: ") + GMProgramName(program)
                              : QString());
    showingDetails_ = false;
}

// Only editNew stays enabled without a selection. Undo and Redo texts carry the step's name, such
// as "&Undo " plus UndoName(), and the toolbar buttons take that text without '&' as their
// tooltip.
void TVPPForm::updateCommands() {
    const bool any = SelectedNode() >= 0;
    for (const char* name : {"editNewChild", "editInsert", "editDelete", "editRename"})
        Action(name)->setEnabled(any);
    Action("editUndo")->setEnabled(tree_.CanUndo());
    Action("editRedo")->setEnabled(tree_.CanRedo());
    Action("editUndo")
        ->setText(tree_.CanUndo() ? "&Undo " + QString::fromStdString(tree_.UndoName())
                                  : QString("&Undo"));
    Action("editRedo")
        ->setText(tree_.CanRedo() ? "&Redo " + QString::fromStdString(tree_.RedoName())
                                  : QString("&Redo"));
    for (const char* name : {"Undo", "Redo"}) {
        QAction* button = Action(QString("tool") + name);
        QAction* command = Action(QString("edit") + name);
        button->setEnabled(command->isEnabled());
        button->setToolTip(command->text().remove('&'));
    }
    const bool entries = tree_.Count() > 0;
    for (const char* name : {"editClearBanks", "editZeroBanks", "editCategories"})
        Action(name)->setEnabled(entries);
}

// The modified flag comes from comparing revisions, so undoing back to the revision last saved
// clears it again.
void TVPPForm::edited(int select, bool shapeChanged) {
    if (shapeChanged) {
        showTree(select);
    } else {
        if (select >= 0) view_->UpdateEntry(select, tree_.Entry(select));
        showDetails();
        updateCommands();
    }
    SetModified(tree_.Revision() != savedRevision_);
}

// --- files --------------------------------------------------------------------------------------

void TVPPForm::newDocument(const TPatchList& list, bool modified) {
    tree_.Reset(list);
    openFolders_.clear();
    // For a list that starts modified, savedRevision_ is set to the largest uint64_t, so edited()
    // keeps the flag on unless the tree's revision equals that value, until WriteDocument records
    // a real one.
    savedRevision_ = modified ? ~uint64_t{0} : tree_.Revision();
    SetFileName({});
    // The first node is selected when there is one, otherwise none.
    showTree(tree_.Count() > 0 ? 0 : -1);
    SetModified(modified);
}

void TVPPForm::NewEmpty() {
    suggestedName_.clear();
    newDocument({}, false);
}

// A missing file is turned into an exception so it reaches the same message as a read error; on
// false the list on screen is unchanged.
bool TVPPForm::NewDefault() {
    const QString path = QDir(programFolder_).filePath(DefaultPatchFileName);
    TPatchList list;
    try {
        if (!QFileInfo::exists(path))
            throw ECadenzoError("the default list " + path.toStdString() + " does not exist");
        list.LoadFromBytes(ReadWholeFile(path.toStdString()));
    } catch (const std::exception& e) {
        Prompts().ShowError("New", QString::fromUtf8(e.what()));
        return false;
    }
    suggestedName_.clear();
    newDocument(list, false);
    return true;
}

bool TVPPForm::ImportFile(const QString& path) {
    std::optional<TPatchList> list;
    // The wait cursor is restored on both paths before any message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        list = ImportBankFile(path.toStdString());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        Prompts().ShowError("Import", QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // An empty optional means the bank held no presets; the current list is kept.
    if (!list) {
        Prompts().ShowError("Import", path + " holds no presets; the list is unchanged.");
        return false;
    }
    // completeBaseName drops only the last suffix: "Piano.sf2" suggests "Piano.pmp", "my.set.dls"
    // suggests "my.set.pmp".
    suggestedName_ = QFileInfo(path).completeBaseName() + ".pmp";
    newDocument(*list, true);
    statusBar()->showMessage(
        QString("%1 entries imported from %2").arg(list->Count()).arg(QFileInfo(path).fileName()));
    return true;
}

void TVPPForm::importCommand() {
    if (!AskToSave()) return;
    const QString path = Prompts().AskOpenFileName(
        "Import",
        "Sound Banks (*.sf2 *.dls *.SF2 *.DLS);;Downloadable Sound Files (*.dls);;Sound "
        "Font Files (*.sf2);;All Files (*)");
    if (!path.isEmpty()) ImportFile(path);
}

// savedRevision_ changes only after SaveToFile returns, so an exception leaves the list counted as
// unsaved.
void TVPPForm::WriteDocument(const QString& path) {
    tree_.List().SaveToFile(path.toStdString());
    savedRevision_ = tree_.Revision();
    suggestedName_.clear();
}

// Throws rather than showing a message; isFile also rejects a folder of that name.
void TVPPForm::ReadDocument(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw ECadenzoError("The list " + path.toStdString() + " does not exist.");
    TPatchList list;
    list.LoadFromBytes(ReadWholeFile(path.toStdString()));
    suggestedName_.clear();
    newDocument(list, false);
}

// help_ is a QPointer, so it is null once the help window has been deleted.
void TVPPForm::Closing() {
    if (help_) help_->close();
    if (!settings_) return;
    for (int f = pfBankMsb; f <= pfProgram; ++f)
        settings_->setValue(kFromOneKeys[f], fromOneBoxes_[f]->isChecked());
    TWindowPlace::Save(*this, *settings_, "Velmont");
    WriteRecentFiles(*settings_);
}

// --- edits --------------------------------------------------------------------------------------

void TVPPForm::NewItem() {
    // edited() reloads the view and selects the new node, so currentItem() is the new item and its
    // name opens for typing at once.
    const int node = tree_.AddAfter(SelectedNode());
    edited(node, true);
    view_->editItem(view_->currentItem());
}

void TVPPForm::NewChild() {
    const int parent = SelectedNode();
    // A negative node means the tree refused the child; the message says the folders can go no
    // deeper.
    const int node = tree_.AddChild(parent);
    if (node < 0) {
        Prompts().ShowError("New Child", "The folders cannot go any deeper here.");
        return;
    }
    // The parent is opened so the new child is visible after the reload.
    if (parent >= 0) openFolders_.insert(tree_.Id(parent));
    edited(node, true);
    view_->editItem(view_->currentItem());
}

void TVPPForm::InsertItem() {
    const int node = tree_.InsertBefore(SelectedNode());
    edited(node, true);
    view_->editItem(view_->currentItem());
}

void TVPPForm::DeleteSelected() {
    const int node = SelectedNode();
    if (node < 0) return;
    const QString name = QString::fromStdString(FileTextToUtf8(tree_.Entry(node).Name));
    if (!Prompts().AskYesNo(Title, "Delete " + name)) return;
    tree_.Delete(node);
    // The same row stays selected, or the last row when the deleted item was last: deleting row 4
    // of 5 selects row 3; when the list becomes empty, -1 selects nothing.
    edited(std::min(node, tree_.Count() - 1), true);
}

void TVPPForm::Rename(int node, const QString& name) {
    if (node < 0 || node >= tree_.Count()) return;
    tree_.SetName(node, Utf8ToFileText(name.toStdString(), tree_.Entry(node).Name));
    edited(node, false);
}

void TVPPForm::setKeyOfSelected(uint32_t key) {
    const int node = SelectedNode();
    // While showDetails fills the widgets, their signals must not write back into the tree.
    if (node < 0 || showingDetails_) return;
    tree_.SetKey(node, key);
    edited(node, false);
}

void TVPPForm::TypeNumber(TPatchField field, const QString& text) {
    const int node = SelectedNode();
    if (node < 0) return;
    // Text that is not a number turns red and leaves the stored key as it was.
    const std::optional<int> value = TypedPatchNumber(text, fromOneBoxes_[field]->isChecked());
    // Text that is no number leaves the value as it was; the field says so in red.
    numberFields_[field]->setStyleSheet(value ? QString() : QString("color: red"));
    if (value) setKeyOfSelected(withField(tree_.Entry(node).Key, field, *value));
}

void TVPPForm::SetDrum(bool drum) {
    const int node = SelectedNode();
    if (node < 0) return;
    const uint32_t key = tree_.Entry(node).Key;
    // Only the drum bit changes; the bank and program bytes stay.
    setKeyOfSelected(drum ? key | patchkey::DrumFlag : key & ~patchkey::DrumFlag);
}

void TVPPForm::SetFromOne(TPatchField field, bool fromOne) {
    // Called from the box's toggled signal and directly; setting the box only when it differs
    // keeps the signal it fires from running this again with a new state.
    if (fromOneBoxes_[field]->isChecked() != fromOne) fromOneBoxes_[field]->setChecked(fromOne);
    numberFields_[field]->setStyleSheet({});
    // The field shows the number the new way, even while it has the focus.
    const int node = SelectedNode();
    const int value = node >= 0 ? fieldValue(tree_.Entry(node).Key, field) : kNotSet;
    // The stored byte is shown again the new way, so a stored 0 reads "1" after switching on.
    numberFields_[field]->setText(shownNumber(value, fromOne));
}

bool TVPPForm::MoveNode(int source, int target, bool onLabel) {
    // Whether the drop goes into a folder must be decided before Move, since the move renumbers
    // nodes; the folder's id is kept to open it after the reload.
    const bool into = onLabel && target >= 0 && target < tree_.Count() && tree_.IsFolder(target);
    const uint64_t folder = into ? tree_.Id(target) : 0;
    const int landed = tree_.Move(source, target, onLabel);
    if (landed < 0) return false;
    if (into) openFolders_.insert(folder);
    edited(landed, true);
    return true;
}

// For example, with node 7 selected, an edit that files it under a new folder moves its id to
// another node, and that node is selected; if its id is gone, row 7 or the last row is selected.
void TVPPForm::editWholeList(const std::function<bool()>& edit) {
    // The selection stays with its item wherever the edit puts it; when the item is gone, the
    // same place is selected.
    const int before = SelectedNode();
    const uint64_t selected = before >= 0 ? tree_.Id(before) : 0;
    if (!edit()) return;
    const int node = tree_.NodeOfId(selected);
    edited(node >= 0 ? node : std::min(before, tree_.Count() - 1), true);
}

void TVPPForm::ClearAllBanks() {
    editWholeList([this] {
        tree_.ClearAllBanks();
        return true;
    });
}

void TVPPForm::ZeroAllBanks() {
    editWholeList([this] {
        tree_.ZeroAllBanks();
        return true;
    });
}

void TVPPForm::GeneralMidiCategories() {
    editWholeList([this] {
        tree_.GeneralMidiCategories();
        return true;
    });
}

void TVPPForm::Undo() {
    editWholeList([this] { return tree_.Undo(); });
}

void TVPPForm::Redo() {
    editWholeList([this] { return tree_.Redo(); });
}

void TVPPForm::Test() {
    // Without a selected patch, the chooser starts from a default TPatch and non-drum.
    TPatchChooser chooser(this);
    const int node = SelectedNode();
    TPatchChooser::TPatch current;
    bool drum = false;
    if (node >= 0 && patchkey::IsPatch(tree_.Entry(node).Key)) {
        const uint32_t key = tree_.Entry(node).Key;
        current = TPatchChooser::TPatch::FromPacked(key);
        drum = patchkey::Drum(key);
    }
    chooser.Show(tree_.List(), current, drum);
    // A cancelled chooser, or one with no result, changes nothing and shows nothing.
    if (RunChooser(chooser) != QDialog::Accepted || !chooser.Result()) return;
    const TPatchChooser::TPatch chosen = *chooser.Result();
    // The chooser's current entry is used as a node index into tree_, whose list the chooser was
    // shown.
    const int entry = chooser.View().CurrentEntry();
    // A bank byte of 255 (not set) shows as "none".
    statusBar()->showMessage(
        QString("Chosen: %1 (program %2, bank MSB %3, bank LSB %4)")
            .arg(QString::fromStdString(FileTextToUtf8(tree_.Entry(entry).Name)))
            .arg(chosen.Program)
            .arg(chosen.BankMsb == kNotSet ? QString("none") : QString::number(chosen.BankMsb))
            .arg(chosen.BankLsb == kNotSet ? QString("none") : QString::number(chosen.BankLsb)));
}

}  // namespace cadenzo
