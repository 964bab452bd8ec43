#pragma once
// The kit editor's "Test Controls" window: the control rows of a kit as working controls, each
// as its change type behaves (a slider for a continuous value, a check box for on/off, a button
// for a one-shot, ...), starting at the row's default, with the value it would send beside it.
// The kit editor opens no MIDI port: the window shows how the rows will behave.

#include <QWidget>
#include <vector>

#include "kit/Kit.h"

class QGridLayout;
class QLabel;

namespace cadenzo {

class TTestControlsForm : public QWidget {
    Q_OBJECT
public:
    explicit TTestControlsForm(QWidget* parent);

    // Rebuilds the controls from the kit's rows; a controller keeps the value it was set to.
    void ShowKit(const TKit& kit);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The working control of a row and the value it holds now.
    QWidget* Control(int row) const { return rows_[static_cast<size_t>(row)].Control; }
    int Value(int row) const { return rows_[static_cast<size_t>(row)].Value; }
    QString ValueText(int row) const;

private:
    struct Row {
        TKitRow Kit;
        QWidget* Control = nullptr;
        QLabel* Shown = nullptr;
        int Value = 0;
    };
    void setValue(size_t row, int value);

    QWidget* body_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace cadenzo
