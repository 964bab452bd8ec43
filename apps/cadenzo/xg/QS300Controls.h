#pragma once
// The bound controls of the "QS300 Normal Voice" window: TQSTrackBar (a track bar over one
// byte of the element shown, or the voice level), TElementGrid (every element parameter, or
// only those without a control of their own, by name with value text, byte and a slider), the
// three envelopes of an element, and the note boxes. All of them read and store through the
// window's TQS300ValueSource; a drag with the mouse sends the voice once, as the button is
// released (TQS300SendOnRelease).

#include <QObject>
#include <memory>

#include "apps/cadenzo/xg/ElementRows.h"
#include "apps/cadenzo/xg/Envelope.h"
#include "apps/cadenzo/xg/XGControls.h"
#include "apps/cadenzo/xg/XGGrid.h"
#include "apps/cadenzo/xg/XGTrackBar.h"

namespace cadenzo {

class TQS300ValueSource;

// Holds the source's sends while the left button is down on the watched widgets (and their
// children) and sends what is unsent as it is released.
class TQS300SendOnRelease : public QObject {
public:
    TQS300SendOnRelease(TQS300ValueSource& source, QObject* parent);
    void Watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TQS300ValueSource& source_;
};

// A track bar over one element parameter (QSEParam), or, with QSEParam -1, the voice level.
class TQSTrackBar : public TXGTrackBar {
    Q_OBJECT
    Q_PROPERTY(int QSEParam READ QSEParam)
public:
    // min, max: the bar's range (within the parameter's).
    TQSTrackBar(TQS300ValueSource& source, int param, int min, int max, const QString& caption,
                Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    int QSEParam() const { return param_; }

private:
    int param_;
};

class TElementGrid : public TXGGrid {
    Q_OBJECT
public:
    explicit TElementGrid(TQS300ValueSource& source, QWidget* parent = nullptr);
    ~TElementGrid() override;
    TElementRows& ElementRows() const { return *elementRows_; }
    // All parameters (with their bytes in hexadecimal), or only those the grid alone edits.
    void ShowAll(bool all);

private:
    TElementGrid(std::unique_ptr<TElementRows> rows, QWidget* parent);
    std::unique_ptr<TElementRows> elementRows_;
};

// The element's amplitude envelope: key-on delay, attack, decay 1 and 2 and release rates,
// decay 1 and 2 levels (element bytes 46-4C hexadecimal).
TEnvelopeShape QS300AmplitudeEnvelope();
// The filter and pitch envelopes: four rates and five levels each (FEG 30-38, PEG 18-20).
TEnvelopeShape QS300FilterEnvelope();
TEnvelopeShape QS300PitchEnvelope();

// The binding of an element parameter over its whole range (-1: the voice level, 0-127).
TBoundParam QS300Bound(int param);

// The 128 notes as the note boxes list them: "60 - C3".
std::vector<std::pair<int, std::string>> QS300NoteChoices(const TDisplaySettings* display);
// The values of a parameter with a small range by their value texts ("Sine", "Saw Up"...).
std::vector<std::pair<int, std::string>> QS300ValueChoices(int param,
                                                           const TDisplaySettings* display);

}  // namespace cadenzo
