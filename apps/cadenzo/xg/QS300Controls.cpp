/*
 * Builds the QS300 window's bindings and envelope shapes from the element parameter table, and
 * holds back the source's sends while the mouse is down. A track bar holds sends between its
 * slider's press and release. TQS300SendOnRelease does the same for watched widgets by filtering
 * their mouse events. Envelope shapes list consecutive element parameters with their table maxima,
 * and their points index into that list. The choice lists pair each value with its text under the
 * current display settings.
 */
#include "apps/cadenzo/xg/QS300Controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "apps/cadenzo/xg/QS300ValueSource.h"
#include "core/ValueDisplay.h"
#include "xg/QS300Tables.h"

namespace cadenzo {
namespace {

// Keeps the parameter's address and rule, and narrows only the range to the bar's.
TBoundParam boundOf(int param, int min, int max) {
    TBoundParam bound = QS300Bound(param);
    bound.Min = min;
    bound.Max = max;
    return bound;
}

// Consecutive element parameters from first, with their names and ranges.
TEnvelopeShape envelopeOf(int first, std::vector<std::string> names, std::vector<bool> rates,
                          std::vector<TEnvelopePoint> points) {
    // Parameter i of the shape is element parameter first+i. The names give the count. The rates
    // and points are taken as they come, so they must match that count and those indexes.
    TEnvelopeShape shape;
    for (size_t i = 0; i < names.size(); ++i) {
        const int param = first + static_cast<int>(i);
        shape.Params.push_back(QS300ElementAddress(param));
        shape.Max.push_back(QS300ElementParam(param).Max);
    }
    shape.Names = std::move(names);
    shape.Rates = std::move(rates);
    shape.Points = std::move(points);
    return shape;
}

// Four rates, then five levels, from first: the filter and pitch envelopes.
TEnvelopeShape fourRatesFiveLevels(int first) {
    // Point i is timed by rate i-1 and reaches level 4+i. The first point has no time and starts
    // at Initial (4). For example, point 2 is timed by Decay 1 (1) and reaches D1 Level (6).
    return envelopeOf(first,
                      {"Attack", "Decay 1", "Decay 2", "Release", "Initial", "Attack Level",
                       "D1 Level", "D2 Level", "Release Level"},
                      {true, true, true, true, false, false, false, false, false},
                      {{-1, 4, 0}, {0, 5, 0}, {1, 6, 0}, {2, 7, 0}, {3, 8, 0}});
}

}  // namespace

// A negative param binds the voice level: one byte at the common table's level offset, with rule 0
// and a range of 0-127.
TBoundParam QS300Bound(int param) {
    TBoundParam bound;
    if (param < 0) {
        bound.Address = {QS300CommonTable, QS300LevelOffset, 1};
        return bound;
    }
    const QS300ElementParamInfo& info = QS300ElementParam(param);
    bound.Address = QS300ElementAddress(param);
    bound.Rule = info.Rule;
    bound.Min = info.Min;
    bound.Max = info.Max;
    return bound;
}

// --- sending on release -------------------------------------------------------------------------

TQS300SendOnRelease::TQS300SendOnRelease(TQS300ValueSource& source, QObject* parent)
    : QObject(parent), source_(source) {}

// Filters are installed only on the children present now; children added later are not watched.
void TQS300SendOnRelease::Watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

// A left press holds the sends. A left release, while sends are held, lets them go through a
// queued call, so the control handles the release first. Every event is passed on.
bool TQS300SendOnRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        source_.HoldSends(true);
    else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && source_.SendsHeld())
        // After the control has taken the release (an envelope stores its points then).
        QMetaObject::invokeMethod(
            this, [this] { source_.HoldSends(false); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// --- track bar ----------------------------------------------------------------------------------

TQSTrackBar::TQSTrackBar(TQS300ValueSource& source, int param, int min, int max,
                         const QString& caption, Qt::Orientation orientation, QWidget* parent)
    : TXGTrackBar(source, boundOf(param, min, max), caption, orientation, parent), param_(param) {
    // A drag sends the voice once, as the bar is let go.
    connect(Slider(), &QSlider::sliderPressed, this, [&source] { source.HoldSends(true); });
    // Sends are held from the slider's press to its release, so a drag sends the voice once.
    connect(Slider(), &QSlider::sliderReleased, this, [&source] { source.HoldSends(false); });
}

// --- element grid -------------------------------------------------------------------------------

TElementGrid::TElementGrid(TQS300ValueSource& source, QWidget* parent)
    : TElementGrid(std::make_unique<TElementRows>(source), parent) {
    // Eighty rows do not fit a window: the rows scroll, the number field stays in view.
    QWidget* canvas = Canvas();
    auto* scroll = new QScrollArea;
    scroll->setObjectName("gridScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    // replaceWidget hands back the canvas's old layout item, which the caller owns; the canvas
    // itself then goes into the scroll area.
    delete layout()->replaceWidget(canvas, scroll);  // the layout item the canvas had
    scroll->setWidget(canvas);
    // Parented to the grid, so Qt deletes the filter with it.
    auto* sends = new TQS300SendOnRelease(source, this);
    sends->Watch(canvas);
}

TElementGrid::TElementGrid(std::unique_ptr<TElementRows> rows, QWidget* parent)
    : TXGGrid(*rows, parent), elementRows_(std::move(rows)) {}

TElementGrid::~TElementGrid() {
    // Runs while elementRows_ is still alive: the member is destroyed after this body but before
    // the TXGGrid base, which was built over it.
    Detach();
}

void TElementGrid::ShowAll(bool all) {
    elementRows_->ShowAll(all);
    // Showing all or only some parameters changes the row set, so the first row becomes current.
    SetCurrentRow(0);
}

// --- envelopes ----------------------------------------------------------------------------------

TEnvelopeShape QS300AmplitudeEnvelope() {
    // Parameters: 0 key-on delay, 1 attack, 2 decay 1, 3 decay 2, 4 release, 5 decay 1 level,
    // 6 decay 2 level.
    TEnvelopeShape shape =
        envelopeOf(qeAEGKeyOnDelay,
                   {"Delay", "Attack", "Decay 1", "Decay 2", "Release", "D1 Level", "D2 Level"},
                   {false, true, true, true, true, false, false},
                   {{-1, -1, 0}, {0, -1, 0}, {1, -1, 1}, {2, 5, 0}, {3, 6, 0}, {4, -1, 0}});
    // The points: the start and the end of Delay at level 0, Attack up to the fixed level 1, Decay
    // 1 and Decay 2 down to their level parameters, and Release back to 0.
    return shape;
}

TEnvelopeShape QS300FilterEnvelope() {
    return fourRatesFiveLevels(qeFEGRate1Attack);
}

TEnvelopeShape QS300PitchEnvelope() {
    return fourRatesFiveLevels(qePEGRate1Attack);
}

// --- boxes --------------------------------------------------------------------------------------

std::vector<std::pair<int, std::string>> QS300NoteChoices(const TDisplaySettings* display) {
    // Without display settings, the note names come from default-constructed settings.
    const TDisplaySettings settings = display ? *display : TDisplaySettings{};
    std::vector<std::pair<int, std::string>> notes;
    for (int note = 0; note < 128; ++note)
        notes.emplace_back(note, std::to_string(note) + " - " + settings.NoteName(note));
    return notes;
}

std::vector<std::pair<int, std::string>> QS300ValueChoices(int param,
                                                           const TDisplaySettings* display) {
    const TDisplaySettings settings = display ? *display : TDisplaySettings{};
    const QS300ElementParamInfo& info = QS300ElementParam(param);
    std::vector<std::pair<int, std::string>> values;
    // One entry for each value from the parameter's minimum to its maximum, both included.
    for (int value = info.Min; value <= info.Max; ++value)
        values.emplace_back(value, QS300ElementValueText(param, value, settings));
    return values;
}

}  // namespace cadenzo
