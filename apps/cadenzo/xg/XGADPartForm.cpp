/*
 * Lays out the A/D part editor. The left column holds the input gain and stereo mode side by side,
 * the voice group, a Receive box with the channel, switches and both controller numbers, and then
 * a stretch. The right column is a Mix group of six bars. Every control name used here matches a
 * row of the A/D part table built in XGControlTables.cpp.
 */
#include "apps/cadenzo/xg/XGADPartForm.h"

#include <QBoxLayout>
#include <QGroupBox>

#include "apps/cadenzo/xg/XGControls.h"

namespace cadenzo {

TXGADPartForm::TXGADPartForm(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeADPart, environment, parent) {
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* input = new QHBoxLayout;
    input->addWidget(MakeControl("InputGainGroup"));
    input->addWidget(MakeControl("StereoModeGroup"));
    left->addLayout(input);
    left->addWidget(MakeGroup("Voice", {"BankMSBEdit", "BankLSBEdit", "ProgramEdit"}));
    auto* receive = new QGroupBox("Receive");
    auto* receiveLayout = new QVBoxLayout(receive);
    receiveLayout->addWidget(Labelled("Receive Channel", MakeControl("ReceiveChannelBox")));
    for (const char* name : {"RcvProgramChangeBox", "RcvControlChangeBox", "RcvVolumeBox",
                             "RcvPanBox", "RcvExpressionBox", "RcvBankSelectBox"})
        receiveLayout->addWidget(MakeControl(name));
    receiveLayout->addWidget(MakeControl("AC1NumberEdit"));
    receiveLayout->addWidget(MakeControl("AC2NumberEdit"));
    left->addWidget(receive);
    // The stretch keeps the left groups packed at the top when the window is taller than they
    // need.
    left->addStretch(1);
    columns->addLayout(left);
    // Stretch factor 1 gives the Mix column all the width the left column leaves over.
    columns->addWidget(MakeGroup("Mix", {"VolumeBar", "PanBar", "DryBar", "ChorusBar", "ReverbBar",
                                         "VariationBar"}),
                       1);
    Body()->addLayout(columns, 1);
    resize(900, 520);
}

}  // namespace cadenzo
