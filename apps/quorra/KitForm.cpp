/*
 * Main window of the kit editor, built on TDocumentWindow's open, save and close handling. The
 * tree list of TKitLine items is what the user edits. After each change syncKit rebuilds kit_'s
 * rows from the lines in list order, resizes the name column, repaints, refreshes the
 * test-controls window and re-enables commands. kit_ is what the delegate paints from by row index
 * and what printing and saving read, so every change to the lines must end in syncKit. showKit
 * loads a kit into fresh lines and drops rows whose names are blank. Saving writes a copy limited
 * to type, flags and the non-blank rows.
 */
#include "apps/quorra/KitForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QToolBar>
#include <algorithm>

#include "apps/quorra/TestControlsForm.h"
#include "apps/widgets/HelpWindow.h"
#include "apps/widgets/KitDrawing.h"
#include "core/ControlKinds.h"
#include "core/FileIO.h"
#include "core/FileText.h"
#include "kit/InsImport.h"

namespace cadenzo {
namespace {

// A private item type lets lineOf check an item before the static_cast.
constexpr int LineType = QTreeWidgetItem::UserType + 1;

// A list line: its text is the row's name, the rest of the row rides along.
class TKitLine : public QTreeWidgetItem {
public:
    TKitLine(const TKitRow& row, int kitType) : QTreeWidgetItem(LineType) {
        // Lines can be dragged but not edited in place; edits go through the item dialog.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
                 Qt::ItemIsDropEnabled);
        SetRow(row, kitType);
    }
    // The name's bytes are kept apart from the display text, because column 0 shows them converted
    // to UTF-8.
    void SetRow(const TKitRow& row, int kitType) {
        Object.Background = row.Background;
        Object.TextColour = row.TextColour;
        Object.Flags = row.Flags;
        Object.ChangeType = row.ChangeType;
        Object.Default = row.Default;
        Object.Value = row.Value;
        name = row.Name;
        setText(0, QString::fromStdString(FileTextToUtf8(row.Name)));
        setText(1, KitValueChoice(kitType, row.Value));
    }
    TKitRow Row() const {
        TKitRow row;
        row.Background = Object.Background;
        row.TextColour = Object.TextColour;
        row.Flags = Object.Flags;
        row.ChangeType = Object.ChangeType;
        row.Default = Object.Default;
        row.Value = Object.Value;
        row.Name = name;
        return row;
    }
    TKitObject Object;
    std::string name;  // as the file holds it (the text shows it in UTF-8)
};

// Null items and items of any other type give null.
TKitLine* lineOf(QTreeWidgetItem* item) {
    return item && item->type() == LineType ? static_cast<TKitLine*>(item) : nullptr;
}

// An empty name also counts as blank, since all_of is true on an empty range, so unnamed rows are
// dropped when shown and when saved.
bool isBlank(const std::string& name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The name column in the row's colours, with the keyboard picture and the octave lines when the
// kit draws them.
class TKitLineDelegate : public QStyledItemDelegate {
public:
    TKitLineDelegate(const TKitForm& form, QObject* parent)
        : QStyledItemDelegate(parent), form_(form) {}

    // Line n is painted from kit_'s row n, and rows past kit_'s count paint nothing. In the name
    // column the selection tint (alpha 110) covers only the name rect, and the text is drawn over
    // it. The octave lines are drawn in both columns.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TKit& kit = form_.Kit();
        const int row = index.row();
        if (row < 0 || row >= kit.RowCount()) return;
        const TKitDrawing drawing(kit, option.palette, option.font);
        const bool selected = option.state & QStyle::State_Selected;
        if (index.column() == 0) {
            drawing.PaintRowHead(*painter, option.rect, row, false);
            if (selected) {
                QColor tint = option.palette.color(QPalette::Highlight);
                tint.setAlpha(110);
                painter->fillRect(drawing.NameRect(option.rect), tint);
            }
            drawing.PaintRowText(*painter, option.rect, row);
        } else {
            painter->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight)
                                                    : option.palette.color(QPalette::Base));
            painter->setPen(
                option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(option.rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              index.data().toString());
        }
        // The row's value decides whether a separating line is drawn at the top or the bottom of
        // the cell.
        const int note = kit.RowValue(row);
        painter->setPen(option.palette.color(QPalette::Dark));
        if (drawing.LineAtTop(note))
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        if (drawing.LineAtBottom(note))
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least the font height plus 4 pixels tall.
        size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 4));
        return size;
    }

private:
    const TKitForm& form_;
};

// Used as the save type name; any type other than drums or controls is a note kit.
QString fileTypeName(int type) {
    switch (type) {
        case ktDrums:
            return "Drum Kit";
        case ktControls:
            return "Control Kit";
        default:
            return "Note Kit";
    }
}

// Save As offers only this extension for the kit's own type.
QString fileExtension(int type) {
    switch (type) {
        case ktDrums:
            return "dkt";
        case ktControls:
            return "ckt";
        default:
            return "nkt";
    }
}

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

}  // namespace

// --- the window ---------------------------------------------------------------------------------

namespace {

// Opening accepts the extension of any kit type as well as "kit", which the filter lists with note
// kits.
TDocumentWindow::TDocumentType kitType() {
    TDocumentWindow::TDocumentType type;
    type.Caption = "Cadenzo Kit Editor";
    // A kit file is known by any kit type's extension; Save As gives the one of the kit's own
    // type (SaveExtensions).
    type.Extensions = {"nkt", "dkt", "ckt", "kit"};
    type.OpenFilter =
        "Kit Files (*.nkt *.dkt *.ckt *.kit);;Note Kit (*.nkt *.kit);;Drum Kit (*.dkt);;Control "
        "Kit (*.ckt);;All Files (*)";
    type.SaveQuestion = "Save changes to %1";
    type.UntitledSaveQuestion = "Save changes to untitled file";
    return type;
}

}  // namespace

// The menus and tool bar must exist before NewKit, because syncKit ends in updateCommands, which
// looks actions up by name and uses controlBar_ and changeType_. The window thus opens on an
// unmodified default note kit.
TKitForm::TKitForm(QWidget* parent) : TDocumentWindow(kitType(), parent) {
    setObjectName("kitForm");
    list_ = new TReorderList({"Name", "Value"}, QAbstractItemView::ExtendedSelection, this);
    list_->setObjectName("kitList");
    // The delegate paints from this form's kit_, not from the items' own data.
    list_->setItemDelegate(new TKitLineDelegate(*this, list_));
    // A drag inside the list arrives as original line indexes and a target line, handled by
    // MoveLines.
    list_->OnMove = [this](const std::vector<int>& lines, int target) { MoveLines(lines, target); };
    setCentralWidget(list_);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { editLine(list_->indexOfTopLevelItem(item)); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateCommands(); });

    buildMenus();
    buildToolBar();
    resize(520, 640);
    NewKit(TNewKitChoice{});
}

TKitForm::~TKitForm() = default;

// Actions are found by object name. updateCommands calls through the result without checking, so
// its names must match those given in buildMenus and buildToolBar.
QAction* TKitForm::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

TTestControlsForm* TKitForm::TestControls() const {
    return testControls_;
}

void TKitForm::buildMenus() {
    // Every menu command gets an object name so Action can find it later.
    auto add = [this](QMenu* menu, const char* name, const QString& text,
                      const std::function<void()>& run, const QKeySequence& key = {}) {
        auto* action = menu->addAction(text);
        action->setObjectName(name);
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(
        file, "fileNew", "&New...", [this] { newCommand(); }, QKeySequence::New);
    add(
        file, "fileOpen", "&Open...", [this] { OpenCommand(); }, QKeySequence::Open);
    add(
        file, "fileSave", "&Save", [this] { Save(); }, QKeySequence::Save);
    add(
        file, "fileSaveAs", "Save &As...", [this] { SaveAs(); }, QKeySequence::SaveAs);
    add(file, "fileImportIns", "Import Ins", [this] { importInsCommand(); });
    file->addSeparator();
    add(
        file, "filePrint", "&Print...", [this] { printCommand(); }, QKeySequence::Print);
    add(file, "filePrintSetup", "P&rint Setup...", [this] { printSetupCommand(); });
    file->addSeparator();
    add(
        file, "fileExit", "E&xit", [this] { close(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu("&Edit");
    add(
        edit, "editAdd", "&Add", [this] { addCommand(); }, QKeySequence(Qt::Key_Insert));
    add(
        edit, "editDelete", "&Delete", [this] { DeleteSelected(); }, QKeySequence::Delete);
    add(
        edit, "editProperties", "&Properties", [this] { propertiesCommand(); },
        QKeySequence(Qt::ALT | Qt::Key_Return));

    QMenu* options = menuBar()->addMenu("&Options");
    const std::pair<const char*, const char*> flags[] = {
        {"optionsDraw3D", "Draw 3D"},
        {"optionsDrawKeyboard", "Draw Keyboard"},
        {"optionsKeyboardLines", "Draw Keyboard Lines"}};
    for (const auto& [name, text] : flags) {
        // The option actions do nothing when run; their checked state is handled by the
        // triggered(bool) connections below.
        QAction* action = add(options, name, text, [] {});
        action->setCheckable(true);
    }
    connect(Action("optionsDraw3D"), &QAction::triggered, this,
            [this](bool on) { SetFlag(kfDraw3D, on); });
    connect(Action("optionsDrawKeyboard"), &QAction::triggered, this,
            [this](bool on) { SetFlag(kfDrawKeyboard, on); });
    // The kit stores "no keyboard lines"; the menu shows the lines.
    connect(Action("optionsKeyboardLines"), &QAction::triggered, this,
            [this](bool on) { SetFlag(kfNoKeyboardLines, !on); });
    options->addSeparator();
    // The same action is also placed on the control tool bar.
    add(options, "optionsTestControls", "Test Controls", [this] { ShowTestControls(); });

    QMenu* help = menuBar()->addMenu("&Help");
    add(
        help, "helpContents", "&Contents",
        [this] {
            THelpWindow::Show(this, help_, "Cadenzo Kit Editor Help", programFolder(), "kit-editor",
                              Action("fileExit"));
        },
        QKeySequence::HelpContents);
}

void TKitForm::buildToolBar() {
    // updateCommands shows this bar only for control kits.
    controlBar_ = addToolBar("Controls");
    controlBar_->setObjectName("controlBar");
    controlBar_->setMovable(false);
    controlBar_->addWidget(new QLabel(" Change Type ", controlBar_));
    changeType_ = new QComboBox(controlBar_);
    changeType_->setObjectName("changeTypeBox");
    changeType_->setToolTip("Change Type");
    for (int t = ctContinuous; t <= ctOnOffHalf; ++t)
        changeType_->addItem(ChangeTypeName(t));
    controlBar_->addWidget(changeType_);
    // activated fires only on a user's choice, so updateCommands can set the index to show the
    // current line without changing the selection.
    connect(changeType_, &QComboBox::activated, this,
            [this](int index) { SetChangeTypeOfSelection(index); });
    QAction* centred = controlBar_->addAction("Centered");
    centred->setObjectName("toolCentered");
    centred->setCheckable(true);
    // triggered is not emitted by setChecked, so showing the current line's state does not change
    // the selection.
    connect(centred, &QAction::triggered, this, [this](bool on) { SetCentredOfSelection(on); });
    QAction* background = controlBar_->addAction("Background Color");
    background->setObjectName("toolBackground");
    connect(background, &QAction::triggered, this, [this] { chooseColourCommand(true); });
    QAction* text = controlBar_->addAction("Text Color");
    text->setObjectName("toolText");
    connect(text, &QAction::triggered, this, [this] { chooseColourCommand(false); });
    controlBar_->addSeparator();
    controlBar_->addAction(Action("optionsTestControls"));
}

// --- showing the kit ----------------------------------------------------------------------------

void TKitForm::showKit(const TKit& kit) {
    // kit_ takes the kit's type and flags here. syncKit below then replaces its rows with the
    // list's, so blank-named rows leave kit_ as well.
    kit_.CopyFrom(kit);
    kit_.TopToBottom = true;
    list_->clear();
    for (const TKitRow& row : kit.StoredRows())
        if (!isBlank(row.Name)) list_->addTopLevelItem(new TKitLine(row, kit.Type));
    list_->resizeColumnToContents(0);
    syncKit();
    RefreshCaption();  // it names the kind of kit
}

// Items that are not kit lines are skipped. The name column gets the widest name plus 16 pixels,
// plus the key strip when keys are drawn.
void TKitForm::syncKit() {
    std::vector<TKitRow> rows;
    rows.reserve(static_cast<size_t>(list_->topLevelItemCount()));
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (const TKitLine* line = lineOf(list_->topLevelItem(i))) rows.push_back(line->Row());
    kit_.SetRows(std::move(rows));
    const TKitDrawing drawing(kit_, list_->palette(), list_->font());
    list_->setColumnWidth(
        0, drawing.WidestName() + 16 + (drawing.DrawsKeys() ? TKitDrawing::KeyWidth : 0));
    list_->viewport()->update();
    if (testControls_) testControls_->ShowKit(kit_);
    updateCommands();
}

// Only Type, Flags and the non-blank rows go into the saved kit.
TKit TKitForm::KitToSave() const {
    TKit kit;
    kit.Type = kit_.Type;
    kit.Flags = kit_.Flags;
    std::vector<TKitRow> rows;
    for (const TKitRow& row : kit_.StoredRows())
        if (!isBlank(row.Name)) rows.push_back(row);
    kit.SetRows(std::move(rows));
    return kit;
}

QString TKitForm::CaptionDetail() const {
    return KitTypeName(kit_.Type);
}

QString TKitForm::SaveTypeName() const {
    return fileTypeName(kit_.Type);
}

QStringList TKitForm::SaveExtensions() const {
    return {fileExtension(kit_.Type)};
}

// The tool buttons, change type and Delete need a selection, while Properties needs only a current
// item. The keyboard options are greyed out for control kits but still show the kit's flags.
void TKitForm::updateCommands() {
    const bool controls = kit_.Type == ktControls;
    const bool selected = !list_->selectedItems().isEmpty();
    controlBar_->setVisible(controls);
    controlBar_->setEnabled(controls);
    for (const char* name : {"toolCentered", "toolBackground", "toolText"})
        Action(name)->setEnabled(selected);
    changeType_->setEnabled(selected);
    Action("editDelete")->setEnabled(selected);
    Action("editProperties")->setEnabled(list_->currentItem() != nullptr);
    Action("optionsTestControls")->setEnabled(controls);
    Action("optionsDraw3D")->setChecked(kit_.Flags & kfDraw3D);
    Action("optionsDrawKeyboard")->setChecked(kit_.Flags & kfDrawKeyboard);
    Action("optionsKeyboardLines")->setChecked(!(kit_.Flags & kfNoKeyboardLines));
    Action("optionsDrawKeyboard")->setEnabled(!controls);
    Action("optionsKeyboardLines")->setEnabled(!controls);
    // The tool bar shows the current line's behaviour.
    if (const TKitLine* line = lineOf(list_->currentItem()); line && controls) {
        // The clamp keeps a stored change type beyond the list on the last entry. setCurrentIndex
        // does not emit activated.
        changeType_->setCurrentIndex(std::clamp(int{line->Object.ChangeType}, 0, int{ctOnOffHalf}));
        Action("toolCentered")->setChecked(line->Object.Flags & rfCentred);
    }
}

// Returned in ascending order; DeleteSelected relies on this to remove lines from the end.
std::vector<int> TKitForm::selectedLines() const {
    std::vector<int> lines;
    for (QTreeWidgetItem* item : list_->selectedItems())
        lines.push_back(list_->indexOfTopLevelItem(item));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// --- file commands ------------------------------------------------------------------------------

void TKitForm::NewKit(const TNewKitChoice& choice) {
    // An empty kit is used when DefaultKit is false. Type and Flags always come from the choice,
    // overriding the default kit's own.
    TKit kit;
    if (choice.DefaultKit) {
        kit = choice.Type == ktNotes   ? TKit::DefaultNoteKit({})
              : choice.Type == ktDrums ? TKit::DefaultDrumKit()
                                       : TKit::DefaultControlKit();
    }
    kit.Type = choice.Type;
    kit.Flags = choice.Flags;
    // Only ImportIns sets a suggested name; a new kit starts untitled and unmodified.
    suggestedName_.clear();
    showKit(kit);
    SetFileName({});
    SetModified(false);
}

// A file that cannot be read throws before the kit is touched.
void TKitForm::ReadDocument(const QString& path) {
    // Parsing into a local kit means the shown kit changes only after Load succeeds.
    TKit kit;
    kit.Load(ReadWholeFile(path.toStdString()));
    suggestedName_.clear();
    showKit(kit);
}

void TKitForm::WriteDocument(const QString& path) {
    // Writing KitToSave means blank-named rows are never written.
    WriteFileAtomically(path.toStdString(), KitToSave().Save());
    suggestedName_.clear();
}

// A read or import error is shown and returns false, leaving the current kit as it was. A
// successful import is untitled but marked modified, so closing asks to save it. Skipped entries
// are reported after the kit is shown.
bool TKitForm::ImportIns(const QString& path, const std::string& section) {
    TInsImport result;
    try {
        result = TInsFile::Read(path.toStdString()).Import(section);
    } catch (const std::exception& e) {
        Prompts().ShowError("Import Ins", QString::fromStdString(e.what()));
        return false;
    }
    suggestedName_ = QString::fromStdString(FileTextToUtf8(result.FileName));
    showKit(result.Kit);
    SetFileName({});
    SetModified(true);
    if (result.Skipped.Total() > 0)
        Prompts().ShowError("Import Ins", QString::fromStdString(result.Skipped.Text()));
    return true;
}

void TKitForm::newCommand() {
    // AskToSave returning false means the user cancelled.
    if (!AskToSave()) return;
    TNewKitDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) NewKit(dialog.Choice());
}

void TKitForm::importInsCommand() {
    if (!AskToSave()) return;
    const QString path =
        Prompts().AskOpenFileName("Import Ins", "Ins Files (*.ins);;All Files (*)");
    if (path.isEmpty()) return;
    std::vector<std::string> sections;
    try {
        sections = TInsFile::Read(path.toStdString()).SectionNames();
    } catch (const std::exception& e) {
        Prompts().ShowError("Import Ins", QString::fromStdString(e.what()));
        return;
    }
    TImportInsDlg dialog(this, sections);
    // An empty section counts as nothing chosen.
    if (dialog.exec() == QDialog::Accepted && !dialog.Section().empty())
        ImportIns(path, dialog.Section());
}

void TKitForm::Closing() {
    if (testControls_) testControls_->close();
}

// --- printing -----------------------------------------------------------------------------------

void TKitForm::PrintTo(QPrinter& printer) const {
    QPainter painter;
    // If the printer cannot start painting, nothing is printed and no error is shown.
    if (!painter.begin(&printer)) return;
    QFont font("Sans", 10);
    painter.setFont(font);
    const QPalette palette = QApplication::palette();
    const TKitDrawing drawing(kit_, palette, font);
    const QRect page = painter.viewport();
    const int lineHeight = QFontMetrics(font, &printer).height() + 6;
    // Screen widths are treated as 96-dpi pixels and scaled to the printer. At 600 dpi a 96-pixel
    // name becomes 600, plus the 24-pixel gap.
    const int nameWidth =
        drawing.WidestName() * printer.resolution() / 96 + 24 +
        (drawing.DrawsKeys() ? TKitDrawing::KeyWidth * printer.resolution() / 96 : 0);
    auto title = [&](int y) {
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, y, page.width(), lineHeight), Qt::AlignVCenter, Caption());
        painter.setFont(font);
        // Each page title is followed by one blank line.
        return y + lineHeight * 2;
    };
    int y = title(0);
    // The drawing works in the printer's pixels: scale the key strip along.
    const TKitDrawing printed(kit_, palette, QFont(font, &printer));
    for (int row = 0; row < kit_.RowCount(); ++row) {
        // A row that would run past the page bottom starts a new page with the title repeated.
        if (y + lineHeight > page.height()) {
            printer.newPage();
            y = title(0);
        }
        const QRect head(0, y, nameWidth, lineHeight);
        printed.PaintRowHead(painter, head, row, false);
        printed.PaintRowText(painter, head, row);
        painter.setPen(Qt::black);
        painter.drawText(QRect(nameWidth + 12, y, page.width() - nameWidth - 12, lineHeight),
                         Qt::AlignVCenter, KitValueName(kit_.Type, kit_.RowValue(row)));
        y += lineHeight;
    }
    painter.end();
}

void TKitForm::printCommand() {
    // The printer is made on first use and kept, so Print Setup and Print share its settings.
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() == QDialog::Accepted) PrintTo(*printer_);
}

void TKitForm::printSetupCommand() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.exec();
}

// --- edits --------------------------------------------------------------------------------------

void TKitForm::AddLine(const TKitRow& row) {
    // A new line goes to the end of the list and becomes current.
    auto* line = new TKitLine(row, kit_.Type);
    list_->addTopLevelItem(line);
    list_->setCurrentItem(line);
    syncKit();
    SetModified(true);
}

void TKitForm::DeleteSelected() {
    const std::vector<int> lines = selectedLines();
    if (lines.empty()) return;
    // Removing from the highest index down keeps the lower indexes valid. takeTopLevelItem hands
    // the item over, so it is deleted here.
    for (auto i = lines.rbegin(); i != lines.rend(); ++i)
        delete list_->takeTopLevelItem(*i);
    syncKit();
    SetModified(true);
}

// An index that is not a kit line gives a default TKitRow.
TKitRow TKitForm::RowOfLine(int line) const {
    const TKitLine* kitLine = lineOf(list_->topLevelItem(line));
    return kitLine ? kitLine->Row() : TKitRow{};
}

void TKitForm::SetRowOfLine(int line, const TKitRow& row) {
    TKitLine* kitLine = lineOf(list_->topLevelItem(line));
    if (!kitLine) return;
    kitLine->SetRow(row, kit_.Type);
    syncKit();
    SetModified(true);
}

void TKitForm::changeSelection(const std::function<void(TKitObject&)>& change) {
    // Selection edits apply only to control kits. If no kit line is selected, nothing is synced
    // and the modified flag is left alone.
    if (kit_.Type != ktControls) return;
    bool changed = false;
    for (QTreeWidgetItem* item : list_->selectedItems())
        if (TKitLine* line = lineOf(item)) {
            change(line->Object);
            changed = true;
        }
    if (!changed) return;
    syncKit();
    SetModified(true);
}

void TKitForm::SetChangeTypeOfSelection(int changeType) {
    // An index outside the change types is ignored.
    if (changeType < ctContinuous || changeType > ctOnOffHalf) return;
    changeSelection(
        [changeType](TKitObject& o) { o.ChangeType = static_cast<uint8_t>(changeType); });
}

void TKitForm::SetCentredOfSelection(bool centred) {
    changeSelection([centred](TKitObject& o) {
        o.Flags = static_cast<uint8_t>(centred ? o.Flags | rfCentred : o.Flags & ~rfCentred);
    });
}

void TKitForm::SetColourOfSelection(bool background, uint32_t colour) {
    changeSelection([background, colour](TKitObject& o) {
        (background ? o.Background : o.TextColour) = colour;
    });
}

void TKitForm::chooseColourCommand(bool background) {
    const TKitLine* current = lineOf(list_->currentItem());
    // The dialog starts from the current line's colour, or the button colours when no line is
    // current. The colour then goes to every selected line.
    const uint32_t start =
        current ? (background ? current->Object.Background : current->Object.TextColour)
                : (background ? ButtonFaceColour : ButtonTextColour);
    const QColor chosen = QColorDialog::getColor(KitColour(start, palette()), this,
                                                 background ? "Background Color" : "Text Color");
    if (chosen.isValid()) SetColourOfSelection(background, KitColourNumber(chosen));
}

void TKitForm::MoveLines(const std::vector<int>& lines, int target) {
    const int count = list_->topLevelItemCount();
    // lines and target are indexes from before the move. Invalid indexes, duplicates and the
    // target itself are dropped.
    if (target < 0 || target >= count || lines.empty()) return;
    std::vector<int> moving;
    for (int line : lines)
        if (line >= 0 && line < count && line != target) moving.push_back(line);
    std::sort(moving.begin(), moving.end());
    moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
    if (moving.empty()) return;
    const bool fromAbove = moving.front() < target;
    QTreeWidgetItem* targetItem = list_->topLevelItem(target);
    std::vector<QTreeWidgetItem*> items;
    for (auto i = moving.rbegin(); i != moving.rend(); ++i)
        items.insert(items.begin(), list_->takeTopLevelItem(*i));
    int at = list_->indexOfTopLevelItem(targetItem) + (fromAbove ? 1 : 0);
    for (QTreeWidgetItem* item : items)
        list_->insertTopLevelItem(at++, item);
    list_->clearSelection();
    for (QTreeWidgetItem* item : items)
        item->setSelected(true);
    // NoUpdate makes the moved block's first line current without replacing the selection just
    // set.
    list_->setCurrentItem(items.front(), 0, QItemSelectionModel::NoUpdate);
    syncKit();
    SetModified(true);
}

void TKitForm::SetFlag(uint8_t flag, bool on) {
    const uint8_t flags = static_cast<uint8_t>(on ? kit_.Flags | flag : kit_.Flags & ~flag);
    // Setting a flag to its current state is ignored and does not mark the kit modified.
    if (flags == kit_.Flags) return;
    kit_.Flags = flags;
    syncKit();
    SetModified(true);
}

void TKitForm::addCommand() {
    std::vector<int> used;
    for (const TKitRow& row : kit_.StoredRows())
        used.push_back(row.Value);
    TKitItemDlg dialog(this, kit_.Type, used);
    // HasValue is checked before exec, so a kit that uses every value reports an error instead of
    // opening an empty dialog.
    if (!dialog.HasValue()) {
        Prompts().ShowError("Add", "Every value has a line already.");
        return;
    }
    if (dialog.exec() == QDialog::Accepted) AddLine(dialog.Row());
}

void TKitForm::propertiesCommand() {
    // With no current item the index is -1, which editLine ignores because there is no kit line
    // there.
    editLine(list_->indexOfTopLevelItem(list_->currentItem()));
}

void TKitForm::editLine(int line) {
    if (!lineOf(list_->topLevelItem(line))) return;
    TKitItemDlg dialog(this, kit_.Type, RowOfLine(line));
    if (dialog.exec() == QDialog::Accepted) SetRowOfLine(line, dialog.Row());
}

void TKitForm::ShowTestControls() {
    if (kit_.Type != ktControls) return;
    // The window is created once with the form as its parent. Each call refreshes it with the
    // current kit and brings it forward.
    if (!testControls_) {
        testControls_ = new TTestControlsForm(this);
        testControls_->setAttribute(Qt::WA_DeleteOnClose);
    }
    testControls_->ShowKit(kit_);
    testControls_->show();
    testControls_->raise();
}

}  // namespace cadenzo
