#pragma once
// "QS300 Normal Voice": the frame of the QS300 voice editor, with the editors' button bar.

#include "apps/cadenzo/xg/XGEditorWindow.h"

namespace cadenzo {

class TQS300Form : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TQS300Form(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace cadenzo
