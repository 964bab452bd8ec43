/*
 * Item delegate for the track grid. It draws value columns as a slider, a push button or a check
 * box, according to each column's display type, and falls back to the standard painting for other
 * cells. For editing it offers the default editor for names, a combo of output ports for devices,
 * and a spin box for spinner columns. Channel numbers are shown 1-based and stored 0-based.
 * PaintedCells counts every paint call across all instances.
 */
#include "apps/cadenzo/tracks/TrackCellDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QSpinBox>

#include "apps/cadenzo/tracks/TrackGridModel.h"
#include "play/MidiOutputs.h"

namespace cadenzo {
namespace {

// The cell's background and selection, without its text.
void paintBackground(QPainter* painter, const QStyleOptionViewItem& option, QStyle* style) {
    // The copy has no text, icon or display flag, so the style draws only the background and the
    // selection.
    QStyleOptionViewItem background(option);
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
}

}  // namespace

// A static counter, raised once per paint call for any cell.
long TTrackCellDelegate::PaintedCells = 0;

TTrackCellDelegate::TTrackCellDelegate(TTrackGridModel& model, TMidiOutputs& outputs,
                                       QObject* parent)
    : QStyledItemDelegate(parent), model_(model), outputs_(outputs) {}

QRect TTrackCellDelegate::SliderGroove(const QRect& cell) {
    // The value is written at the right end, beside the groove.
    return cell.adjusted(6, 0, -40, 0);
}

void TTrackCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    ++PaintedCells;
    const TTrackControl& column = model_.Column(index.column());
    const int value = index.data(TTrackGridModel::ValueRole).toInt();
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool valueColumn = column.ControlType == tcchannel || column.ControlType == tcdevice ||
                             column.ControlType == tccontrol || column.ControlType == tcrpn ||
                             IsPlaySwitch(column.ControlType);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (valueColumn && column.DisplayType == dtSlider) {
        paintBackground(painter, option, style);
        const QRect groove = SliderGroove(option.rect);
        const auto range = model_.RangeOf(index.column());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const int middle = groove.center().y();
        painter->setPen(QPen(option.palette.mid().color(), 3));
        painter->drawLine(groove.left(), middle, groove.right(), middle);
        if (value >= range.Low && range.High > range.Low) {
            // The handle position is proportional to the value. For a range of 0 to 127, value 64
            // and a groove 54 wide, it sits at left + 64·54/127 = left + 27 in integer arithmetic.
            // A value below Low or an empty range draws no handle.
            const int x =
                groove.left() + (value - range.Low) * groove.width() / (range.High - range.Low);
            const QRect handle(x - 4, option.rect.top() + 3, 8, option.rect.height() - 6);
            painter->setPen(option.palette.dark().color());
            painter->setBrush(option.palette.button());
            painter->drawRoundedRect(handle, 2, 2);
        }
        painter->setPen(option.palette.text().color());
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                          text);
        painter->restore();
        return;
    }
    if (valueColumn && (column.DisplayType == dtOnOff || column.DisplayType == dtOneShot) &&
        !(IsPlaySwitch(column.ControlType) && index.row() == 0)) {
        paintBackground(painter, option, style);
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(2, 2, -2, -2);
        button.text = text;
        // Play switches are on for any non-zero value. Other controls are on above 63, the usual
        // MIDI on/off split.
        const bool on = IsPlaySwitch(column.ControlType) ? value != 0 : value > 63;
        button.state = QStyle::State_Enabled | (on ? QStyle::State_Sunken : QStyle::State_Raised);
        button.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        return;
    }
    if (valueColumn && column.DisplayType == dtCheckBox) {
        paintBackground(painter, option, style);
        QStyleOptionButton box;
        box.rect = option.rect.adjusted(4, 0, 0, 0);
        const bool on = IsPlaySwitch(column.ControlType) ? value != 0 : value > 63;
        box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        box.text = text;
        style->drawControl(QStyle::CE_CheckBox, &box, painter, option.widget);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* TTrackCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const TTrackControl& column = model_.Column(index.column());
    if (column.ControlType == tcname)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (column.DisplayType == dtcombo && column.ControlType == tcdevice) {
        auto* box = new QComboBox(parent);
        // The combo's index is the stored device value, so the item order must match the port
        // order.
        for (const std::string& name : outputs_.PortDisplayNames())
            box->addItem(QString::fromStdString(name));
        return box;
    }
    if (column.DisplayType == dtSpinner) {
        auto* spin = new QSpinBox(parent);
        const auto range = model_.RangeOf(index.column());
        if (column.ControlType == tcchannel) {
            // Channels count from 1 here; what lies outside 1 to 16 is reverted.
            spin->setRange(0, 17);
        } else {
            spin->setRange(range.Low, range.High);
            // A negative lower bound shows as "none" at its lowest value.
            if (range.Low < 0) spin->setSpecialValueText("none");
        }
        return spin;
    }
    // Returning nullptr leaves all other cells without an editor.
    return nullptr;
}

void TTrackCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const TTrackControl& column = model_.Column(index.column());
    const int value = index.data(TTrackGridModel::ValueRole).toInt();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(value);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Stored channels are 0-based and shown 1-based, so 0 appears as 1.
        spin->setValue(column.ControlType == tcchannel ? value + 1 : value);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void TTrackCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    const TTrackControl& column = model_.Column(index.column());
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // An index of −1 (nothing chosen) writes nothing.
        if (box->currentIndex() >= 0) model->setData(index, box->currentIndex(), Qt::EditRole);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Commits any text still being typed before the value is read.
        spin->interpretText();
        const int value = spin->value();
        // The channel goes back to 0-based. Values outside the valid channels are left to the
        // model.
        model->setData(index, column.ControlType == tcchannel ? value - 1 : value, Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

}  // namespace cadenzo
