#pragma once
// The output status panel of the programs that play (the sequencer and the key-map editor):
// whether the output ports are open, closed, taken by another program or failed, with the
// reason in its hint. It follows the ports itself: whenever they open, close or report an error
// to be shown, it shows their state. A click asks the program to take the ports (the panel does
// not itself).

#include <QLabel>

#include "core/Listeners.h"

namespace cadenzo {

class TMidiOutputs;

class TOutputStatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit TOutputStatusPanel(QWidget* parent = nullptr);

    // Shows the state of the ports now, and again at each of their changes.
    void Follow(TMidiOutputs& outputs);
    // Shows the state of the ports now.
    void Refresh(const TMidiOutputs& outputs);
    // The colour behind the text.
    QColor Colour() const { return colour_; }

signals:
    // A click on the panel (the program takes the ports when they are not open).
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor colour_;
    TListenerSubscription changed_, errors_;
};

}  // namespace cadenzo
