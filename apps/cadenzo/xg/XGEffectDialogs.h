#pragma once
// The two dialogues of the effect windows. "Effect Parameters" shows the parameters of an
// effect's current type in a TParameterGrid; every change is stored and sent at once.
// "Variation Control" sets the five control depths (modulation wheel, pitch bend, channel
// aftertouch, AC1, AC2) of the variation effect or of an insertion effect; OK stores and sends
// all five, Cancel nothing.

#include <QDialog>
#include <array>

#include "apps/cadenzo/xg/XGControlTables.h"

class QLabel;
class QSlider;

namespace cadenzo {

class TParameterGrid;
class TXGValueSource;

class TEffectParamsDlg : public QDialog {
    Q_OBJECT
public:
    TEffectParamsDlg(TXGValueSource& source, TEffectType effect, QWidget* parent = nullptr);
    TParameterGrid* Grid() const { return grid_; }
    // "Reverb Parameters for HALL 1".
    static QString Caption(const TXGValueSource& source, TEffectType effect);

private:
    TParameterGrid* grid_;
};

class TVariationControlDlg : public QDialog {
    Q_OBJECT
public:
    TVariationControlDlg(TXGValueSource& source, TEffectType effect, QWidget* parent = nullptr);
    QSlider* DepthBar(int depth) const { return bars_[static_cast<size_t>(depth)]; }
    // OK: the five depths into the memory, each sent.
    void accept() override;

private:
    TXGValueSource& source_;
    TEffectType effect_;
    std::array<QSlider*, XGControlDepthCount> bars_{};
    std::array<QLabel*, XGControlDepthCount> texts_{};
};

}  // namespace cadenzo
