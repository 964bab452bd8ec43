/*
 * Builds the system window as one column, top to bottom. It holds the Master Tune group (a number
 * edit and a bar), a Master group of volume, attenuator and transpose bars, and the drum part
 * protect control. All are made by name, with a stretch at the bottom.
 */
#include "apps/cadenzo/xg/XGSystemForm.h"

#include <QBoxLayout>
#include <QGroupBox>

namespace cadenzo {

TXGSystemForm::TXGSystemForm(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeSystem, environment, parent) {
    auto* tune = new QGroupBox("Master Tune");
    auto* tuneLayout = new QVBoxLayout(tune);
    tuneLayout->addWidget(MakeControl("MasterTuneEdit"));
    tuneLayout->addWidget(MakeControl("MasterTuneBar"));
    Body()->addWidget(tune);
    Body()->addWidget(MakeGroup("Master", {"MasterVolumeBar", "AttenBar", "TransposeBar"}));
    Body()->addWidget(MakeControl("DrumPartProtectBox"));
    Body()->addStretch(1);
    resize(620, 380);
}

}  // namespace cadenzo
