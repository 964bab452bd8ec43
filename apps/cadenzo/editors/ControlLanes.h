#pragma once
// The controller lanes under the piano roll: one or more controller editors of one row each,
// each with a chooser of its controller and buttons to add a lane below it or to remove it.
// The first lane always stays; it keeps its controller while the track has events of it and
// otherwise shows the controller the track uses most. A lane added takes the next controller
// and the first lane's settings.

#include <QWidget>
#include <functional>
#include <vector>

#include "kit/Kit.h"

class QComboBox;
class QVBoxLayout;

namespace cadenzo {

class TClipboard;
class TMidiSeq;
class TSnap;
class TSqControlEdit;

class TControlLanes : public QWidget {
    Q_OBJECT
public:
    TControlLanes(TMidiSeq& seq, TSnap& snap, TClipboard& clipboard, QWidget* parent = nullptr);

    int Count() const { return static_cast<int>(lanes_.size()); }
    TSqControlEdit& Lane(int index) const { return *lanes_[static_cast<size_t>(index)].Edit; }
    // The control index a lane shows.
    int ControllerOf(int index) const;
    // The lane with the keyboard focus or the pointer over its rows; null for none.
    TSqControlEdit* FocusedLane() const;
    // The focused lane, else the first.
    TSqControlEdit& ActiveLane() const;
    void ForEach(const std::function<void(TSqControlEdit&)>& run) const;

    // A lane below lane after showing the controller (-1: the one after lane after's).
    void AddLane(int after, int controller = -1);
    // The lane goes (never the only one).
    void RemoveLane(int index);
    // Every lane's choices: the rows of the track's control kit (kept for the choosers); the
    // lanes' left margin.
    void SetControls(const TKit& controls, int leftMargin);
    void ChooseController(int index, int controller);

signals:
    // A lane was made (the page couples its time axis).
    void laneAdded(TSqControlEdit& lane);
    void statusText(const QString& text);

private:
    struct TLane {
        QWidget* Box = nullptr;
        QComboBox* Chooser = nullptr;
        TSqControlEdit* Edit = nullptr;
    };
    TLane makeLane();
    void fillChooser(QComboBox& chooser) const;
    int mostUsedController() const;
    int indexOf(const QWidget* box) const;

    TMidiSeq& seq_;
    TSnap& snap_;
    TClipboard& clipboard_;
    QVBoxLayout* layout_;
    std::vector<TLane> lanes_;
    TKit controls_;  // the rows the lanes choose from
    int leftMargin_ = 0;
};

}  // namespace cadenzo
