/*
 * A spin box that keeps no value: typed text and steps go out as signals, and the owner sends back
 * the text to show with ShowText. typing_ is set by the user's edits and cleared by a step or by
 * the end of editing. While it is set, ShowText leaves the user's text alone.
 */
#include "apps/widgets/NumberSpin.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace cadenzo {

TNumberSpin::TNumberSpin(QWidget* parent) : QAbstractSpinBox(parent) {
    setAccelerated(false);
    // textEdited fires only for the user's edits, not for ShowText's setText, so the owner's text
    // never sets typing_.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        typing_ = true;
        emit typed(text);
    });
    // The end of editing without any typing emits nothing.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        if (!typing_) return;
        typing_ = false;
        emit typingFinished();
    });
}

void TNumberSpin::ShowText(const QString& text) {
    // Identical text is not set again, so the line edit is not reset needlessly.
    if (typing_ || lineEdit()->text() == text) return;
    lineEdit()->setText(text);
}

void TNumberSpin::SetTypingAllowed(bool allowed) {
    // The line edit's own read-only flag: the spin box's would stop the arrows too.
    lineEdit()->setReadOnly(!allowed);
}

void TNumberSpin::SetStepLimits(bool canStepUp, bool canStepDown) {
    StepEnabled limits = StepNone;
    if (canStepUp) limits |= StepUpEnabled;
    if (canStepDown) limits |= StepDownEnabled;
    if (limits == limits_) return;
    limits_ = limits;
    update();
}

QAbstractSpinBox::StepEnabled TNumberSpin::stepEnabled() const {
    // A disabled field offers neither arrow, whatever the limits say.
    return isEnabled() ? limits_ : StepNone;
}

void TNumberSpin::stepBy(int steps) {
    // A step ends any typing: the owner's value replaces the typed text.
    typing_ = false;
    emit stepped(steps);
}

QSize TNumberSpin::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The width fits "$FFFF" plus 6 pixels whatever the current text is; the style then adds the
    // frame and the buttons.
    const QSize contents(metrics.horizontalAdvance(QStringLiteral("$FFFF")) + 6,
                         lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
}

}  // namespace cadenzo
