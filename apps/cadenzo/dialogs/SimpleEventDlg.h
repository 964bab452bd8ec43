#pragma once
// The dialog of the small fixed meta events: sequence number, channel prefix and port (a
// number), end of track (the time only) and SMPTE offset (hours, minutes, seconds, frames and
// subframes).

#include "apps/cadenzo/dialogs/EventDlgBase.h"

#include <array>

class QLabel;
class QSpinBox;
class QStackedWidget;

namespace cadenzo {

class TMetaEvent;

class TSimpleEventDlg : public TEventDlgBase {
    Q_OBJECT
public:
    explicit TSimpleEventDlg(const TMidiSeq& seq, QWidget* parent = nullptr);
    ~TSimpleEventDlg() override;

    // Inserting a new event: the caption begins "New Meta ".
    void SetInserting(bool inserting);
    QSpinBox* NumberSpin() const { return number_; }
    QLabel* NumberLabel() const { return numberLabel_; }
    // Hour, minute, second, frame, subframe.
    QSpinBox* SmpteSpin(int part) const { return smpte_[static_cast<size_t>(part)]; }
    // The page on show: 0 the number, 1 nothing but the time, 2 the SMPTE offset.
    int Page() const;

protected:
    void showFields() override;
    void storeFields() override;

private:
    std::unique_ptr<TMetaEvent> event_;
    QStackedWidget* pages_;
    QLabel* numberLabel_;
    QSpinBox* number_;
    std::array<QSpinBox*, 5> smpte_{};
    bool inserting_ = false;
};

}  // namespace cadenzo
