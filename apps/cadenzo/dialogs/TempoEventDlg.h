#pragma once
// The dialog of one tempo event: the tempo in beats per minute ("%.4g") and in microseconds
// per quarter note ("$" and hexadecimal); typing in one rewrites the other. OK is enabled only
// for a tempo that was read and lies between 4 and 9999 beats per minute.

#include "apps/cadenzo/dialogs/EventDlgBase.h"

class QLineEdit;

namespace cadenzo {

class TTempoEvent;

class TTempoEventDlg : public TEventDlgBase {
    Q_OBJECT
public:
    explicit TTempoEventDlg(const TMidiSeq& seq, QWidget* parent = nullptr);
    ~TTempoEventDlg() override;

    QLineEdit* BpmEdit() const { return bpm_; }
    QLineEdit* MicrosecondsEdit() const { return microseconds_; }

protected:
    void showFields() override;

private:
    void bpmTyped(const QString& text);
    void microsecondsTyped(const QString& text);
    void showBpm();
    void showMicroseconds();
    void updateOk();

    std::unique_ptr<TTempoEvent> event_;
    QLineEdit* bpm_;
    QLineEdit* microseconds_;
    bool read_ = true;
};

}  // namespace cadenzo
