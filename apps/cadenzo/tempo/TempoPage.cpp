/*
 * Stacks the ruler, the time-signature strip, the tempo editor and a horizontal scroll bar. The
 * tempo editor leads the shared time axis: its viewChanged copies zoom and origin to the strip and
 * refreshes the scroll bar. Moving the scroll bar sets the editor's origin. The syncing_ flag
 * stops the scroll bar's own updates from feeding back into the editor.
 */
#include "apps/cadenzo/tempo/TempoPage.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include "apps/cadenzo/editors/TimeRuler.h"
#include "apps/cadenzo/tempo/SqTempoEdit.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TTempoPage::TTempoPage(TMidiSeq& seq, const TSnap& snap, QWidget* parent)
    : QWidget(parent), seq_(seq) {
    signatures_ = new TSqTimeSigEdit(seq);
    tempo_ = new TSqTempoEdit(seq, snap);
    // The ruler reads its view from the tempo editor, so it follows the same zoom and scrolling.
    ruler_ = new TTimeRuler(seq.MetroTrack(), *tempo_);
    connect(ruler_, &TTimeRuler::positionChosen, this, &TTempoPage::playPositionChosen);
    hScroll_ = new QScrollBar(Qt::Horizontal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ruler_);
    layout->addWidget(signatures_);
    layout->addWidget(tempo_, 1);
    layout->addWidget(hScroll_);
    connect(tempo_, &TSqTempoEdit::statusText, this, &TTempoPage::statusText);
    connect(tempo_, &TSqTimeControl::viewChanged, this, [this] {
        signatures_->SetZoomShift(tempo_->ZoomShift());
        signatures_->SetOrigin(tempo_->Origin());
        syncScrollBar();
    });
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int value) {
        // Values the page sets itself while syncing are ignored.
        if (!syncing_) tempo_->SetOrigin(value);
    });
    syncScrollBar();
    offerCommands();
}

// All three time widgets show the same play position.
void TTempoPage::SetPlayPosition(int32_t tick) {
    tempo_->SetPlayPosition(tick);
    signatures_->SetPlayPosition(tick);
    ruler_->SetPlayPosition(tick);
}

void TTempoPage::syncScrollBar() {
    syncing_ = true;
    const int32_t visible = std::max(1, tempo_->VisibleEnd() - tempo_->VisibleStart());
    // The maximum is at least the current origin, so a view scrolled past the end of the song
    // still fits.
    hScroll_->setRange(0, std::max(seq_.EndOfSong(), tempo_->Origin()));
    hScroll_->setPageStep(visible);
    // An arrow click scrolls one sixteenth of the visible span, and always at least one tick.
    hScroll_->setSingleStep(std::max(1, visible / 16));
    hScroll_->setValue(tempo_->Origin());
    syncing_ = false;
}

// The page edits with the mouse and its own keys; Properties opens the dialog on the current
// tempo.
void TTempoPage::offerCommands() {
    // Properties acts on the tempo editor's current tempo.
    Offer(TEditCommand::Properties, [this] { tempo_->EditCurrent(); });
}

}  // namespace cadenzo
