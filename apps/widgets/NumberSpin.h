#pragma once
// A number field with an up-down button whose arithmetic belongs to its owner: the field
// reports what the user types and each step, and shows whatever text the owner gives it,
// except while the user is typing in it. The message-data control builds its status, channel
// and data fields of it; the dialogs use it where a step is not simply plus or minus one.

#include <QAbstractSpinBox>

namespace cadenzo {

class TNumberSpin : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TNumberSpin(QWidget* parent = nullptr);

    // Shows the text unless the user is typing in the field.
    void ShowText(const QString& text);
    // Off: the field only steps (its text cannot be typed).
    void SetTypingAllowed(bool allowed);
    // Which of the two arrows work.
    void SetStepLimits(bool canStepUp, bool canStepDown);
    // True from the first typed character until the field is left or Enter is pressed.
    bool Typing() const { return typing_; }

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void stepped(int steps);
    void typed(const QString& text);
    // The user left the field after typing: time to show the value as it was taken.
    void typingFinished();

protected:
    StepEnabled stepEnabled() const override;

private:
    bool typing_ = false;
    StepEnabled limits_ = StepUpEnabled | StepDownEnabled;
};

}  // namespace cadenzo
