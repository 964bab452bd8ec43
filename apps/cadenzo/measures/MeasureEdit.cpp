/*
 * TMeasureGridModel presents a TMeasureCounts table as a Qt table model, with one row per track
 * and one column per measure. It also carries the overlays the view sets on it: the play-position
 * header, the red mismatch background, the origin of the header numbers, and the signature being
 * typed. TMeasureEdit is the table view on that model. It turns its cell selection into a
 * TMeasureRange through RangeOfCells and hands that range to the sequence's measure operations. It
 * recounts the model on each sequence change it subscribes to, then puts the selection back.
 * Digits and "/" typed into the conductor row collect into a pending signature, which Return or
 * moving to another column applies.
 */
#include "apps/cadenzo/measures/MeasureEdit.h"

#include <QAbstractButton>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>

#include "core/Errors.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"

namespace cadenzo {

// --- the table ------------------------------------------------------------------------------

TMeasureGridModel::TMeasureGridModel(const TMidiSeq& seq, QObject* parent)
    : QAbstractTableModel(parent), seq_(seq) {
    // Filling the table here lets the view select cell (0, 0) as soon as it has the model.
    Recount();
}

// The reset tells views that rows, columns and contents are all new. Columns never shrink: they
// are rounded up past the song's measure count plus one. With a ColumnStep of 16 and 20 measures,
// 21 needed gives 32 columns, and a shorter song later keeps all 32.
void TMeasureGridModel::Recount() {
    beginResetModel();
    counts_.Recount(seq_);
    trackNames_.clear();
    for (int t = 0; t < seq_.TrackCount(); ++t)
        trackNames_.push_back(QString::fromStdString(seq_.TrackDisplayName(t)));
    const int needed = counts_.MeasureCount() + 1;
    columns_ = std::max(columns_, (needed / ColumnStep + 1) * ColumnStep);
    endResetModel();
}

// Adds whole steps once the column reaches the last one, so the grid always keeps a column beyond
// it. With a step of 16 and 32 columns, column 31 adds 16, and column 50 adds 19 / 16 * 16 + 16 =
// 32, giving 64 columns.
void TMeasureGridModel::GrowTo(int column) {
    if (column < columns_ - 1) return;
    const int more = (column + 1 - columns_) / ColumnStep * ColumnStep + ColumnStep;
    beginInsertColumns({}, columns_, columns_ + more - 1);
    columns_ += more;
    endInsertColumns();
}

void TMeasureGridModel::SetPositionsFromZero(bool on) {
    fromZero_ = on;
    // Only the header labels depend on the origin, so only they are announced.
    emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void TMeasureGridModel::SetRedError(bool on) {
    redError_ = on;
    // Only the conductor row can turn red, so only row 0 is refreshed.
    emit dataChanged(index(0, 0), index(0, columns_ - 1));
}

void TMeasureGridModel::SetPlayMeasure(int measure) {
    if (measure == playMeasure_) return;
    const int old = playMeasure_;
    playMeasure_ = measure;
    // Both the column that loses the highlight and the one that gains it repaint. A value of -1,
    // or a measure past the grid, is skipped.
    for (const int m : {old, measure})
        if (m >= 0 && m < columns_) emit headerDataChanged(Qt::Horizontal, m, m);
}

void TMeasureGridModel::SetTyped(int measure, const QString& text) {
    const int old = typedMeasure_;
    // Empty text ends the typing with -1. Both the old and the new cell are refreshed, so the old
    // one shows its counts again.
    typedMeasure_ = text.isEmpty() ? -1 : measure;
    typed_ = text;
    for (const int m : {old, typedMeasure_})
        if (m >= 0 && m < columns_) emit dataChanged(index(0, m), index(0, m));
}

int TMeasureGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(trackNames_.size());
}

int TMeasureGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TMeasureGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Row and column are the track and the measure themselves; the +1 of grid cells belongs only
    // to TCellRect.
    const int track = index.row();
    const int measure = index.column();
    if (role == Qt::DisplayRole) {
        if (track == 0 && measure == typedMeasure_) return typed_;
        const int count = counts_.Count(track, measure);
        QString text = count > 0 ? QString::number(count) : QString();
        // The conductor row shows its count and its signature together, such as "2  3/4". A cell
        // with a count of 0 and no signature shows nothing.
        if (track == 0) {
            const std::string signature = counts_.SignatureText(measure);
            if (!signature.empty())
                text = text.isEmpty() ? QString::fromStdString(signature)
                                      : text + "  " + QString::fromStdString(signature);
        }
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    // The red background also needs SetRedError, but the tooltip appears on every cut-short
    // measure.
    if (role == Qt::BackgroundRole && track == 0 && redError_ && counts_.Mismatch(measure))
        return QColor(Qt::red);
    if (role == Qt::ToolTipRole && track == 0 && counts_.Mismatch(measure))
        return QString("The next time signature cuts this measure short");
    return {};
}

QVariant TMeasureGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return trackNames_[static_cast<size_t>(section)];
        return {};
    }
    if (role == Qt::DisplayRole) return QString::number(fromZero_ ? section : section + 1);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    // The play measure's header is shown as black on white.
    if (section == playMeasure_) {
        if (role == Qt::BackgroundRole) return QColor(Qt::white);
        if (role == Qt::ForegroundRole) return QColor(Qt::black);
    }
    return {};
}

// --- the view -------------------------------------------------------------------------------

TMeasureEdit::TMeasureEdit(TMidiSeq& seq, TClipboard& clipboard, QWidget* parent)
    : QTableView(parent), seq_(seq), clipboard_(clipboard) {
    model_ = new TMeasureGridModel(seq, this);
    setModel(model_);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setDefaultSectionSize(44);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setCornerButtonEnabled(true);
    // The corner button is taken as the first button child of the view. Its paint events are then
    // drawn by eventFilter.
    corner_ = findChild<QAbstractButton*>();
    if (corner_) corner_->installEventFilter(this);
    // The row header is made wide enough for the corner text above it, plus a 16-pixel margin.
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(CornerText) + 16);
    setCurrentIndex(model_->index(0, 0));
    changes_ = seq_.Subscribe([this](const TSequenceChange& change) { songChanged(change); });
}

// Paints the corner as a single header section labelled CornerText. Returning true stops the
// button's own painting; any other object or event goes to the base class.
bool TMeasureEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != corner_ || event->type() != QEvent::Paint)
        return QTableView::eventFilter(watched, event);
    QStylePainter painter(corner_);
    QStyleOptionHeader option;
    option.initFrom(corner_);
    option.rect = corner_->rect();
    option.text = CornerText;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.orientation = Qt::Horizontal;
    painter.drawControl(QStyle::CE_Header, option);
    return true;
}

void TMeasureEdit::songChanged(const TSequenceChange& change) {
    // A change with none of the Song, Tracks or Kinds flags set leaves the counts unchanged, so no
    // recount is done.
    if (!change.Song && !change.Tracks && !change.Kinds) return;
    // The range is read before the model reset drops the selection, so that Select can restore it.
    const TMeasureRange range = SelectedRange();
    // Putting the selection back is no choice of the user's: the song's current track stays.
    restoring_ = true;
    model_->Recount();
    Select(range);
    restoring_ = false;
}

// With no selected cell, the current cell stands for a one-cell range; an invalid current index of
// -1 becomes measure 0, track 0. Otherwise the bounding box of all selected cells is used. Indexes
// are shifted +1 into grid cells because RangeOfCells subtracts 1 again. A song without tracks
// yields a default TMeasureRange.
TMeasureRange TMeasureEdit::SelectedRange() const {
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    TCellRect rect;
    if (cells.isEmpty()) {
        const QModelIndex current = currentIndex();
        rect.FirstColumn = rect.LastColumn = std::max(0, current.column()) + 1;
        rect.FirstRow = rect.LastRow = std::max(0, current.row()) + 1;
    } else {
        // Starting from the extremes lets the first cell set all four bounds.
        rect.FirstColumn = rect.FirstRow = INT32_MAX;
        rect.LastColumn = rect.LastRow = -1;
        for (const QModelIndex& cell : cells) {
            rect.FirstColumn = std::min(rect.FirstColumn, cell.column() + 1);
            rect.LastColumn = std::max(rect.LastColumn, cell.column() + 1);
            rect.FirstRow = std::min(rect.FirstRow, cell.row() + 1);
            rect.LastRow = std::max(rect.LastRow, cell.row() + 1);
        }
    }
    return RangeOfCells(rect, seq_.TrackCount()).value_or(TMeasureRange{});
}

int TMeasureEdit::CurrentMeasure() const {
    return SelectedRange().FirstMeasure;
}

int TMeasureEdit::CurrentTrack() const {
    return SelectedRange().FirstTrack;
}

// Grows the grid so that the last measure has a column. Tracks are clamped to the existing rows,
// but measures are not clamped. An empty grid selects nothing.
void TMeasureEdit::Select(const TMeasureRange& range) {
    const int lastRow = model_->rowCount() - 1;
    if (lastRow < 0) return;
    model_->GrowTo(range.LastMeasure);
    const QModelIndex first =
        model_->index(std::clamp(range.FirstTrack, 0, lastRow), range.FirstMeasure);
    const QModelIndex last =
        model_->index(std::clamp(range.LastTrack, 0, lastRow), range.LastMeasure);
    // The current cell moves without touching the selection; then the rectangle replaces the whole
    // selection.
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    // The first selected measure becomes the leftmost visible one when it is out of view.
    const int left = columnAt(0);
    const int right = columnAt(viewport()->width() - 1);
    // right is -1 when the viewport reaches past the last column; then only the left edge is
    // checked.
    if (range.FirstMeasure < left || (right >= 0 && range.LastMeasure > right))
        horizontalScrollBar()->setValue(range.FirstMeasure);
}

void TMeasureEdit::SetCurrentMeasure(int measure) {
    const TMeasureRange current = SelectedRange();
    // Keeps only the first selected track, so the result is a single cell.
    Select({measure, measure, current.FirstTrack, current.FirstTrack});
}

void TMeasureEdit::SelectAllCells() {
    // Covers every track and measures up to the song's last; a MeasureCount of 0 still selects
    // measure 0.
    Select({0, std::max(0, model_->Counts().MeasureCount() - 1), 0, seq_.TrackCount() - 1});
}

void TMeasureEdit::SetPlayPosition(int32_t tick) {
    // A negative tick clears the play highlight with -1.
    model_->SetPlayMeasure(tick < 0 ? -1 : seq_.MetroTrack().MeasureOf(tick));
}

// --- the operations -------------------------------------------------------------------------

bool TMeasureEdit::Copy() {
    const bool copied = CopyMeasures(seq_, SelectedRange(), clipboard_);
    if (copied) emit statusText("Measures copied");
    return copied;
}

// Clears the cells only after the copy succeeds; a failed copy leaves the song as it was.
bool TMeasureEdit::Cut() {
    if (!Copy()) return false;
    Delete();
    return true;
}

bool TMeasureEdit::CanPaste() const {
    return clipboard_.HasFormat(MeasureFormat);
}

// Pastes at the selection's first measure and track, then selects the range the sequence reports
// as pasted. Returns false both when nothing fits and when the sequence throws; the error text
// goes out through signatureRefused.
bool TMeasureEdit::PasteAs(TMidiSeq::TPasteMode mode) {
    const TMeasureRange at = SelectedRange();
    try {
        TMeasureRange pasted;
        if (seq_.PasteMeasures(clipboard_, mode, at.FirstMeasure, at.FirstTrack, &pasted)) {
            Select(pasted);
            return true;
        }
        emit statusText("Nothing on the clipboard fits there");
    } catch (const ECadenzoError& error) {
        emit signatureRefused(QString::fromStdString(error.what()));
    }
    return false;
}

void TMeasureEdit::Delete() {
    const TMeasureRange range = SelectedRange();
    // The whole cell rectangle is passed here, tracks included, whereas RemoveSelected passes only
    // measures.
    seq_.ClearMeasures(range.FirstMeasure, range.LastMeasure, range.FirstTrack, range.LastTrack);
}

void TMeasureEdit::RemoveSelected() {
    const TMeasureRange range = SelectedRange();
    // The count is LastMeasure - FirstMeasure + 1, so measures 3 to 5 remove 3 measures starting
    // at 3.
    seq_.RemoveMeasures(range.FirstMeasure, range.LastMeasure - range.FirstMeasure + 1);
}

void TMeasureEdit::InsertMeasures(int start, int count, int numerator, int denominatorPower) {
    try {
        seq_.InsertMeasures(start, count, numerator, denominatorPower);
    } catch (const ECadenzoError& error) {
        // The sequence's error text is passed on for the page to show.
        emit signatureRefused(QString::fromStdString(error.what()));
    }
}

// --- typing time signatures -----------------------------------------------------------------

bool TMeasureEdit::conductorOnly() const {
    // Typing a signature requires a selection that covers only the conductor track, with the
    // current cell in that row.
    const TMeasureRange range = SelectedRange();
    return range.FirstTrack == 0 && range.LastTrack == 0 && currentIndex().row() == 0;
}

void TMeasureEdit::setTyped(const QString& text) {
    // The selection is remembered at the first typed character, because the current cell can move
    // before the text is applied.
    if (typed_.isEmpty() && !text.isEmpty()) {
        const TMeasureRange range = SelectedRange();
        typedFirst_ = range.FirstMeasure;
        typedLast_ = range.LastMeasure;
    }
    typed_ = text;
    typedMeasure_ = text.isEmpty() ? -1 : currentIndex().column();
    model_->SetTyped(typedMeasure_, typed_);
}

bool TMeasureEdit::ApplyTyped() {
    if (typed_.isEmpty()) return false;
    const QString text = typed_;
    const int measure = typedMeasure_;
    // Example: with measures 2 to 5 selected, typing at 3 sets 2 to 5, while typing at 7 sets only
    // measure 7.
    int first = typedFirst_, last = typedLast_;
    if (first > measure || last < measure) first = last = measure;  // the cell typed into
    // Typing is cleared before parsing, so a refused text also ends the typing and its cell shows
    // its counts again.
    setTyped({});
    const auto signature = ParseTypedSignature(text.toStdString());
    if (!signature) {
        emit signatureRefused(QString("\"%1\" is not a time signature: type a numerator from 1 to "
                                      "255, \"/\" and a denominator of 1, 2, 4, 8, 16, 32, 64 or "
                                      "128, such as 3/4.")
                                  .arg(text));
        return false;
    }
    // currentChanged never applies typed text while applying_ is set.
    applying_ = true;
    seq_.SetTimeSignature(first, last, signature->Numerator, signature->Denominator);
    applying_ = false;
    return true;
}

// Digits and "/" extend the typing only in the conductor row. Backspace, Return, Enter and Escape
// are taken over only while something is typed. Every other key goes to the table view; for
// example, an arrow that moves to another column applies the typing through currentChanged.
void TMeasureEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool typing = !typed_.isEmpty();
    if (conductorOnly() && text.size() == 1 && (text[0].isDigit() || text[0] == '/')) {
        setTyped(typed_ + text);
        return;
    }
    if (typing && event->key() == Qt::Key_Backspace) {
        setTyped(typed_.left(typed_.size() - 1));
        return;
    }
    if (typing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        ApplyTyped();
        return;
    }
    if (typing && event->key() == Qt::Key_Escape) {
        setTyped({});
        return;
    }
    QTableView::keyPressEvent(event);
}

void TMeasureEdit::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Leaving the typed column applies the text, unless the move happens while applying.
    if (!typed_.isEmpty() && !applying_ && current.column() != typedMeasure_) ApplyTyped();
    if (!current.isValid()) return;
    // Reaching the last column grows the grid, so there is always a column to move right into.
    if (current.column() >= model_->columnCount() - 1) model_->GrowTo(current.column());
    // trackSelected is emitted only on a row change, and not while songChanged restores the
    // selection after a recount.
    if (current.row() != previous.row() && !restoring_) emit trackSelected(current.row());
}

}  // namespace cadenzo
