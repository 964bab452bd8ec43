#pragma once
// The dialog of one text meta event (text, copyright, track name, lyric, marker, ...): its
// time and its text. The caption and the label name the meta type.

#include "apps/cadenzo/dialogs/EventDlgBase.h"

class QLabel;
class QPlainTextEdit;

namespace cadenzo {

class TStringEvent;

class TStringEventDlg : public TEventDlgBase {
    Q_OBJECT
public:
    explicit TStringEventDlg(const TMidiSeq& seq, QWidget* parent = nullptr);
    ~TStringEventDlg() override;

    // Inserting a new event: the caption begins "New Meta ".
    void SetInserting(bool inserting);
    QLabel* TypeLabel() const { return typeLabel_; }
    QPlainTextEdit* Memo() const { return memo_; }

protected:
    void showFields() override;
    void storeFields() override;

private:
    std::unique_ptr<TStringEvent> event_;
    QLabel* typeLabel_;
    QPlainTextEdit* memo_;
    bool inserting_ = false;
};

}  // namespace cadenzo
