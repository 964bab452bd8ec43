#pragma once
// TADSRControl: an envelope drawn as a line through its points, each point dragged with the
// mouse (its time left and right, its level up and down where it has one). The values are
// stored, and sent, when the mouse is released, each changed one once. From the keyboard,
// Space chooses the next point, Left and Right change its time, Up and Down its level (Page
// Up/Down by 8), "d" puts back its defaults. Below the drawing every value is shown as text.
// The geometry and what a drag changes are TEnvelope's.

#include <QWidget>

#include "apps/cadenzo/xg/Envelope.h"

namespace cadenzo {

class TADSRControl : public QWidget {
    Q_OBJECT
public:
    TADSRControl(TValueSource& source, TEnvelopeShape shape, const QString& caption,
                 QWidget* parent = nullptr);

    const TEnvelope& Envelope() const { return envelope_; }
    int CurrentPoint() const { return current_; }
    // Reads the stored values anew (a drag in progress is dropped).
    void Refresh();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect plotRect() const;
    QPointF toScreen(TUnitPoint point) const;
    TUnitPoint toUnit(QPointF point) const;
    // Stores the values that changed; shows the stored ones again when they were not taken.
    void store();
    void nextPoint(int direction);

    TValueSource& source_;
    TEnvelope envelope_;
    QString caption_;
    int current_ = -1;
    int dragging_ = -1;
    TListenerSubscription changes_;
};

}  // namespace cadenzo
