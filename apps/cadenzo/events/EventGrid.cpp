/*
 * A read-only table over TEventGridModel for the Events page. Every change of track or filter goes
 * through Rebuild, which rebuilds the model and puts the cursor back on the remembered event. If
 * that event is no longer listed, the cursor goes to the remembered row instead. remember records
 * the current event, its time and its row whenever the current index changes outside a rebuild.
 * Column widths come from sample texts, and the Data column's width sets how many SysEx bytes the
 * model shows.
 */
#include "apps/cadenzo/events/EventGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "apps/cadenzo/events/EventGridModel.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// Room a cell needs around its text (margins and the focus frame).
constexpr int kCellPadding = 12;

}  // namespace

TEventGrid::TEventGrid(TMidiSeq& seq, QWidget* parent)
    : QTableView(parent), model_(new TEventGridModel(seq, this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAlternatingRowColors(true);
    setCornerButtonEnabled(false);
    // Every row is one line of the same height: the view then never measures rows, whatever
    // the length of the track.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setUpColumns();
    // Only a resize of the Data column changes the SysEx byte count.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == TEventGridModel::colData) fitSysExBytes();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on a row without an event, such as the empty row, asks for nothing.
        if (model_->EventAt(index.row())) emit propertiesRequested();
    });
    Rebuild();
}

void TEventGrid::setUpColumns() {
    const QFontMetrics metrics = fontMetrics();
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(metrics.horizontalAdvance(QStringLiteral("Chan")) + kCellPadding);
    const QFontMetrics headerMetrics = header->fontMetrics();
    // The width is the larger of the sample and the title plus padding, with padding added once
    // more. Example: a sample of 80 px and a title of 30 px give max(80, 42) + 12 = 92.
    const auto fit = [&](int column, const QString& sample) {
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        const int width = std::max(metrics.horizontalAdvance(sample),
                                   headerMetrics.horizontalAdvance(title) + kCellPadding);
        header->resizeSection(column, width + kCellPadding);
    };
    fit(TEventGridModel::colTime, QStringLiteral(" 0000.00"));
    fit(TEventGridModel::colPosition, QStringLiteral("000.0.000  "));
    fit(TEventGridModel::colType, QStringLiteral("SysEx "));
    fit(TEventGridModel::colChannel, QStringLiteral("Chan"));
    fit(TEventGridModel::colDescription, QStringLiteral("Polyphonic Key Pressure C#10 127  "));
    // The Data column starts out wide enough for eight SysEx bytes.
    fit(TEventGridModel::colData, QStringLiteral("00 ").repeated(8));
    fitSysExBytes();
}

void TEventGrid::fitSysExBytes() {
    // Example: a 200 px column less 12 leaves 188 px. At 21 px per "00 " that is 8 bytes. perByte
    // is at least 1, so the division never divides by zero.
    const int width = horizontalHeader()->sectionSize(TEventGridModel::colData) - kCellPadding;
    const int perByte = std::max(1, fontMetrics().horizontalAdvance(QStringLiteral("00 ")));
    model_->SetSysExBytesShown(width / perByte);
}

void TEventGrid::SetTrack(int index) {
    TMidiSeq& seq = model_->Sequence();
    // The index is clamped to an existing track. With no tracks it becomes 0.
    const int track = std::clamp(index, 0, std::max(0, seq.TrackCount() - 1));
    // Another track starts at its first row, not at the row the last one was left on.
    if (track != TrackIndex()) remember(-1);
    model_->SetTrack(track);
    Rebuild();
}

void TEventGrid::SetFilterBit(int bit, bool on) {
    // Bits outside the filter's range are ignored.
    if (bit < 0 || bit >= EventFilterBitCount) return;
    model_->Filter().Set(bit, on);
    Rebuild();
}

void TEventGrid::SetChosenType(int which, const TChosenType& type) {
    (which == 0 ? model_->Filter().One : model_->Filter().Two) = type;
    Rebuild();
}

int TEventGrid::TrackIndex() const {
    return model_->TrackIndex();
}

TTrack* TEventGrid::Track() const {
    return model_->Track();
}

bool TEventGrid::FilterBit(int bit) const {
    return model_->Filter().Has(bit);
}

TChosenType TEventGrid::ChosenType(int which) const {
    return which == 0 ? model_->Filter().One : model_->Filter().Two;
}

void TEventGrid::Rebuild() {
    // The column is kept across the rebuild; with no current index it becomes 0.
    const int column = std::max(0, currentIndex().column());
    // The flag stops currentChanged from overwriting the memory with the index that exists while
    // the model resets.
    rebuilding_ = true;
    model_->Rebuild();
    int row = model_->RowOf(remembered_, rememberedTime_);
    // If the remembered event is gone, the remembered row is used, clamped: row 40 in a list of 25
    // rows becomes row 24.
    if (row < 0) row = std::clamp(rememberedRow_, 0, model_->rowCount() - 1);
    selectionModel()->setCurrentIndex(
        model_->index(row, column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rebuilding_ = false;
    // The settled row is stored so the next rebuild falls back to it.
    remember(row);
    scrollTo(currentIndex());
    // Emitted once per rebuild, even when the same event is still current.
    emit currentEventChanged();
}

void TEventGrid::remember(int row) {
    const TTrackEvent* e = model_->EventAt(row);
    remembered_ = e;
    rememberedTime_ = e ? e->Time : 0;
    // Negative rows are stored as 0.
    rememberedRow_ = std::max(0, row);
}

void TEventGrid::setCurrentRow(int row) {
    selectionModel()->setCurrentIndex(
        model_->index(row, std::max(0, currentIndex().column())),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(currentIndex());
}

TTrackEvent* TEventGrid::CurrentEvent() const {
    return model_->EventAt(currentIndex().row());
}

int TEventGrid::CurrentIndex() const {
    const TTrackEvent* e = CurrentEvent();
    const TTrack* track = Track();
    return e && track ? track->IndexOf(e) : -1;
}

void TEventGrid::SetCurrentEvent(TTrackEvent* event) {
    if (!event) return;
    const int row = model_->RowOf(event, event->Time);
    if (row >= 0) setCurrentRow(row);
}

std::vector<TTrackEvent*> TEventGrid::SelectedEvents() const {
    std::vector<int> rows;
    // Selection ranges can overlap and arrive in any order. Sorting and removing duplicates gives
    // each row once, in track order.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<TTrackEvent*> events;
    events.reserve(rows.size());
    for (int row : rows)
        if (TTrackEvent* e = model_->EventAt(row)) events.push_back(e);
    // With no selected event rows, the current event stands in for the selection.
    if (events.empty())
        if (TTrackEvent* e = CurrentEvent()) events.push_back(e);
    return events;
}

void TEventGrid::SelectAllRows() {
    selectAll();
}

void TEventGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // During Rebuild the memory and the signal are left to Rebuild itself.
    if (rebuilding_) return;
    remember(current.row());
    emit currentEventChanged();
}

void TEventGrid::updateGeometries() {
    QTableView::updateGeometries();
    fitSysExBytes();
}

void TEventGrid::keyPressEvent(QKeyEvent* event) {
    // Only Enter or Return with no modifier besides the keypad flag, and only on a row with an
    // event, asks for properties; every other key goes to the table's default handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && CurrentEvent()) {
        emit propertiesRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace cadenzo
