#pragma once
// The snap settings frame: the grid interval, Nearest or Next, triplets, the offset and the
// shuffle of a snap setting. It edits a snap setting of its own; every change by the user
// writes all controls back into it and raises changed() (not while the frame is being filled).

#include <QWidget>

#include "core/Snap.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace cadenzo {

class TSnapSyncPage : public QWidget {
    Q_OBJECT
public:
    // notesOnly: only the four note intervals; allowCustom: "Custom" offered too.
    explicit TSnapSyncPage(bool notesOnly = false, bool allowCustom = false,
                           QWidget* parent = nullptr);

    void SetHideType(bool hide);
    void SetHideOffset(bool hide);

    // Fills the controls from a snap setting.
    void Load(const TSnap& snap);
    const TSnap& Snap() const { return snap_; }

signals:
    void changed();

private:
    void store();
    void showTriplets();

    TSnap snap_;
    bool notesOnly_;
    bool allowCustom_;
    bool filling_ = false;
    QComboBox* interval_;
    QGroupBox* typeGroup_;
    QButtonGroup* type_;
    QCheckBox* triplets_;
    QLabel* offsetLabel_;
    QLineEdit* offset_;
    QComboBox* shuffleInterval_;
    QSpinBox* shuffle_;
};

}  // namespace cadenzo
