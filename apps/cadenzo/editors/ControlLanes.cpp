/*
 * Keeps a column of controller-lane editors. Each lane shows a one-row kit under a chooser and add
 * and remove buttons. lanes_ and the vertical layout hold the lanes in the same order, so a vector
 * index is also the layout index. Until SetControls supplies the rows, the choosers are empty and
 * a lane's row comes from TKit::ControlRow. ChooseController builds each lane's one-row kit. New
 * lanes copy the first lane's snap, thinning, follow, track, zoom, origin and play position.
 */
#include "apps/cadenzo/editors/ControlLanes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "apps/cadenzo/editors/SqControlEdit.h"

namespace cadenzo {

TControlLanes::TControlLanes(TMidiSeq& seq, TSnap& snap, TClipboard& clipboard, QWidget* parent)
    : QWidget(parent), seq_(seq), snap_(snap), clipboard_(clipboard) {
    setObjectName("controlLanes");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    lanes_.push_back(makeLane());
    // The first lane carries fixed object names so it can be found by name. RemoveLane gives those
    // names to whichever lane becomes first.
    lanes_.front().Edit->setObjectName("controlLane");
    lanes_.front().Chooser->setObjectName("laneRow");
    layout_->addWidget(lanes_.front().Box);
}

// The chooser, "+" and "×" over the editor.
TControlLanes::TLane TControlLanes::makeLane() {
    TLane lane;
    // The widgets are made without a parent; the box is parented when it is put in the page's
    // layout.
    lane.Box = new QWidget;
    auto* column = new QVBoxLayout(lane.Box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    lane.Chooser = new QComboBox;
    lane.Chooser->setToolTip("The controller the lane shows");
    fillChooser(*lane.Chooser);
    head->addWidget(lane.Chooser, 1);
    auto* add = new QToolButton;
    add->setObjectName("addLane");
    add->setText("+");
    add->setToolTip("Another controller lane below this one");
    auto* remove = new QToolButton;
    remove->setObjectName("removeLane");
    remove->setText("×");
    remove->setToolTip("Remove this controller lane");
    head->addWidget(add);
    head->addWidget(remove);
    column->addLayout(head);
    lane.Edit = new TSqControlEdit(seq_, snap_);
    lane.Edit->SetFillHeight(true);
    lane.Edit->ShowRowNames = false;
    lane.Edit->Clipboard = &clipboard_;
    lane.Edit->setMinimumHeight(60);
    lane.Edit->SetLeftMargin(leftMargin_);
    column->addWidget(lane.Edit, 1);
    QWidget* box = lane.Box;
    TSqControlEdit* edit = lane.Edit;
    // The handlers capture the box, not an index, and look the index up when they run, because
    // adding or removing lanes shifts indexes. A box no longer listed gives -1, which
    // ChooseController and RemoveLane ignore and AddLane clamps to the last lane.
    connect(lane.Chooser, &QComboBox::activated, this, [this, box, chooser = lane.Chooser](int i) {
        ChooseController(indexOf(box), chooser->itemData(i).toInt());
    });
    connect(add, &QToolButton::clicked, this, [this, box] { AddLane(indexOf(box)); });
    connect(remove, &QToolButton::clicked, this, [this, box] { RemoveLane(indexOf(box)); });
    connect(edit, &TSqEditor::statusText, this, &TControlLanes::statusText);
    return lane;
}

int TControlLanes::indexOf(const QWidget* box) const {
    for (size_t i = 0; i < lanes_.size(); ++i)
        if (lanes_[i].Box == box) return static_cast<int>(i);
    return -1;
}

int TControlLanes::ControllerOf(int index) const {
    const TKit& kit = Lane(index).Kit();
    // A lane's controller is the value of its kit's first row; -1 when the kit has no rows.
    return kit.RowCount() > 0 ? kit.RowValue(0) : -1;
}

TSqControlEdit* TControlLanes::FocusedLane() const {
    for (const TLane& lane : lanes_)
        if (lane.Edit->hasFocus() || lane.Edit->PointerOverRows()) return lane.Edit;
    return nullptr;
}

TSqControlEdit& TControlLanes::ActiveLane() const {
    TSqControlEdit* focused = FocusedLane();
    return focused ? *focused : *lanes_.front().Edit;
}

void TControlLanes::ForEach(const std::function<void(TSqControlEdit&)>& run) const {
    for (const TLane& lane : lanes_)
        run(*lane.Edit);
}

void TControlLanes::AddLane(int after, int controller) {
    if (after < 0 || after >= Count()) after = Count() - 1;
    if (controller < 0) {
        // The controller after the one lane after shows, in the chooser's order.
        const QComboBox& chooser = *lanes_[static_cast<size_t>(after)].Chooser;
        // findData gives -1 when the current controller is not listed, so the new lane takes the
        // first item. With three items and the current one at index 2, it wraps to index 0. An
        // empty chooser falls back to controller 1.
        const int at = chooser.findData(ControllerOf(after));
        controller = chooser.count() > 0 ? chooser.itemData((at + 1) % chooser.count()).toInt() : 1;
    }
    TLane lane = makeLane();
    // The first lane's settings, which the options set.
    const TSqControlEdit& first = Lane(0);
    lane.Edit->ValueSnap = first.ValueSnap;
    lane.Edit->ValueSnapInterval = first.ValueSnapInterval;
    lane.Edit->ThinThresholdMs = first.ThinThresholdMs;
    lane.Edit->FollowPlay = first.FollowPlay;
    lane.Edit->SmoothFollow = first.SmoothFollow;
    lane.Edit->SetTrack(first.TrackIndex());
    lane.Edit->SetZoomShift(first.ZoomShift());
    lane.Edit->SetOrigin(first.Origin());
    lane.Edit->SetPlayPosition(first.PlayPosition());
    // The vector and the layout both get the lane at position after+1, keeping the two in step.
    lanes_.insert(lanes_.begin() + after + 1, lane);
    layout_->insertWidget(after + 1, lane.Box);
    ChooseController(after + 1, controller);
    emit laneAdded(*lane.Edit);
}

void TControlLanes::RemoveLane(int index) {
    if (Count() <= 1 || index < 0 || index >= Count()) return;
    TLane lane = lanes_[static_cast<size_t>(index)];
    lanes_.erase(lanes_.begin() + index);
    // deleteLater frees the box after the current event, since RemoveLane may be running inside a
    // handler of that box's own button. Hiding takes it off screen at once.
    lane.Box->deleteLater();
    lane.Box->hide();
    // The first lane takes the names the others do not have.
    lanes_.front().Edit->setObjectName("controlLane");
    lanes_.front().Chooser->setObjectName("laneRow");
}

void TControlLanes::fillChooser(QComboBox& chooser) const {
    chooser.clear();
    for (int row = 0; row < controls_.RowCount(); ++row)
        chooser.addItem(QString::fromStdString(controls_.RowName(row)), controls_.RowValue(row));
}

// The controller of which the track has the most events, -1 when it has none.
int TControlLanes::mostUsedController() const {
    const TSqControlEdit& first = Lane(0);
    int best = -1;
    size_t most = 0;
    for (int row = 0; row < controls_.RowCount(); ++row) {
        const size_t count = first.EventsOf(controls_.RowValue(row)).size();
        // The strict comparison keeps the earlier row on a tie. A track with no events of any row
        // leaves best at -1.
        if (count > most) {
            most = count;
            best = controls_.RowValue(row);
        }
    }
    return best;
}

void TControlLanes::SetControls(const TKit& controls, int leftMargin) {
    controls_ = controls;
    leftMargin_ = leftMargin;
    // The first lane's controller, or 1 if it has none, goes to any lane whose kit is empty.
    const int keep = ControllerOf(0) >= 0 ? ControllerOf(0) : 1;
    for (int i = 0; i < Count(); ++i) {
        const int controller = ControllerOf(i) >= 0 ? ControllerOf(i) : keep;
        fillChooser(*lanes_[static_cast<size_t>(i)].Chooser);
        Lane(i).SetLeftMargin(leftMargin);
        // Choosing again rebuilds the lane's one-row kit from the new rows, so the lane takes the
        // new kit's version of its row.
        ChooseController(i, controller);
    }
    // The first lane keeps its controller while the track has events of it.
    if (Lane(0).EventsOf(keep).empty()) {
        const int most = mostUsedController();
        if (most >= 0) ChooseController(0, most);
    }
}

void TControlLanes::ChooseController(int index, int controller) {
    if (index < 0 || index >= Count()) return;
    const TLane& lane = lanes_[static_cast<size_t>(index)];
    TKit one;
    one.Type = ktControls;
    const int row = controls_.RowOfValue(controller);
    // A controller missing from controls_ still gets a row from TKit::ControlRow, so a lane can
    // show any controller number.
    one.AddRow(row >= 0 ? controls_.Row(row) : TKit::ControlRow(controller));
    lane.Edit->SetKit(one);
    lane.Edit->SetLeftMargin(leftMargin_);
    const int at = lane.Chooser->findData(controller);
    // A controller absent from the chooser selects the chooser's first item, but the lane still
    // shows the requested controller.
    lane.Chooser->setCurrentIndex(std::max(0, at));
}

}  // namespace cadenzo
