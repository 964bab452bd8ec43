/*
 * Builds the Test Controls window's grid from a control kit. Each row whose value is a known
 * control kind gets three parts: a name label in the row's colours, a working control chosen by
 * its change type, and a label showing the value as text. Every control's signal goes through
 * setValue, which stores the value in rows_ and refreshes that row's label through ValueText.
 * ShowKit tears down and rebuilds the whole grid on each call, carrying values over by control
 * kind so that editing the kit does not reset what was set.
 */
#include "apps/quorra/TestControlsForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "apps/widgets/KitDrawing.h"
#include "core/ControlKinds.h"
#include "core/FileText.h"
#include "core/ValueDisplay.h"

namespace cadenzo {
namespace {

// Pitch bend takes 0..16383 and every other kind 0..127; defaults and kept values are capped at
// range − 1.
int rangeOf(int kind) {
    return kind == ckPitchBend ? 16384 : 128;
}

// The point a centred row's offset is counted from: 8192 for pitch bend, 8 for kind 126 and 64
// otherwise. It also serves as a centred slider's tick interval, so a tick falls on the centre.
int centreOf(int kind) {
    return kind == ckPitchBend ? 8192 : kind == 126 ? 8 : 64;
}

}  // namespace

// Qt::Window makes this a top-level window of its own though it has a parent; body_ sits in a
// resizable scroll area so that a long kit scrolls, and ShowKit fills it.
TTestControlsForm::TTestControlsForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("testControls");
    setWindowTitle("Test Controls");
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    body_ = new QWidget;
    scroll->setWidget(body_);
    layout->addWidget(scroll);
    resize(520, 560);
}

// Change types that name states come before the centred flag: an on/off row shows On from 64, and
// an on/off/half row shows Half for 32..95. Only after that does a centred row show its offset:
// value 70 with centre 64 gives "+6", 60 gives "-4", and 64 gives "0".
QString TTestControlsForm::ValueText(int row) const {
    const Row& r = rows_[static_cast<size_t>(row)];
    const int kind = r.Kit.Value;
    switch (r.Kit.ChangeType) {
        case ctOnOff:
            return r.Value >= 64 ? "On" : "Off";
        case ctOnOffHalf:
            return r.Value >= 96 ? "On" : r.Value >= 32 ? "Half" : "Off";
        case ctNote:
            return QString::fromStdString(TDisplaySettings{}.NoteName(r.Value));
        default:
            break;
    }
    if (r.Kit.Flags & rfCentred) {
        const int offset = r.Value - centreOf(kind);
        return offset > 0 ? QString("+%1").arg(offset) : QString::number(offset);
    }
    return QString::number(r.Value);
}

// The one path every control's signal takes, so the stored value and its label always change
// together.
void TTestControlsForm::setValue(size_t row, int value) {
    rows_[row].Value = value;
    rows_[row].Shown->setText(ValueText(static_cast<int>(row)));
}

void TTestControlsForm::ShowKit(const TKit& kit) {
    // The values set so far stay while the kit is being edited.
    std::map<int, int> previous;
    for (const Row& row : rows_)
        previous[row.Kit.Value] = row.Value;
    // The old layout has to go before a new QGridLayout can be set on body_; deleting the direct
    // children also drops their connections, which captured old row indexes.
    delete body_->layout();
    for (QWidget* child : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    rows_.clear();
    auto* grid = new QGridLayout(body_);
    grid->setColumnStretch(1, 1);
    // For any other kind of kit, rows_ stays empty, so RowCount is 0.
    if (kit.Type != ktControls) {
        grid->addWidget(new QLabel("Only a control kit has controls to test."), 0, 0);
        return;
    }
    rows_.reserve(static_cast<size_t>(kit.RowCount()));
    for (int i = 0; i < kit.RowCount(); ++i) {
        const TKitRow kitRow = kit.Row(i);
        // Rows outside the known control kinds get no line; index follows rows_ rather than i, so
        // grid lines and rows_ have no gaps between them.
        if (kitRow.Value < 0 || kitRow.Value >= ControlKindCount) continue;
        const size_t index = rows_.size();
        rows_.push_back(Row{kitRow});
        Row& row = rows_.back();
        const int range = rangeOf(kitRow.Value);
        const auto kept = previous.find(kitRow.Value);
        // A kept value wins over the default; a default of 200 on a 0..127 kind starts at 127.
        row.Value =
            std::min<int>(kept != previous.end() ? kept->second : kitRow.Default, range - 1);

        auto* name = new QLabel(QString::fromStdString(FileTextToUtf8(kitRow.Name)));
        name->setAutoFillBackground(true);
        QPalette colours = name->palette();
        colours.setColor(QPalette::Window, KitColour(kitRow.Background, palette()));
        colours.setColor(QPalette::WindowText, KitColour(kitRow.TextColour, palette()));
        name->setPalette(colours);
        name->setMargin(3);
        row.Shown = new QLabel;
        row.Shown->setMinimumWidth(50);

        QWidget* control = nullptr;
        // Each connection captures index rather than a reference to its Row, and the box's start
        // value is clamped into the field's own range.
        auto spin = [&](int low, int high) {
            auto* box = new QSpinBox;
            box->setRange(low, high);
            box->setValue(std::clamp(row.Value, low, high));
            connect(box, &QSpinBox::valueChanged, this,
                    [this, index](int v) { setValue(index, v); });
            return box;
        };
        switch (kitRow.ChangeType) {
            case ctDiscrete:
                control = spin(0, range - 1);
                control->setMaximumWidth(120);
                break;
            case ctNote:
                control = spin(0, 127);
                control->setMaximumWidth(120);
                break;
            // Checked sends 127 and unchecked sends 0; the start state uses the same threshold of
            // 64 that ValueText uses for On.
            case ctOnOff: {
                auto* box = new QCheckBox("On");
                box->setChecked(row.Value >= 64);
                connect(box, &QCheckBox::toggled, this,
                        [this, index](bool on) { setValue(index, on ? 127 : 0); });
                control = box;
                break;
            }
            case ctOnOffHalf: {
                control = new QWidget;
                auto* layout = new QHBoxLayout(control);
                layout->setContentsMargins(0, 0, 0, 0);
                const std::pair<const char*, int> states[] = {
                    {"Off", 0}, {"Half", 64}, {"On", 127}};
                // The three buttons share a parent, so they are exclusive. Each button toggles
                // both on and off, and only the one turned on sets the value, so one choice makes
                // one setValue.
                for (const auto& [text, value] : states) {
                    auto* button = new QRadioButton(text);
                    button->setChecked((value == 0 && row.Value < 32) ||
                                       (value == 64 && row.Value >= 32 && row.Value < 96) ||
                                       (value == 127 && row.Value >= 96));
                    const int v = value;
                    connect(button, &QRadioButton::toggled, this, [this, index, v](bool on) {
                        if (on) setValue(index, v);
                    });
                    layout->addWidget(button);
                }
                layout->addStretch(1);
                break;
            }
            case ctOneShot:
            case ctOneShotAndValue:
            case ctNoteAndValue: {
                // The button fires the value the field holds (the default for a plain one-shot).
                control = new QWidget;
                auto* layout = new QHBoxLayout(control);
                layout->setContentsMargins(0, 0, 0, 0);
                auto* button = new QPushButton("Send");
                layout->addWidget(button);
                QSpinBox* value = nullptr;
                if (kitRow.ChangeType != ctOneShot) {
                    value = spin(0, kitRow.ChangeType == ctNoteAndValue ? 127 : range - 1);
                    layout->addWidget(value);
                }
                layout->addStretch(1);
                // A plain one-shot has no field, so it resends the value the row already holds; "
                // sent" is written after setValue's text and replaces it.
                connect(button, &QPushButton::clicked, this, [this, index, value] {
                    const int v = value ? value->value() : rows_[index].Value;
                    setValue(index, v);
                    rows_[index].Shown->setText(ValueText(static_cast<int>(index)) + " sent");
                });
                break;
            }
            // Every remaining change type is a slider over the kind's whole range.
            default: {
                auto* slider = new QSlider(Qt::Horizontal);
                slider->setRange(0, range - 1);
                slider->setValue(row.Value);
                if (kitRow.Flags & rfCentred) {
                    slider->setTickPosition(QSlider::TicksBelow);
                    slider->setTickInterval(centreOf(kitRow.Value));
                }
                connect(slider, &QSlider::valueChanged, this,
                        [this, index](int v) { setValue(index, v); });
                control = slider;
                break;
            }
        }
        row.Control = control;
        const int line = static_cast<int>(index);
        grid->addWidget(name, line, 0);
        grid->addWidget(control, line, 1);
        grid->addWidget(row.Shown, line, 2);
        row.Shown->setText(ValueText(line));
    }
    // An empty stretching row after the last line keeps the lines at the top of the window.
    grid->setRowStretch(static_cast<int>(rows_.size()), 1);
}

}  // namespace cadenzo
