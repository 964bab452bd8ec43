/*
 * Builds the Measures page: a tool bar with a paste-type chooser and the measure commands, above
 * the TMeasureEdit grid that does the work. Every command, whether from the tool bar, the Edit
 * submenu or the main window's edit commands, calls the same grid methods, so all three always act
 * on the same selection. Insert and Remove first ask for their numbers in a TInsertMeasuresDlg.
 * Only Remove calls the sequence directly.
 */
#include "apps/cadenzo/measures/MeasuresPage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "apps/cadenzo/measures/InsertMeasuresDlg.h"
#include "apps/cadenzo/measures/MeasureEdit.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TMeasuresPage::TMeasuresPage(TMidiSeq& seq, TClipboard& clipboard, QWidget* parent)
    : QWidget(parent), seq_(seq) {
    // The grid is created before the tool bar because every action lambda below reaches it through
    // edit_.
    edit_ = new TMeasureEdit(seq, clipboard);
    tools_ = new QToolBar;
    tools_->addWidget(new QLabel("Paste Type "));
    pasteType_ = new QComboBox;
    // The item index is cast straight to TMidiSeq::TPasteMode, so the items must stay in the order
    // of that enum's values. Index 0, Replace, matches the grid's default pmReplace.
    pasteType_->addItems({"Replace", "Insert", "Merge"});
    pasteType_->setToolTip("How Paste puts the measures on the clipboard in");
    tools_->addWidget(pasteType_);
    connect(pasteType_, &QComboBox::currentIndexChanged, this,
            [this](int index) { edit_->PasteType = static_cast<TMidiSeq::TPasteMode>(index); });
    tools_->addSeparator();
    // Adds one tool-bar action with a tool tip and connects it to run, a lambda that captures
    // this.
    auto tool = [this](const QString& text, const QString& tip, auto run) {
        QAction* action = tools_->addAction(text);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, run);
    };
    tool("Cut", "Copy the selected measures and delete their events", [this] { edit_->Cut(); });
    tool("Copy", "Copy the selected measures", [this] { edit_->Copy(); });
    tool("Paste", "Paste measures at the first selected measure, as the paste type says",
         [this] { edit_->Paste(); });
    tool("Delete", "Delete the events of the selected measures", [this] { edit_->Delete(); });
    tools_->addSeparator();
    tool("Insert...", "Insert measures", [this] { InsertMeasures(); });
    tool("Remove...", "Remove measures from every track", [this] { RemoveMeasures(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools_);
    layout->addWidget(edit_);
    // The grid's status text is passed on unchanged through the page's own signal.
    connect(edit_, &TMeasureEdit::statusText, this, &TMeasuresPage::statusText);
    // A refused time signature is shown as a warning box with the grid's message.
    connect(edit_, &TMeasureEdit::signatureRefused, this,
            [this](const QString& message) { QMessageBox::warning(this, "Measures", message); });
    offerCommands();
}

int TMeasuresPage::PasteType() const {
    return pasteType_->currentIndex();
}

void TMeasuresPage::SetPasteType(int type) {
    // Out-of-range values are pulled to the nearest mode, for example 5 becomes 2 (Merge).
    // Changing the index emits currentIndexChanged, which also sets the grid's PasteType.
    pasteType_->setCurrentIndex(std::clamp(type, 0, 2));
}

void TMeasuresPage::FillEditMenu(QMenu* menu) {
    // Each menu action gets an object name so that the aboutToShow handler can find the paste
    // actions again with findChild.
    auto add = [this, menu](const char* name, const QString& caption, auto run) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    add("measuresCut", "Cu&t", [this] { edit_->Cut(); });
    add("measuresCopy", "&Copy", [this] { edit_->Copy(); });
    add("measuresPaste", "&Paste", [this] { edit_->Paste(); });
    add("measuresPasteInsert", "Paste &Insert", [this] { edit_->PasteAs(TMidiSeq::pmInsert); });
    add("measuresPasteReplace", "Paste &Replace", [this] { edit_->PasteAs(TMidiSeq::pmReplace); });
    add("measuresPasteMerge", "Paste &Merge", [this] { edit_->PasteAs(TMidiSeq::pmMerge); });
    add("measuresDelete", "&Delete", [this] { edit_->Delete(); });
    menu->addSeparator();
    add("measuresInsert", "I&nsert Measures...", [this] { InsertMeasures(); });
    add("measuresRemove", "R&emove Measures...", [this] { RemoveMeasures(); });
    add("measuresSelectAll", "Select &All", [this] { edit_->SelectAllCells(); });
    // Paste availability is checked each time the menu opens, not when the menu is filled, so that
    // it follows what is on the clipboard at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const bool paste = edit_->CanPaste();
        for (const char* name :
             {"measuresPaste", "measuresPasteInsert", "measuresPasteReplace", "measuresPasteMerge"})
            menu->findChild<QAction*>(name)->setEnabled(paste);
    });
}

void TMeasuresPage::InsertMeasures() {
    // The dialog starts at the current measure and numbers measures from zero or one, as the grid
    // does.
    TInsertMeasuresDlg dialog(TInsertMeasuresDlg::Insert, edit_->CurrentMeasure(),
                              edit_->Grid().PositionsFromZero(), this);
    // The dialog's signature is preset to the one in effect at the first tick of the current
    // measure.
    const TMetroEvent& now =
        seq_.MetroTrack().SignatureAt(seq_.MetroTrack().MeasureStart(edit_->CurrentMeasure()));
    dialog.SetSignature(now.Numerator(), now.DenominatorPower());
    if (dialog.exec() != QDialog::Accepted) return;
    edit_->InsertMeasures(dialog.StartMeasure(), dialog.Count(), dialog.Numerator(),
                          dialog.DenominatorPower());
}

void TMeasuresPage::RemoveMeasures() {
    // For removal the dialog is preset to the selection. For example, measures 4 to 7 give start 4
    // and count 4.
    const TMeasureRange range = edit_->SelectedRange();
    TInsertMeasuresDlg dialog(TInsertMeasuresDlg::Remove, range.FirstMeasure,
                              edit_->Grid().PositionsFromZero(), this);
    dialog.SetCount(range.LastMeasure - range.FirstMeasure + 1);
    if (dialog.exec() != QDialog::Accepted) return;
    // Removal goes to the sequence itself, not through the grid, and covers every track whatever
    // tracks are selected.
    seq_.RemoveMeasures(dialog.StartMeasure(), dialog.Count());
}

// Properties opens the dialog of the current row's track; the conductor's row (0) has none of
// a track's properties, as with the main window's "Track Properties...".
void TMeasuresPage::offerCommands() {
    Offer(TEditCommand::Cut, [this] { edit_->Cut(); });
    Offer(TEditCommand::Copy, [this] { edit_->Copy(); });
    // Paste is offered with a check, so it is available only when the grid reports something it
    // can paste.
    Offer(
        TEditCommand::Paste, [this] { edit_->Paste(); }, [this] { return edit_->CanPaste(); });
    Offer(TEditCommand::Delete, [this] { edit_->Delete(); });
    Offer(TEditCommand::SelectAll, [this] { edit_->SelectAllCells(); });
    Offer(
        TEditCommand::Properties, [this] { emit trackPropertiesRequested(edit_->CurrentTrack()); },
        [this] { return edit_->CurrentTrack() > 0; });
}

}  // namespace cadenzo
