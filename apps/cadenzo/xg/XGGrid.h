#pragma once
// TXGGrid: a drawn grid of named values, "Name", "Value" and a slider per row, with a number
// field for the current row. A value at its default is drawn in the highlight colours.
// Dragging in the slider column sets the value in proportion to the row's range; the number
// field, the Left and Right keys (Page Up/Down: a tenth of the range) step it; a double click
// or "d" puts back the default. Every change is stored and sent through the grid's rows
// (TGridRows). TParameterGrid shows the parameters of an effect's current type; the QS300
// window's element grid is another TXGGrid.

#include <QWidget>
#include <memory>

#include "apps/cadenzo/xg/GridRows.h"

class QLabel;
class QSpinBox;

namespace cadenzo {

class TXGGridCanvas;
class TXGValueSource;

class TXGGrid : public QWidget {
    Q_OBJECT
public:
    // rows: not owned; they outlive the grid.
    explicit TXGGrid(TGridRows& rows, QWidget* parent = nullptr);
    ~TXGGrid() override;

    TGridRows& Rows() const { return rows_; }
    int CurrentRow() const { return current_; }
    void SetCurrentRow(int row);
    // What the grid shows anew (the rows changed).
    void Refresh();
    QWidget* Canvas() const;
    QSpinBox* Spin() const { return spin_; }

protected:
    // Stops hearing the rows (before rows owned by a subclass go).
    void Detach() { changes_.Reset(); }

private:
    friend class TXGGridCanvas;
    void refreshSpin();

    TGridRows& rows_;
    TXGGridCanvas* canvas_;
    QLabel* currentName_;
    QSpinBox* spin_;
    QLabel* currentText_;
    int current_ = 0;
    bool refreshing_ = false;
    TListenerSubscription changes_;
};

class TParameterGrid : public TXGGrid {
    Q_OBJECT
public:
    TParameterGrid(TXGValueSource& source, TEffectType effect, QWidget* parent = nullptr);
    ~TParameterGrid() override;
    TEffectParamRows& EffectRows() const { return *effectRows_; }

private:
    // Made before the grid that shows them, freed after it.
    TParameterGrid(std::unique_ptr<TEffectParamRows> rows, QWidget* parent);
    std::unique_ptr<TEffectParamRows> effectRows_;
};

}  // namespace cadenzo
