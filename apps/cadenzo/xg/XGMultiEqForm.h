#pragma once
// "XG Multi Eq": the EQ type (choosing one stores it and loads its preset into the bands,
// as the module does) and five bands, each with its gain, frequency and Q, and the shape of
// the lowest and highest band.

#include "apps/cadenzo/xg/XGEditorWindow.h"

namespace cadenzo {

class TXGMultiEqForm : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGMultiEqForm(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace cadenzo
