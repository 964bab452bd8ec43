#pragma once
// The column dialog of the track grid: "New Track Control Properties" for a new column, "Track
// Control Properties" for an existing one. It edits the caption, the control type, the
// controller (for controller and RPN columns) and the display type, offering only the display
// types the control type allows.

#include <QDialog>

#include "apps/cadenzo/tracks/TrackControl.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace cadenzo {

class TTrackControlDlg : public QDialog {
    Q_OBJECT
public:
    TTrackControlDlg(const TTrackControl& column, bool isNew, QWidget* parent = nullptr);

    TTrackControl Column() const;
    QComboBox& ControlTypeBox() const { return *controlType_; }
    QComboBox& DisplayTypeBox() const { return *displayType_; }
    QComboBox& ControllerBox() const { return *controller_; }

private:
    void controlTypeChosen();

    TTrackControl column_;
    QLineEdit* caption_;
    QComboBox* controlType_;
    QComboBox* controller_;
    QSpinBox* parameter_;
    QComboBox* displayType_;
};

}  // namespace cadenzo
