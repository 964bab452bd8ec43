/*
 * Lays out the two effect editor windows. Most controls come from the window's MakeControl by
 * object name, and this file only places them in groups and rows. Effect 1 adds buttons that build
 * a dialogue on the stack for one effect and hand it to RunDialog, which by default runs it
 * modally. Effect 2 embeds a parameter grid for the insertion effect in the window itself and
 * opens only the control-depth dialogue.
 */
#include "apps/cadenzo/xg/XGEffectForms.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "apps/cadenzo/xg/XGControls.h"
#include "apps/cadenzo/xg/XGEffectDialogs.h"
#include "apps/cadenzo/xg/XGGrid.h"

namespace cadenzo {
namespace {

// This is the default for RunDialog; it returns exec's result, Accepted or Rejected.
int runModal(QDialog& dialog) {
    return dialog.exec();
}

// A type box under its caption, with the buttons that open the type's dialogues beside it.
QWidget* typeRow(const QString& caption, QWidget* box, std::initializer_list<QWidget*> buttons) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // No margins, so the row's label and box line up with the group's other controls.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    layout->addWidget(label);
    // Stretch 1 gives the type box all spare width; the buttons keep their natural size.
    layout->addWidget(box, 1);
    for (QWidget* button : buttons)
        layout->addWidget(button);
    return row;
}

}  // namespace

// --- XG Effect 1 --------------------------------------------------------------------------------

TXGEffect1Form::TXGEffect1Form(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeEffect1, environment, parent), RunDialog(runModal) {
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    auto* reverb = new QGroupBox("Reverb");
    auto* reverbLayout = new QVBoxLayout(reverb);
    QPushButton* reverbParams = button("Parameters", "ReverbParametersButton");
    // The dialogue is built on each click, so its caption and grid show the type selected at that
    // moment.
    connect(reverbParams, &QPushButton::clicked, this, [this] { ShowParameters(e1reverb); });
    reverbLayout->addWidget(typeRow("Reverb Type", MakeControl("ReverbTypeBox"), {reverbParams}));
    reverbLayout->addWidget(MakeControl("TrackBar9"));
    reverbLayout->addWidget(MakeControl("TrackBar8"));
    left->addWidget(reverb);

    auto* chorus = new QGroupBox("Chorus");
    auto* chorusLayout = new QVBoxLayout(chorus);
    QPushButton* chorusParams = button("Parameters", "ChorusParametersButton");
    connect(chorusParams, &QPushButton::clicked, this, [this] { ShowParameters(e1chorus); });
    chorusLayout->addWidget(typeRow("Chorus Type", MakeControl("ChorusTypeBox"), {chorusParams}));
    chorusLayout->addWidget(MakeControl("TrackBar2"));
    chorusLayout->addWidget(MakeControl("TrackBar1"));
    chorusLayout->addWidget(MakeControl("TrackBar6"));
    left->addWidget(chorus);
    // The stretch keeps reverb and chorus at the top when the variation column is taller.
    left->addStretch(1);

    auto* variation = new QGroupBox("Variation");
    auto* variationLayout = new QVBoxLayout(variation);
    QPushButton* variationParams = button("Parameters", "VariationParametersButton");
    connect(variationParams, &QPushButton::clicked, this, [this] { ShowParameters(e1variation); });
    QPushButton* control = button("Control", "VariationControlButton");
    connect(control, &QPushButton::clicked, this, &TXGEffect1Form::ShowVariationControl);
    // The connection control is asked for with a horizontal orientation, unlike the other
    // controls.
    variationLayout->addWidget(MakeControl("VariationConnection", Qt::Horizontal));
    variationLayout->addWidget(
        typeRow("Variation Type", MakeControl("VariationTypeBox"), {variationParams, control}));
    variationLayout->addWidget(MakeControl("TrackBar4"));
    variationLayout->addWidget(MakeControl("TrackBar3"));
    variationLayout->addWidget(MakeControl("TrackBar7"));
    variationLayout->addWidget(MakeControl("TrackBar5"));
    variationLayout->addWidget(MakeControl("TrackBar10"));
    variationLayout->addWidget(Labelled("Variation Part", MakeControl("VariationPartBox")));
    variationLayout->addStretch(1);

    columns->addLayout(left, 1);
    // The window has two columns of equal stretch: reverb and chorus on the left, variation on the
    // right.
    columns->addWidget(variation, 1);
    Body()->addLayout(columns, 1);
    resize(1040, 470);
}

QPushButton* TXGEffect1Form::button(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    // With autoDefault off, the button does not become the default button that takes Enter when it
    // gains focus.
    button->setAutoDefault(false);
    return button;
}

void TXGEffect1Form::ShowParameters(TEffectType effect) {
    // The dialogue lives on the stack with this window as parent and is destroyed when this
    // returns, so RunDialog must be done with it by then.
    TEffectParamsDlg dialog(Source(), effect, this);
    RunDialog(dialog);
}

void TXGEffect1Form::ShowVariationControl() {
    TVariationControlDlg dialog(Source(), e1variation, this);
    RunDialog(dialog);
}

// --- XG Effect 2 --------------------------------------------------------------------------------

TXGEffect2Form::TXGEffect2Form(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeEffect2, environment, parent),
      RunDialog(runModal),
      grid_(new TParameterGrid(Source(), e2insertion)) {
    // grid_ is made in the initialiser list after the TXGEditorWindow base, whose Source() it
    // reads, so the source exists when the grid is built.
    grid_->setObjectName("ParameterGrid");
    auto* control = new QPushButton("Control");
    control->setObjectName("ControlButton");
    control->setAutoDefault(false);
    connect(control, &QPushButton::clicked, this, &TXGEffect2Form::ShowControl);
    Body()->addWidget(typeRow("Type", MakeControl("EffectTypeBox"), {control}));
    Body()->addWidget(Labelled("Part", MakeControl("PartBox")));
    auto* parameters = new QGroupBox("Parameters");
    auto* parametersLayout = new QVBoxLayout(parameters);
    parametersLayout->addWidget(grid_);
    // Stretch 1 gives the parameter grid any height the window gains.
    Body()->addWidget(parameters, 1);
    resize(720, 620);
}

void TXGEffect2Form::ShowControl() {
    // This is the same dialogue as Effect 1's variation control, here for the insertion effect.
    TVariationControlDlg dialog(Source(), e2insertion, this);
    RunDialog(dialog);
}

}  // namespace cadenzo
