#pragma once
// "XG System": Master Tune (a number and a bar, 0-2047, one step a tenth of a cent, sent as
// one four-byte change), Master Volume, Master Attenuator, Transpose and "Drum Part Protect
// Mode".

#include "apps/cadenzo/xg/XGEditorWindow.h"

namespace cadenzo {

class TXGSystemForm : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGSystemForm(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace cadenzo
