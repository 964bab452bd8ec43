/*
 * Builds the frame every XG editor window shares. It has a bar with a button for each editor kind,
 * the port box and Close, and a selection row only for forms that work on one of several
 * instances. Below these sit a notice label and a body that subclasses fill through MakeControl
 * and MakeGroup. The window follows memory changes that can rename parts and state changes of port
 * and selection. AdaptToPort refills both boxes and shows the notice in place of the body when the
 * port has none of what the form edits. Bar clicks, activation and closing leave only as signals
 * for the manager.
 */
#include "apps/cadenzo/xg/XGEditorWindow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

#include "apps/cadenzo/xg/XGControls.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

// Gives the label and item texts; empty for xsNone, which never gets a selection row.
QString selectionName(TXGSelection selection) {
    switch (selection) {
        case xsPart:
            return "Part";
        case xsDrumSetup:
            return "Drum Setup";
        case xsInsertion:
            return "Insertion";
        case xsADPart:
            return "A/D Part";
        default:
            return {};
    }
}

}  // namespace

TXGEditorWindow::TXGEditorWindow(TXGEditorKind kind, TXGEditorEnvironment& environment,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      kind_(kind),
      environment_(environment),
      source_(std::make_unique<TXGValueSource>(environment.State, kind, environment.Display)) {
    // Named after the command-line name, e.g. "xgEditordrum-setup".
    setObjectName(QString::fromStdString("xgEditor" + XGEditorName(kind)));
    setWindowTitle(QString::fromStdString(XGEditorCaption(kind)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    buildBar();
    // buildBar makes the bar as a child named "xgBar"; it is found again by that name to be placed
    // first in the layout.
    layout->addWidget(findChild<QWidget*>("xgBar"));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    // Without a selection, selectionBox_ and selectionLabel_ stay null, and the later code checks
    // for that.
    if (TXGEditorState::SelectionOf(kind) != xsNone) {
        auto* row = new QHBoxLayout;
        selectionLabel_ = new QLabel(selectionName(TXGEditorState::SelectionOf(kind)) + ":");
        selectionBox_ = new QComboBox;
        selectionBox_->setObjectName("selectionBox");
        selectionBox_->setMinimumContentsLength(12);
        selectionLabel_->setBuddy(selectionBox_);
        row->addWidget(selectionLabel_);
        row->addWidget(selectionBox_);
        row->addStretch(1);
        layout->addLayout(row);
        // activated is emitted only for the user's choice, so the listener setting the index below
        // does not feed back into SetSelection.
        connect(selectionBox_, &QComboBox::activated, this, [this](int index) {
            State().SetSelection(TXGEditorState::SelectionOf(kind_), index);
        });
    }
    nothing_ = new QLabel;
    nothing_->setObjectName("nothingToEdit");
    nothing_->setWordWrap(true);
    nothing_->setAlignment(Qt::AlignCenter);
    nothing_->hide();
    // The notice and the body both stretch; AdaptToPort shows exactly one of them.
    layout->addWidget(nothing_, 1);
    bodyWidget_ = new QWidget;
    body_ = new QVBoxLayout(bodyWidget_);
    body_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bodyWidget_, 1);
    // Escape closes the window in front, as in the main window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // The parts are named by what they play.
    voiceChanges_ = State().Memory().Subscribe([this](const TXGChange& change) {
        // Only a Part box lists voice names, so other forms ignore memory changes.
        if (selectionBox_ && TXGEditorState::SelectionOf(kind_) == xsPart &&
            XGPartVoiceChanged(change))
            fillSelectionBox();
    });
    stateChanges_ = State().Subscribe([this](const TXGStateChange& change) {
        if (change.Port) AdaptToPort();
        if (change.Selection && selectionBox_)
            selectionBox_->setCurrentIndex(State().Selection(TXGEditorState::SelectionOf(kind_)));
    });
}

TXGEditorWindow::~TXGEditorWindow() = default;

void TXGEditorWindow::buildBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName("xgBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // There is a button for every kind, this window's own included; it starts checked.
    for (int k = 1; k <= XGEditorKindCount; ++k) {
        auto* button = new QToolButton;
        const auto other = static_cast<TXGEditorKind>(k);
        button->setText(QString::fromStdString(XGEditorButtonText(other)));
        button->setObjectName(QString("xgBarButton%1").arg(k));
        button->setToolTip(QString::fromStdString(XGEditorCaption(other)));
        button->setCheckable(true);
        button->setChecked(other == kind_);
        button->setAutoRaise(true);
        // The "Tag" property holds the kind number.
        button->setProperty("Tag", k);
        connect(button, &QToolButton::clicked, this, [this, other, button] {
            // A click toggles the check, so it is reset here to leave only the own button checked;
            // clicking the own button requests nothing.
            button->setChecked(other == kind_);
            if (other != kind_) emit EditorRequested(other);
        });
        barButtons_[k - 1] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    auto* portLabel = new QLabel("Port:");
    portBox_ = new QComboBox;
    portBox_->setObjectName("portBox");
    portBox_->setToolTip("The output port whose sound module the editors edit");
    // Port names can be long ("Capture to ..."): the box keeps a sensible width.
    portBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    portBox_->setMinimumContentsLength(18);
    portLabel->setBuddy(portBox_);
    row->addWidget(portLabel);
    row->addWidget(portBox_);
    // The box index is the port number, because fillPortBox lists the ports from 0 in order.
    connect(portBox_, &QComboBox::activated, this, [this](int port) { State().SetPort(port); });
    auto* close = new QToolButton;
    close->setObjectName("closeButton");
    close->setText("Close");
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    row->addWidget(close);
}

QToolButton* TXGEditorWindow::BarButton(TXGEditorKind kind) const {
    // barButtons_ is indexed by kind - 1; the main window and out-of-range kinds have no button.
    return kind >= 1 && kind <= XGEditorKindCount ? barButtons_[kind - 1] : nullptr;
}

QWidget* TXGEditorWindow::MakeControl(const char* name, Qt::Orientation orientation) {
    const TXGControlRow* row = FindXGControl(kind_, name);
    // The name must be in this kind's control table; Q_ASSERT checks it only in debug builds.
    Q_ASSERT(row);
    return MakeXGControl(*source_, *row, State(), orientation);
}

QGroupBox* TXGEditorWindow::MakeGroup(const QString& title,
                                      std::initializer_list<const char*> names,
                                      Qt::Orientation bars) {
    auto* group = new QGroupBox(title);
    // Vertical bars go side by side in a horizontal box; horizontal bars stack in a vertical box
    // with a closing stretch so they stay at the top.
    QBoxLayout* layout = bars == Qt::Vertical ? static_cast<QBoxLayout*>(new QHBoxLayout(group))
                                              : new QVBoxLayout(group);
    for (const char* name : names)
        layout->addWidget(MakeControl(name, bars));
    if (bars == Qt::Horizontal) layout->addStretch(1);
    return group;
}

QString TXGEditorWindow::nothingToEdit() const {
    const TXGSelection selection = TXGEditorState::SelectionOf(kind_);
    // Empty means the controls are shown: either the form has no selection or the port has at
    // least one instance.
    if (selection == xsNone || State().Count(selection) > 0) return {};
    // Both arrays are indexed by the TXGSelection value 0-3, so they must follow the enum's order.
    static const char* const what[] = {"parts", "drum setups", "insertion effects", "A/D inputs"};
    static const char* const setting[] = {"XG Number of Parts", "XG Number of Drum Setups",
                                          "XG Number of Effects", "XG Number of AD Parts"};
    return QString(
               "The sound module of this port has no %1. Set \"%2\" of the port in the port "
               "settings (midioutputs.ini) when it has some.")
        .arg(what[selection], setting[selection]);
}

void TXGEditorWindow::fillPortBox() {
    // Without a PortNames function the box keeps its items.
    if (!environment_.PortNames) return;
    const QStringList names = environment_.PortNames();
    // Keeps the box quiet while it is cleared, refilled and set to the port.
    const QSignalBlocker quiet(portBox_);
    portBox_->clear();
    portBox_->addItems(names);
    portBox_->setCurrentIndex(State().Port());
}

void TXGEditorWindow::fillSelectionBox() {
    if (!selectionBox_) return;
    const TXGSelection selection = TXGEditorState::SelectionOf(kind_);
    const QSignalBlocker quiet(selectionBox_);
    selectionBox_->clear();
    const QString name = selectionName(selection);
    // Part items carry PartName; the others are numbered from 1, e.g. "Drum Setup 1".
    for (int i = 0; i < State().Count(selection); ++i)
        selectionBox_->addItem(selection == xsPart ? QString::fromStdString(State().PartName(i))
                                                   : QString("%1 %2").arg(name).arg(i + 1));
    selectionBox_->setCurrentIndex(State().Selection(selection));
    // Disabled when the port has none, leaving the box empty.
    selectionBox_->setEnabled(selectionBox_->count() > 0);
}

void TXGEditorWindow::AdaptToPort() {
    fillPortBox();
    fillSelectionBox();
    const QString nothing = nothingToEdit();
    nothing_->setText(nothing);
    nothing_->setVisible(!nothing.isEmpty());
    bodyWidget_->setVisible(nothing.isEmpty());
}

void TXGEditorWindow::showEvent(QShowEvent* event) {
    // Every show brings the boxes and the notice up to date before the window appears.
    AdaptToPort();
    QWidget::showEvent(event);
}

void TXGEditorWindow::changeEvent(QEvent* event) {
    // ActivationChange comes both on gaining and on losing the front; only gaining it is reported.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) emit Activated(kind_);
    QWidget::changeEvent(event);
}

void TXGEditorWindow::closeEvent(QCloseEvent* event) {
    // Closed goes out before the widget closes, so the manager can bring the main window's state
    // back.
    emit Closed(kind_);
    QWidget::closeEvent(event);
}

}  // namespace cadenzo
