#pragma once
// TXGTrackBar: a track bar bound to one value of a value source (the XG memory, or a QS300
// voice for the voice editor's bars), with its caption and, beside it, the value as a
// musician reads it. Moving the bar stores the value and sends it; "d" puts back the default;
// the arrow keys and Page Up/Down step it. The bar is hidden where the module lacks the value.
// It refreshes itself from the source's notices; the logic is TParamBinding's.

#include <QWidget>
#include <memory>

#include "apps/cadenzo/xg/ParamBinding.h"

class QLabel;
class QSlider;

namespace cadenzo {

class TXGTrackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int XGTable READ XGTable)
    Q_PROPERTY(int XGTableOffset READ XGTableOffset)
    Q_PROPERTY(int XGDataSize READ XGDataSize)
    Q_PROPERTY(int XGParameterMethod READ XGParameterMethod)
    Q_PROPERTY(bool XGInvert READ XGInvert)
    Q_PROPERTY(bool XGInputOnly READ XGInputOnly)
public:
    // caption: shown above a vertical bar, left of a horizontal one (empty: none).
    TXGTrackBar(TValueSource& source, const TBoundParam& bound, const QString& caption,
                Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    ~TXGTrackBar() override;

    int XGTable() const { return binding_.Bound().Address.Table; }
    int XGTableOffset() const { return binding_.Bound().Address.Offset; }
    int XGDataSize() const { return binding_.Bound().Address.Size; }
    int XGParameterMethod() const { return binding_.Bound().Rule; }
    bool XGInvert() const { return binding_.Bound().Invert; }
    bool XGInputOnly() const { return binding_.Bound().InputOnly; }

    TParamBinding& Binding() { return binding_; }
    // The slider moves over the bar positions, or for an inverted bar over the stored values.
    QSlider* Slider() const { return slider_; }
    QLabel* ValueLabel() const { return value_; }
    QLabel* CaptionLabel() const { return caption_; }
    // Binds to another address and shows its value.
    void Rebind(const TParamAddress& address);
    // Shows the stored value (visible and enabled only where the module has it).
    void Refresh();
    // Whether the module has the value (the bar may still be on a hidden page).
    bool Available() const { return available_; }

signals:
    // The user moved the bar and its value was stored.
    void Stored(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moved(int position);
    void showText();

    TParamBinding binding_;
    QSlider* slider_;
    QLabel* caption_ = nullptr;
    QLabel* value_;
    bool available_ = true;
    TListenerSubscription changes_;
};

}  // namespace cadenzo
