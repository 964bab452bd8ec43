/*
 * Builds the SysEx page. Its "General" tab has a port chooser and view and reset tool buttons over
 * a TSysExGrid; its "XG" tab lists XG parameters read from the port's initial messages. Each
 * action calls a sequence edit function such as InsertSysEx, MoveSysExRow, DeleteSysExRows,
 * PasteSysEx or SetResetSwitch. The grid and switches are redrawn from the sequence's change
 * subscription. Port() is read from the grid, which also holds the Init/All mode, and SetPort
 * brings the chooser, switches, grid and XG memory in line with the chosen port.
 */
#include "apps/cadenzo/sysex/SysExPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "apps/cadenzo/dialogs/EventDialogs.h"
#include "apps/cadenzo/sysex/MoveSysExDlg.h"
#include "apps/cadenzo/sysex/SysExGrid.h"
#include "apps/widgets/Prompts.h"
#include "core/TrackEvent.h"
#include "play/MidiOutputs.h"
#include "play/OutputSettings.h"
#include "seq/MidiSeq.h"
#include "seq/XGSong.h"

namespace cadenzo {

namespace {
// Indexes 0 and 1 are the Init/All view buttons; indexes 2 to 4 map onto TResetSwitch values 0 to
// 2.
const char* const buttonTexts[5] = {"Init", "All", "GM", "XG", "User"};
const char* const buttonTips[5] = {"Show System Exclusive Initializations Only",
                                   "Show All System Exclusives", "GM Reset", "XG Reset",
                                   "User Specified Reset"};
}  // namespace

TSysExPage::TSysExPage(TMidiSeq& seq, TMidiOutputs& outputs, TClipboard& clipboard, QWidget* parent)
    : QTabWidget(parent), seq_(seq), outputs_(outputs), clipboard_(clipboard) {
    AskNewSysEx = [this] {
        return NewEventDialog(this, seq_, TNewEventKind::SysEx, 0, grid_->CurrentEvent(), -1);
    };
    AskEditSysEx = [this](const TTrackEvent& message) {
        return EditEventDialog(this, seq_, message);
    };
    RunMoveDialog = [](TMoveSysExDlg& dialog) { return dialog.exec(); };
    // buildGeneral must run before RefreshPorts below, because SetPort dereferences grid_, which
    // buildGeneral creates.
    addTab(buildGeneral(), "General");
    xgView_ = new QTreeWidget;
    xgView_->setRootIsDecorated(false);
    xgView_->setHeaderLabels({"Block", "Instance", "Parameter", "Value"});
    xgView_->header()->setDefaultSectionSize(150);
    addTab(xgView_, "XG");
    // Switching tabs refreshes the XG list without forcing it, so it is read again only if the
    // port or its initial messages have changed since the last read.
    connect(this, &QTabWidget::currentChanged, this, [this] { refreshXG(false); });
    seqChanges_ = seq_.Subscribe([this](const TSequenceChange& change) {
        // Note changes count because which messages are initial depends on where the port's first
        // note falls. Only Song or SysEx changes force an XG re-read, since the same message
        // pointers may now hold new bytes.
        if (change.Song || change.Has(catSysEx) || change.Has(catNotes)) {
            refresh();
            refreshXG(change.Song || change.Has(catSysEx));
        }
    });
    RefreshPorts();
    portsChanged_ = outputs_.Changed.Subscribe([this] { RefreshPorts(); });
    refresh();
    offerCommands();
}

QWidget* TSysExPage::buildGeneral() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar;
    ports_ = new QComboBox;
    ports_->setObjectName("sysexPort");
    ports_->setMinimumContentsLength(24);
    ports_->setToolTip("The output port whose system exclusive is shown");
    bar->addWidget(ports_);
    bar->addSeparator();
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton;
        b->setText(buttonTexts[i]);
        b->setToolTip(buttonTips[i]);
        b->setCheckable(true);
        b->setObjectName(QString("sysex%1").arg(buttonTexts[i]));
        bar->addWidget(b);
        // The separator after "All" divides the view buttons from the reset switches.
        if (i == 1) bar->addSeparator();
        buttons_[i] = b;
    }
    buttons_[0]->setChecked(true);
    connect(buttons_[0], &QToolButton::clicked, this, [this] { ShowInitialOnly(true); });
    connect(buttons_[1], &QToolButton::clicked, this, [this] { ShowInitialOnly(false); });
    for (int i = 2; i < 5; ++i)
        connect(buttons_[i], &QToolButton::clicked, this,
                [this, i](bool down) { PressReset(static_cast<TResetSwitch>(i - 2), down); });
    // activated fires only when the user picks an entry, so SetPort's own setCurrentIndex does not
    // call back into SetPort.
    connect(ports_, &QComboBox::activated, this, [this](int index) { SetPort(index); });
    layout->addWidget(bar);
    grid_ = new TSysExGrid(seq_);
    grid_->ShowPort(0, true);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { EditSelected(); });
    connect(grid_, &TSysExGrid::rowMoved, this, [this](int from, int to) {
        // The dragged event is taken before the move so it can be made current again at its new
        // place.
        TTrackEvent* moving = grid_->Rows()[static_cast<size_t>(from)];
        // MoveSysExRow counts positions among the port's initial messages, so in "All" both grid
        // rows are turned into positions in that list. If the dragged message is the third initial
        // one, from becomes 2 whatever its grid row. A message missing from the list maps to the
        // list's size.
        if (!grid_->InitialOnly()) {
            // Rows of "All" count among the initial messages only while they are initial.
            const auto initial = SysExRows(seq_, Port(), true);
            const auto find = [&](const TTrackEvent* e) {
                return static_cast<int>(std::find(initial.begin(), initial.end(), e) -
                                        initial.begin());
            };
            from = find(moving);
            to = find(grid_->Rows()[static_cast<size_t>(to)]);
        }
        MoveSysExRow(seq_, Port(), from, to);
        grid_->SetCurrentEvent(moving);
    });
    layout->addWidget(grid_);
    return page;
}

void TSysExPage::RefreshPorts() {
    // The shown port is taken from the grid before clear(). A port without an output gets the name
    // "Port N".
    const int port = Port();
    ports_->clear();
    for (int i = 0; i < seq_.PortCount(); ++i)
        ports_->addItem(outputs_.PortExists(i) ? QString::fromStdString(outputs_.PortDisplayName(i))
                                               : QString("Port %1").arg(i));
    // The shown port is kept while it still exists, otherwise the last port is used: port 3 with
    // two ports gives 1.
    SetPort(std::min(port, seq_.PortCount() - 1));
}

void TSysExPage::SetPort(int port) {
    // With no ports the range is 0..0, so port never goes below 0.
    port = std::clamp(port, 0, std::max(0, seq_.PortCount() - 1));
    if (ports_->currentIndex() != port) ports_->setCurrentIndex(port);
    // The XG memory is given the capabilities of the port's output, or default capabilities when
    // the port has no output.
    xgShown_.SetPort(port, outputs_.PortExists(port)
                               ? XGCapabilitiesOf(outputs_.Port(port).Settings)
                               : TXGCapabilities{});
    // The Init/All mode is kept across a port change.
    grid_->ShowPort(port, grid_->InitialOnly());
    refreshSwitches();
    refreshXG(false);
}

int TSysExPage::Port() const {
    // Before buildGeneral has created the grid, the shown port reads as 0.
    return grid_ ? grid_->Port() : 0;
}

void TSysExPage::ShowInitialOnly(bool initialOnly) {
    buttons_[0]->setChecked(initialOnly);
    buttons_[1]->setChecked(!initialOnly);
    grid_->ShowPort(Port(), initialOnly);
}

bool TSysExPage::InitialOnly() const {
    return grid_->InitialOnly();
}

void TSysExPage::InsertNew(bool append) {
    std::unique_ptr<TTrackEvent> event = AskNewSysEx ? AskNewSysEx() : nullptr;
    if (!event || !event->IsSysEx()) return;
    const auto& message = static_cast<const TSysExEvent&>(*event);
    // With no current row (-1), the new message goes in at row 0.
    const int row = std::max(grid_->CurrentRow(), 0);
    TTrackEvent* inserted = InsertSysEx(seq_, Port(), row, message.Bytes(), append);
    grid_->SetCurrentEvent(inserted);
}

void TSysExPage::EditSelected() {
    TTrackEvent* current = grid_->CurrentEvent();
    // Only a message with an owner track can be replaced, since ReplaceEvent needs that track. The
    // event ReplaceEvent returns becomes current.
    TTrack* track = current ? OwnerTrack(seq_, current) : nullptr;
    if (!track || !AskEditSysEx) return;
    std::unique_ptr<TTrackEvent> edited = AskEditSysEx(*current);
    if (!edited || !edited->IsSysEx()) return;
    grid_->SetCurrentEvent(seq_.ReplaceEvent(*track, current, std::move(edited)));
}

void TSysExPage::DeleteSelected() {
    // Cut differs from Delete only in passing the clipboard instead of nullptr.
    DeleteSysExRows(seq_, grid_->SelectedEvents(), nullptr);
}

void TSysExPage::CutSelected() {
    DeleteSysExRows(seq_, grid_->SelectedEvents(), &clipboard_);
}

void TSysExPage::CopySelected() {
    CopySysExRows(seq_, grid_->SelectedEvents(), clipboard_);
}

void TSysExPage::Paste() {
    try {
        const std::vector<TTrackEvent*> pasted = PasteSysEx(seq_, Port(), clipboard_);
        if (!pasted.empty()) grid_->SetCurrentEvent(pasted.front());
    } catch (const std::exception& e) {
        // Nothing changed: the clipboard could not be read.
        ShowWarningBeside(this, QStringLiteral("sysExPageError"), tr("Paste"),
                          tr("The events on the clipboard cannot be pasted: %1")
                              .arg(QString::fromUtf8(e.what())));
    }
}

void TSysExPage::SelectAll() {
    grid_->selectAll();
}

void TSysExPage::PressReset(TResetSwitch which, bool down) {
    SetResetSwitch(seq_, Port(), which, down);
    // The switch buttons are read back from the sequence rather than left as clicked, so they show
    // the stored state.
    refreshSwitches();
}

void TSysExPage::FillEditMenu(QMenu* menu) {
    // Each command becomes a menu action that is also added to the grid. The member pointer
    // chooses which page method the action runs.
    auto add = [&](const char* name, const char* caption, void (TSysExPage::*run)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        grid_->addAction(action);
        return action;
    };
    add("sysexInsert", "&Insert New SysEx", &TSysExPage::insertAtRow);
    add("sysexAppend", "&Append New SysEx", &TSysExPage::appendNew);
    add("sysexCut", "Cu&t", &TSysExPage::CutSelected);
    add("sysexCopy", "&Copy", &TSysExPage::CopySelected);
    add("sysexPaste", "&Paste", &TSysExPage::Paste);
    add("sysexDelete", "&Delete", &TSysExPage::DeleteSelected);
    add("sysexSelectAll", "Select &All", &TSysExPage::SelectAll);
    add("sysexMove", "&Move...", &TSysExPage::MoveEvents);
    add("sysexProperties", "P&roperties", &TSysExPage::EditSelected);
    // The keys are the main Edit menu's, which act on this page while it is in front.
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Actions start enabled only if the page is already visible; showEvent and hideEvent keep them
    // in step after that.
    for (QAction* action : grid_->actions())
        action->setEnabled(isVisible());
}

void TSysExPage::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    for (QAction* action : grid_->actions())
        action->setEnabled(true);
}

void TSysExPage::hideEvent(QHideEvent* event) {
    QTabWidget::hideEvent(event);
    for (QAction* action : grid_->actions())
        action->setEnabled(false);
}

void TSysExPage::MoveEvents() {
    QStringList ports, tracks;
    // Port names are copied from the chooser, so dialog entry i+1 is port i, matching the
    // subtraction in Choice().
    for (int i = 0; i < ports_->count(); ++i)
        ports << ports_->itemText(i);
    for (int i = 0; i < seq_.TrackCount(); ++i)
        tracks << QString::fromStdString(seq_.TrackDisplayName(i));
    TMoveSysExDlg dialog(ports, tracks,
                         static_cast<int>(grid_->selectionModel()->selectedRows().size()), this);
    // MoveSysExEvents may do nothing, for example when both targets are left at "No change".
    if (RunMoveDialog(dialog) == QDialog::Accepted)
        MoveSysExEvents(seq_, *grid_, Port(), dialog.Choice());
}

QToolButton* TSysExPage::Button(const QString& text) const {
    // Finds a button by its caption, for example "XG"; returns nullptr when no caption matches.
    for (QToolButton* b : buttons_)
        if (b && b->text() == text) return b;
    return nullptr;
}

void TSysExPage::refresh() {
    grid_->Rebuild();
    refreshSwitches();
}

void TSysExPage::refreshSwitches() {
    const int port = Port();
    for (int i = 2; i < 5; ++i)
        buttons_[i]->setChecked(ResetSwitchDown(seq_, port, static_cast<TResetSwitch>(i - 2)));
    const TSysExEvent* own = seq_.Environment().Ports->PortResetMessage(port);
    // "User" is enabled only when the port has its own reset message of at least one byte.
    buttons_[4]->setEnabled(own && own->SysExLength > 0);
}

// The XG tab lists the song's XG set-up, as a module would take it.
void TSysExPage::refreshXG(bool force) {
    // The list is read only while the XG tab (index 1) is current and visible. Otherwise the
    // remembered port is cleared so that the next showing reads again.
    if (currentIndex() != 1 || !isTabVisible(1)) {
        xgReadPort_ = -1;  // read again when shown
        return;
    }
    const std::vector<const TSysExEvent*> initial = InitialSysExMessages(seq_, Port());
    // Without force, the read is skipped when the port and the message pointers match the last
    // read. A changed message at the same address is caught only by force.
    if (!force && Port() == xgReadPort_ && initial == xgRead_) return;
    xgRead_ = initial;
    xgReadPort_ = Port();
    xgShown_.Load(initial);
    xgView_->clear();
    for (const TXGParamRef& at : xgShown_.ChangedParameters()) {
        // Instances are shown 1-based, and drum setup rows add the note's name.
        QString instance = QString::number(at.Instance + 1);
        if (at.Block == xtdrumsetup)
            instance += " " + QString::fromStdString(FixedNoteName(at.Note));
        xgView_->addTopLevelItem(new QTreeWidgetItem(
            {XGBlock(at.Block).Name, instance, QString::fromStdString(xgShown_.ParamName(at)),
             QString::fromStdString(xgShown_.ValueText(at, seq_.Environment().Display))}));
    }
}

// --- the main window's commands -------------------------------------------------------------

void TSysExPage::offerCommands() {
    // Hands the page's handlers to the main window's shared edit commands.
    Offer(TEditCommand::Cut, [this] { CutSelected(); });
    Offer(TEditCommand::Copy, [this] { CopySelected(); });
    Offer(TEditCommand::Paste, [this] { Paste(); });
    Offer(TEditCommand::Delete, [this] { DeleteSelected(); });
    Offer(TEditCommand::SelectAll, [this] { SelectAll(); });
    Offer(TEditCommand::Properties, [this] { EditSelected(); });
}

}  // namespace cadenzo
