#pragma once
// The main window's "Tempo" page: the ruler and the time-signature strip over the tempo editor,
// sharing one time axis, with a scroll bar for time. The window hands it the play position, which
// the editor follows.

#include <QWidget>
#include "apps/cadenzo/MainPage.h"

class QScrollBar;

namespace cadenzo {

class TMidiSeq;
class TSnap;
class TSqTempoEdit;
class TSqTimeSigEdit;
class TTimeRuler;

class TTempoPage : public QWidget, public TMainPage {
    Q_OBJECT
public:
    // snap: the program's snap grid, which the tempo editor follows while it is on.
    TTempoPage(TMidiSeq& seq, const TSnap& snap, QWidget* parent = nullptr);

    TSqTempoEdit& TempoEdit() const { return *tempo_; }
    TSqTimeSigEdit& TimeSigEdit() const { return *signatures_; }
    void SetPlayPosition(int32_t tick);
    TTimeRuler& Ruler() const { return *ruler_; }

    // The main window's page (TMainPage).
    TViewMode ViewMode() const override { return vmTempo; }
signals:
    void statusText(const QString& text);
    // A click on the ruler chose a play position (ticks).
    void playPositionChosen(int32_t tick);

private:
    void offerCommands();
    void syncScrollBar();

    TMidiSeq& seq_;
    TSqTimeSigEdit* signatures_;
    TSqTempoEdit* tempo_;
    TTimeRuler* ruler_;
    QScrollBar* hScroll_;
    bool syncing_ = false;
};

}  // namespace cadenzo
