#pragma once
// The dialog of one channel message: its time and its message in the message-data control.
// The controller editor opens it locked, so that only the time and the data bytes change.

#include "apps/cadenzo/dialogs/EventDlgBase.h"

class QLabel;

namespace cadenzo {

class TMidiDataEdit;

class TMidiEventDlg : public TEventDlgBase {
    Q_OBJECT
public:
    explicit TMidiEventDlg(const TMidiSeq& seq, QWidget* parent = nullptr);
    ~TMidiEventDlg() override;

    TMidiDataEdit* DataEdit() const { return data_; }
    void SetLocked(bool locked);

protected:
    void showFields() override;
    void storeFields() override;

private:
    void statusChanged();

    std::unique_ptr<TTrackEvent> event_;
    TMidiDataEdit* data_;
    QLabel* notice_;
};

}  // namespace cadenzo
