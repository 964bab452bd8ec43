/*
 * Shows a list of numeric rows (TGridRows) on a drawn canvas, with one slider per row, and a spin
 * box below for the current row. Every edit path (mouse drag, double-click, keys, spin box) writes
 * through the rows object and then calls Refresh. Refresh clamps the current row, resizes the
 * canvas to the row count and reloads the spin box. The grid also subscribes to the rows, so
 * changes made from elsewhere refresh it too. TParameterGrid owns the rows of one effect's
 * parameters and calls Detach before they are destroyed.
 */
#include "apps/cadenzo/xg/XGGrid.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "apps/cadenzo/xg/XGControls.h"
#include "apps/cadenzo/xg/XGValueSource.h"

namespace cadenzo {

// The drawn rows: a header, then one row per value. Columns: name, value text, slider.
class TXGGridCanvas : public QWidget {
public:
    explicit TXGGridCanvas(TXGGrid& grid) : grid_(grid) {
        setFocusPolicy(Qt::StrongFocus);
        setProperty(TakesDefaultKey, true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Each row, header included, is one font line plus 8 pixels high; data row r starts at (r + 1)
    // * rowHeight().
    int rowHeight() const { return fontMetrics().height() + 8; }
    // Column widths come from sample texts, so they scale with the font.
    int nameWidth() const {
        return fontMetrics().horizontalAdvance("Cutoff Frequency Offset") + 16;
    }
    int valueWidth() const { return fontMetrics().horizontalAdvance("Wet 63.5 ms  ") + 16; }
    // The slider sits after the name and value columns, 2 pixels inside its row, and stays at
    // least 40 wide even on a narrow canvas.
    QRect sliderRect(int row) const {
        const int x = nameWidth() + valueWidth();
        return {x + 8, (row + 1) * rowHeight() + 2, std::max(40, width() - x - 16),
                rowHeight() - 4};
    }
    int rowAt(int y) const {
        // Integer division maps y to a row. For example, with rowHeight 24, y = 50 gives 50/24 - 1
        // = 1, the second row. The header and any y past the last row give -1.
        const int row = y / rowHeight() - 1;
        return row >= 0 && row < grid_.Rows().Count() ? row : -1;
    }
    QSize sizeHint() const override {
        // The height counts at least one row besides the header, plus one pixel for the last
        // separator line, so an empty grid keeps its size.
        return {nameWidth() + valueWidth() + 220,
                (std::max(grid_.Rows().Count(), 1) + 1) * rowHeight() + 1};
    }
    QSize minimumSizeHint() const override {
        return {nameWidth() + valueWidth() + 100, sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        const TGridRows& rows = grid_.Rows();
        const int h = rowHeight(), nameW = nameWidth(), valueW = valueWidth();
        p.fillRect(rect(), pal.base());
        // Header.
        p.fillRect(QRect(0, 0, width(), h), pal.button());
        p.setPen(pal.buttonText().color());
        p.drawText(QRect(6, 0, nameW - 6, h), Qt::AlignVCenter, "Name");
        p.drawText(QRect(nameW + 6, 0, valueW - 6, h), Qt::AlignVCenter, "Value");
        for (int row = 0; row < rows.Count(); ++row) {
            const int y = (row + 1) * h;
            const bool isDefault = rows.IsDefault(row);
            const QRect valueCell(nameW, y, valueW, h);
            // A row whose value is its default has its value cell highlighted.
            if (isDefault) p.fillRect(valueCell, pal.highlight());
            p.setPen(pal.text().color());
            p.drawText(QRect(6, y, nameW - 6, h), Qt::AlignVCenter,
                       QString::fromStdString(rows.Name(row)));
            p.setPen(isDefault ? pal.highlightedText().color() : pal.text().color());
            p.drawText(valueCell.adjusted(6, 0, 0, 0), Qt::AlignVCenter,
                       QString::fromStdString(rows.Text(row)));
            // The slider: a groove and a handle at the value's place in the range.
            const QRect groove = sliderRect(row);
            p.setPen(pal.mid().color());
            p.setBrush(pal.window());
            p.drawRect(groove.adjusted(0, groove.height() / 2 - 2, 0, -groove.height() / 2 + 2));
            // The handle is centred at FractionOf's share of the groove width. For example, 0.5 on
            // a 200-pixel groove puts its 8-pixel body 100 pixels in.
            const int x = groove.left() + static_cast<int>(rows.FractionOf(row) * groove.width());
            // The current row's handle is highlighted only while the canvas has focus, which is
            // why focus changes repaint.
            p.setBrush(row == grid_.CurrentRow() && hasFocus() ? pal.highlight() : pal.button());
            p.setPen(pal.dark().color());
            p.drawRect(QRect(x - 4, groove.top(), 8, groove.height()));
            p.setPen(pal.midlight().color());
            p.drawLine(0, y + h - 1, width(), y + h - 1);
        }
        if (hasFocus() && rows.Count() > 0) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = QRect(0, (grid_.CurrentRow() + 1) * h, width(), h);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        const int row = rowAt(event->position().toPoint().y());
        if (row < 0) return;
        grid_.SetCurrentRow(row);
        // Dragging starts only with the left button, at most 6 pixels left of the slider or
        // further right. A press on the name or value only selects the row.
        dragging_ = event->button() == Qt::LeftButton &&
                    event->position().x() >= sliderRect(row).left() - 6;
        if (dragging_) drag(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragging_) drag(event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const int row = rowAt(event->position().toPoint().y());
        if (row < 0) return;
        grid_.SetCurrentRow(row);
        // A double-click resets the row under the pointer through Reset, then repaints.
        grid_.Rows().Reset(row);
        grid_.Refresh();
    }
    void keyPressEvent(QKeyEvent* event) override {
        TGridRows& rows = grid_.Rows();
        const int row = grid_.CurrentRow();
        // With no rows there is no current row to step, so all keys go to QWidget.
        if (rows.Count() == 0) return QWidget::keyPressEvent(event);
        // A page is a tenth of the row's range, at least 1. For example, a 0..127 range gives 12.
        const int page = std::max(1, (rows.Max(row) - rows.Min(row)) / 10);
        switch (event->key()) {
            case Qt::Key_Up:
                // SetCurrentRow clamps, so Up on the first row and Down on the last leave the row
                // unchanged.
                grid_.SetCurrentRow(row - 1);
                break;
            case Qt::Key_Down:
                grid_.SetCurrentRow(row + 1);
                break;
            case Qt::Key_Left:
            case Qt::Key_Minus:
                rows.Step(row, -1);
                break;
            case Qt::Key_Right:
            case Qt::Key_Plus:
                rows.Step(row, 1);
                break;
            case Qt::Key_PageDown:
                rows.Step(row, -page);
                break;
            case Qt::Key_PageUp:
                rows.Step(row, page);
                break;
            case Qt::Key_Home:
                rows.Store(row, rows.Min(row));
                break;
            case Qt::Key_End:
                rows.Store(row, rows.Max(row));
                break;
            case Qt::Key_D:
                rows.Reset(row);
                break;
            default:
                return QWidget::keyPressEvent(event);
        }
        // This is reached only for handled keys; unhandled ones have already returned to QWidget.
        grid_.Refresh();
    }
    void focusInEvent(QFocusEvent* event) override {
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    void drag(double x) {
        const int row = grid_.CurrentRow();
        const QRect groove = sliderRect(row);
        // The groove's divisor is at least 1, so a zero-width groove cannot divide by zero. For
        // example, a groove at 300 and 200 wide with x = 350 gives 0.25. Values outside 0..1 go to
        // ValueAtFraction unclamped.
        const double fraction = (x - groove.left()) / std::max(1, groove.width());
        TGridRows& rows = grid_.Rows();
        const int value = rows.ValueAtFraction(row, fraction);
        // Stores only on a real change, so motion within one value's span writes nothing.
        if (value != rows.Value(row)) rows.Store(row, value);
        grid_.Refresh();
    }

    TXGGrid& grid_;
    bool dragging_ = false;
};

TXGGrid::TXGGrid(TGridRows& rows, QWidget* parent)
    : QWidget(parent),
      rows_(rows),
      canvas_(new TXGGridCanvas(*this)),
      currentName_(new QLabel),
      spin_(new QSpinBox),
      currentText_(new QLabel) {
    canvas_->setObjectName("gridCanvas");
    spin_->setObjectName("gridSpin");
    // With keyboard tracking off, typed digits store once, on Enter or on losing focus, not on
    // each keystroke.
    spin_->setKeyboardTracking(false);
    spin_->setAccelerated(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    auto* current = new QHBoxLayout;
    current->addWidget(currentName_);
    current->addWidget(spin_);
    current->addWidget(currentText_, 1);
    layout->addLayout(current);
    currentName_->setBuddy(spin_);
    // Focus given to the grid goes to the canvas, which handles the keys.
    setFocusProxy(canvas_);
    connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
        // refreshing_ blocks the valueChanged signals that refreshSpin's own setRange and setValue
        // emit, which would otherwise store the value back and refresh again.
        if (refreshing_ || current_ >= rows_.Count()) return;
        rows_.Store(current_, value);
        Refresh();
    });
    // The subscription lives in changes_, so refreshes from outside edits last as long as the
    // grid.
    changes_ = rows_.Subscribe([this] { Refresh(); });
    Refresh();
}

TXGGrid::~TXGGrid() = default;

QWidget* TXGGrid::Canvas() const {
    return canvas_;
}

void TXGGrid::SetCurrentRow(int row) {
    // The row is clamped into 0..Count-1, which is 0 when there are no rows.
    current_ = std::clamp(row, 0, std::max(0, rows_.Count() - 1));
    Refresh();
}

void TXGGrid::Refresh() {
    current_ = std::clamp(current_, 0, std::max(0, rows_.Count() - 1));
    // The row count may have changed, and the canvas's vertical policy is Fixed, so its size hint
    // and minimum height are renewed here.
    canvas_->updateGeometry();
    canvas_->setMinimumHeight(canvas_->sizeHint().height());
    canvas_->update();
    refreshSpin();
}

void TXGGrid::refreshSpin() {
    refreshing_ = true;
    const bool any = rows_.Count() > 0;
    spin_->setEnabled(any);
    if (any) {
        // The range is set before the value so setValue is not clamped to the previous row's
        // range.
        spin_->setRange(rows_.Min(current_), rows_.Max(current_));
        spin_->setValue(rows_.Value(current_));
        currentName_->setText(QString::fromStdString(rows_.Name(current_)) + ":");
        currentText_->setText(QString::fromStdString(rows_.Text(current_)));
    } else {
        currentName_->setText("No parameters");
        currentText_->clear();
    }
    refreshing_ = false;
}

// --- effect parameters ------------------------------------------------------------------------

TParameterGrid::TParameterGrid(TXGValueSource& source, TEffectType effect, QWidget* parent)
    : TParameterGrid(std::make_unique<TEffectParamRows>(source, effect), parent) {}

// The base keeps a reference to the rows before effectRows_ takes ownership. The object itself
// does not move, so that reference stays valid.
TParameterGrid::TParameterGrid(std::unique_ptr<TEffectParamRows> rows, QWidget* parent)
    : TXGGrid(*rows, parent), effectRows_(std::move(rows)) {}

TParameterGrid::~TParameterGrid() {
    // Detach runs in the body while effectRows_, which the base holds by reference, still exists;
    // members are destroyed only after it.
    Detach();
}

}  // namespace cadenzo
