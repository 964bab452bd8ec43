#pragma once
// "XG Effect 1": the system effects reverb, chorus and variation (their types, returns, pans
// and sends, the variation's connection and part), each with its parameters in the "Effect
// Parameters" dialogue and the variation's control depths in "Variation Control".
// "XG Effect 2": the insertion effects of the port, one at a time: its type, the part it
// works on, its parameters in a grid and its control depths.

#include "apps/cadenzo/xg/XGEditorWindow.h"

class QPushButton;

namespace cadenzo {

class TParameterGrid;

class TXGEffect1Form : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGEffect1Form(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
    // The dialogues, as the buttons open them (modal). Replaceable so that tests can answer.
    std::function<int(QDialog& dialog)> RunDialog;
    void ShowParameters(TEffectType effect);
    void ShowVariationControl();

private:
    QPushButton* button(const QString& text, const QString& name);
};

class TXGEffect2Form : public TXGEditorWindow {
    Q_OBJECT
public:
    explicit TXGEffect2Form(TXGEditorEnvironment& environment, QWidget* parent = nullptr);
    std::function<int(QDialog& dialog)> RunDialog;
    void ShowControl();
    TParameterGrid* Grid() const { return grid_; }

private:
    TParameterGrid* grid_;
};

}  // namespace cadenzo
