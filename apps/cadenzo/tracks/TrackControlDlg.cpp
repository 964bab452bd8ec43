#include "apps/cadenzo/tracks/TrackControlDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace cadenzo {

TTrackControlDlg::TTrackControlDlg(const TTrackControl& column, bool isNew, QWidget* parent)
    : QDialog(parent),
      column_(column),
      caption_(new QLineEdit(QString::fromStdString(column.Caption))),
      controlType_(new QComboBox),
      controller_(new QComboBox),
      parameter_(new QSpinBox),
      displayType_(new QComboBox) {
    setWindowTitle(isNew ? "New Track Control Properties" : "Track Control Properties");
    // Every control type but the row number, in their order; the number column keeps its own.
    for (int type = 0; type < TrackControlTypeCount; ++type)
        if (type != tcnumber || column.ControlType == tcnumber)
            controlType_->addItem(type == tcnumber ? "#" : ControlTypeName(type), type);
    for (int index : OfferedControllers())
        controller_->addItem(QString::fromStdString(ControllerChoiceName(index)), index);
    // A controller that is not offered (a column from a file) is shown as it is.
    if (column.ControlType == tccontrol && controller_->findData(column.ControlIndex) < 0)
        controller_->addItem(QString::fromStdString(ControllerChoiceName(column.ControlIndex)),
                             column.ControlIndex);
    parameter_->setRange(0, 16383);
    parameter_->setValue(column.ControlType == tcrpn ? column.ControlIndex : 0);
    auto* form = new QFormLayout(this);
    form->addRow("Caption", caption_);
    form->addRow("Control Type", controlType_);
    form->addRow("Controller", controller_);
    form->addRow("RPN Number", parameter_);
    form->addRow("Display Type", displayType_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    controlType_->setCurrentIndex(std::max(0, controlType_->findData(int{column.ControlType})));
    controller_->setCurrentIndex(std::max(0, controller_->findData(column.ControlIndex)));
    controlTypeChosen();
    // A display type the control type does not allow (a column from a file) stays until the
    // user picks another.
    if (displayType_->findData(int{column.DisplayType}) < 0) {
        displayType_->addItem(DisplayTypeName(column.DisplayType), int{column.DisplayType});
        displayType_->setEnabled(true);
    }
    displayType_->setCurrentIndex(std::max(0, displayType_->findData(int{column.DisplayType})));
    connect(controlType_, &QComboBox::currentIndexChanged, this, [this] { controlTypeChosen(); });
}

void TTrackControlDlg::controlTypeChosen() {
    const auto type = static_cast<TTrackControlType>(controlType_->currentData().toInt());
    displayType_->clear();
    for (TControlDisplayType display : AllowedDisplayTypes(type))
        displayType_->addItem(DisplayTypeName(display), int{display});
    displayType_->setCurrentIndex(0);
    // A single allowed display type is fixed.
    displayType_->setEnabled(displayType_->count() > 1);
    controller_->setEnabled(type == tccontrol);
    parameter_->setEnabled(type == tcrpn);
}

TTrackControl TTrackControlDlg::Column() const {
    TTrackControl out = column_;
    out.Caption = caption_->text().toStdString();
    out.ControlType = static_cast<TTrackControlType>(controlType_->currentData().toInt());
    out.DisplayType = static_cast<TControlDisplayType>(displayType_->currentData().toInt());
    // The index only of the types that have one: what else a column holds stays as it was.
    if (out.ControlType == tccontrol)
        out.ControlIndex = controller_->currentData().toInt();
    else if (out.ControlType == tcrpn)
        out.ControlIndex = parameter_->value();
    else if (out.ControlType != column_.ControlType)
        out.ControlIndex = 0;
    // A column that shows something else is measured anew.
    if (out.ControlType != column_.ControlType || out.DisplayType != column_.DisplayType)
        out.ColumnWidth = 0;
    return out;
}

}  // namespace cadenzo
