/*
 * Implements the track bar as a slider, a value label and an optional caption, laid out along the
 * bar's orientation. Storing, reading and text all go through the TParamBinding built from the
 * source and bound parameter. Slider moves pass through moved into the binding, which stores and
 * then emits Stored. Binding change notices call Refresh, which sets the slider back. moved
 * ignores slider changes while the binding reports Refreshing, so showing a value does not store
 * it again. An inverted bar maps between slider value v and position 127 - v in both directions.
 */
#include "apps/cadenzo/xg/XGTrackBar.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "apps/cadenzo/xg/XGControls.h"

namespace cadenzo {

TXGTrackBar::TXGTrackBar(TValueSource& source, const TBoundParam& bound, const QString& caption,
                         Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent),
      binding_(source, bound),
      slider_(new QSlider(orientation)),
      value_(new QLabel) {
    slider_->setObjectName("slider");
    // An inverted bar's slider moves over the stored values (127 minus the bar position), so
    // that it fills from the bottom and Up raises the value as on any other bar.
    if (bound.Invert)
        slider_->setRange(127 - bound.Max, 127 - bound.Min);
    else
        slider_->setRange(bound.Min, bound.Max);
    slider_->setSingleStep(1);
    // The page step is a sixteenth of the value count, at least 1. A 0..127 bar steps by 8; a 0..7
    // bar gives 0, which becomes 1.
    slider_->setPageStep(std::max(1, (bound.Max - bound.Min + 1) / 16));
    slider_->setFocusPolicy(Qt::StrongFocus);
    // The filter catches "d" before the slider sees it.
    slider_->installEventFilter(this);
    slider_->setProperty(TakesDefaultKey, true);
    value_->setObjectName("valueText");
    value_->setAlignment(orientation == Qt::Vertical ? Qt::AlignHCenter | Qt::AlignTop
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
    // Wide enough for the longest texts ("Right 63", "-12.5 cents"), so that nothing jumps.
    value_->setMinimumWidth(value_->fontMetrics().horizontalAdvance("Multipart 16  "));
    // The cast gives both branches of the conditional one type.
    auto* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                               : new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!caption.isEmpty()) {
        caption_ = new QLabel(caption);
        caption_->setObjectName("caption");
        // A mnemonic in the caption moves focus to the slider.
        caption_->setBuddy(slider_);
        if (orientation == Qt::Horizontal)
            caption_->setMinimumWidth(
                caption_->fontMetrics().horizontalAdvance("Velocity Sense Offset "));
        else
            caption_->setAlignment(Qt::AlignHCenter);
        layout->addWidget(caption_);
    }
    layout->addWidget(slider_, 1, orientation == Qt::Vertical ? Qt::AlignHCenter : Qt::Alignment());
    layout->addWidget(value_);
    if (orientation == Qt::Vertical)
        slider_->setMinimumHeight(110);
    else
        slider_->setMinimumWidth(150);
    // Focusing the bar focuses its slider, so keys reach the event filter.
    setFocusProxy(slider_);
    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { moved(binding_.Bound().Invert ? 127 - value : value); });
    // The subscription lives in changes_ and ends when the bar is destroyed.
    changes_ = binding_.OnChange([this] { Refresh(); });
    Refresh();
}

TXGTrackBar::~TXGTrackBar() = default;

void TXGTrackBar::Rebind(const TParamAddress& address) {
    binding_.Rebind(address);
    Refresh();
}

void TXGTrackBar::Refresh() {
    // Without the value, the bar is hidden and left as it is; the slider and text are touched only
    // when the value is available.
    available_ = binding_.Available();
    ShowIfAvailable(this, available_);
    if (!available_) return;
    binding_.Refresh([this](int position) {
        slider_->setValue(binding_.Bound().Invert ? 127 - position : position);
    });
    showText();
}

void TXGTrackBar::showText() {
    // The tooltip reads "Caption: text", or just the text when the bar has no caption.
    const QString text = QString::fromStdString(binding_.Text());
    value_->setText(text);
    const QString name = caption_ ? caption_->text() : QString();
    slider_->setToolTip(name.isEmpty() ? text : name + ": " + text);
}

void TXGTrackBar::moved(int position) {
    // A slider change caused by showing a stored value is not stored back.
    if (binding_.Refreshing()) return;
    if (!binding_.Moved(position)) {
        // Not taken (display only, or the window is not in front): show what is stored.
        Refresh();
        return;
    }
    showText();
    // Stored carries the value the binding gives for the position, not the raw slider value.
    emit Stored(binding_.ValueAt(position));
}

bool TXGTrackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is allowed; only Control or Alt stops the reset. Stored is emitted only when the
        // reset took effect, but the bar refreshes either way. The key is consumed, so the slider
        // never handles it.
        if (key->key() == Qt::Key_D &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (binding_.ResetToDefault()) emit Stored(binding_.Value());
            Refresh();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cadenzo
