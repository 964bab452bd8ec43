#include "apps/seqwidgets/OutputStatusPanel.h"

#include <QApplication>
#include <QMouseEvent>

#include "play/MidiOutputs.h"

namespace cadenzo {

TOutputStatusPanel::TOutputStatusPanel(QWidget* parent) : QLabel(parent) {
    setObjectName("outputStatus");
    setAutoFillBackground(true);
    setMinimumWidth(80);
    setAlignment(Qt::AlignCenter);
}

void TOutputStatusPanel::Follow(TMidiOutputs& outputs) {
    changed_ = outputs.Changed.Subscribe([this, &outputs] { Refresh(outputs); });
    errors_ =
        outputs.ErrorReported.Subscribe([this, &outputs](const TMMError&) { Refresh(outputs); });
    Refresh(outputs);
}

void TOutputStatusPanel::Refresh(const TMidiOutputs& outputs) {
    QString text, hint;
    QColor colour = QApplication::palette().color(QPalette::Button);
    const QString unavailable = QString::fromStdString(outputs.UnavailableText());
    if (outputs.IsOpen()) {
        text = "Open";
        hint = "Output Status - Open";
        colour = QColor(0, 200, 0);
        // Open, but a port was left out: the status says so and the hint says why.
        if (!unavailable.isEmpty()) {
            colour = QColor(255, 255, 0);
            hint += "\n" + unavailable;
        }
    } else if (!unavailable.isEmpty()) {
        // A device that cannot work here is an error like any other; the hint says which.
        text = "Error";
        colour = QColor(255, 0, 0);
        hint = "Output Status - " + unavailable;
    } else if (outputs.OpenState() == TMidiOutputs::osClosed) {
        text = "Closed";
        hint = "Output Status - Closed by application, click to open";
    } else {
        const TMMError& error = outputs.LastError();
        text = error.Code == 4 ? "Allocated" : "Error";
        colour = error.Code == 4 ? QColor(255, 255, 0) : QColor(255, 0, 0);
        hint = "Output Status - " + QString::fromStdString(outputs.ErrorText(error));
    }
    setText(text);
    setToolTip(hint);
    colour_ = colour;
    // A style sheet, since the palette of a label on a tool bar is the tool bar's to paint.
    setStyleSheet(QString("QLabel { background-color: %1; color: %2; padding: 1px 6px; }")
                      .arg(colour.name(), colour.lightness() > 128 ? "black" : "white"));
}

void TOutputStatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace cadenzo
