#pragma once
// "XG A/D Part": one A/D input part of the port: its input gain, the A/D 1 and 2 stereo mode,
// voice, receive channel and switches, the assignable controllers and the mix.

#include "apps/cadenzo/xg/XGEditorWindow.h"

namespace cadenzo {

class TXGADPartForm : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGADPartForm(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace cadenzo
