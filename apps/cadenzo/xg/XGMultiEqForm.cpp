/*
 * Builds the multi EQ window: an EQ type choice above five band columns placed side by side. Each
 * column holds a vertical gain bar, a frequency control and a Q control, with a shape choice added
 * on bands 1 and 5. Controls are made by name through MakeControl.
 */
#include "apps/cadenzo/xg/XGMultiEqForm.h"

#include <QBoxLayout>
#include <QGroupBox>

#include "apps/cadenzo/xg/XGControls.h"

namespace cadenzo {

TXGMultiEqForm::TXGMultiEqForm(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeMultiEq, environment, parent) {
    auto* type = static_cast<TXGChoiceBox*>(MakeControl("EqTypeBox"));
    Body()->addWidget(Labelled("EQ Type:", type));
    // The module takes a new type's preset into its bands without being told each band.
    connect(type, &TXGChoiceBox::Stored, this,
            [this](int value) { State().Memory().LoadEqPreset(value); });
    auto* bands = new QHBoxLayout;
    // Names are built from the band number; band 3 gives "Gain3Bar", "Freq3Edit" and "Q3Edit". The
    // byte arrays stay alive while constData() is passed on.
    for (int band = 1; band <= 5; ++band) {
        auto* group = new QGroupBox(QString("EQ %1").arg(band));
        auto* column = new QVBoxLayout(group);
        const QByteArray gain = QString("Gain%1Bar").arg(band).toUtf8();
        const QByteArray frequency = QString("Freq%1Edit").arg(band).toUtf8();
        const QByteArray q = QString("Q%1Edit").arg(band).toUtf8();
        // Stretch 1 gives the gain bar the column's spare height.
        column->addWidget(MakeControl(gain.constData(), Qt::Vertical), 1);
        column->addWidget(MakeControl(frequency.constData()));
        column->addWidget(MakeControl(q.constData()));
        if (band == 1 || band == 5)
            column->addWidget(
                Labelled("Shape", MakeControl(band == 1 ? "Shape1Box" : "Shape5Box")));
        bands->addWidget(group);
    }
    Body()->addLayout(bands, 1);
    resize(900, 440);
}

}  // namespace cadenzo
