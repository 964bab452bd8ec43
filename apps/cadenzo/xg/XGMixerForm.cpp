/*
 * Builds the mixer window as a grid inside a scroll area. A header row holds the column captions;
 * below it, each part gets one row with its name label, its receive channel box and one bar per
 * mixer control row, all bound to a value source made for that part. Strips sit in strips_ in part
 * order, and part p is drawn in layout row p + 1; StripName and StripControl depend on that
 * mapping. buildStrips rebuilds everything from scratch, and AdaptToPort calls it only when the
 * port's part count changes. A memory subscription renames strips as their parts change.
 */
#include "apps/cadenzo/xg/XGMixerForm.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>

#include "apps/cadenzo/xg/XGControlTables.h"
#include "apps/cadenzo/xg/XGControls.h"
#include "apps/cadenzo/xg/XGTrackBar.h"
#include "apps/cadenzo/xg/XGValueSource.h"
#include "core/FileText.h"
#include "xg/XGMemory.h"

namespace cadenzo {

// A strip's controls read and store through a source of its own part.
struct TXGMixerForm::TStrip {
    // Owned by the strip; the strip's bars and channel box keep references to it, so they must be
    // deleted before it.
    std::unique_ptr<TXGValueSource> Source;
    QLabel* Name = nullptr;
};

namespace {

// Control row r of XGControlRows(xeMixer) goes in column firstBarColumn + r, so the third row (r =
// 2) lands in column 4.
constexpr int nameColumn = 0, channelColumn = 1, firstBarColumn = 2;

// A bar of a strip: the column header is its caption, so the bar has none, and it is narrow
// enough for sixteen strips on a screen.
TXGTrackBar* stripBar(TValueSource& source, const TXGControlRow& row) {
    // No caption of its own, so the header above the column names it; the object name is the row
    // name, which StripControl searches for, and the tooltip holds the caption.
    auto* bar = new TXGTrackBar(source, row.Binding(), QString());
    bar->setObjectName(row.Name);
    // Narrower than the 150-pixel slider and the "Multipart 16" label width that the bar sets for
    // itself, so a strip of many bars fits across the window.
    bar->Slider()->setMinimumWidth(48);
    bar->ValueLabel()->setMinimumWidth(bar->fontMetrics().horizontalAdvance("Right 63"));
    bar->setToolTip(row.Caption);
    return bar;
}

QLabel* header(const QString& text) {
    // Bottom alignment keeps captions of one or two lines resting on the same line above the bars.
    auto* label = new QLabel("<b>" + text + "</b>");
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

}  // namespace

TXGMixerForm::TXGMixerForm(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeMixer, environment, parent) {
    // Resizable so the grid takes the scroll area's width; strips that do not fit in height are
    // scrolled.
    auto* scroll = new QScrollArea;
    scroll->setObjectName("strips");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    grid_ = new QWidget;
    layout_ = new QGridLayout(grid_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setHorizontalSpacing(4);
    layout_->setVerticalSpacing(2);
    scroll->setWidget(grid_);
    Body()->addWidget(scroll, 1);
    // The names follow what the parts play and where they receive.
    memoryChanges_ = State().Memory().Subscribe([this](const TXGChange& change) {
        // A strip is renamed when the change touches its part's multipart range or changes its
        // voice. A voice change with Instance below zero counts for every part.
        for (int part = 0; part < StripCount(); ++part)
            if (change.Touches(xtmultipart, part, 0, 0x04) ||
                (XGPartVoiceChanged(change) && (change.Instance < 0 || change.Instance == part)))
                nameStrip(part);
    });
    // Built after subscribing; nameStrip ignores parts that have no strip yet, so an early notice
    // does nothing.
    buildStrips();
    resize(1240, 720);
}

// Members are destroyed after this body runs, so deleting grid_ here removes every bar before
// strips_ frees the sources they hold.
TXGMixerForm::~TXGMixerForm() {
    // The controls go before the sources they are bound to.
    delete grid_;
}

void TXGMixerForm::buildStrips() {
    // Takes items until the layout is empty, deleting each widget. This must happen before
    // strips_.clear(), which frees the sources those widgets are bound to.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    strips_.clear();
    // The same rows give the header captions and each strip's bars, so headers and bars stay
    // aligned column for column.
    const std::vector<TXGControlRow>& rows = XGControlRows(xeMixer);
    layout_->addWidget(header("Part"), 0, nameColumn);
    layout_->addWidget(header("Channel"), 0, channelColumn);
    for (size_t r = 0; r < rows.size(); ++r)
        layout_->addWidget(header(rows[r].Caption), 0, firstBarColumn + static_cast<int>(r));
    // One strip per part the port has; with 16 parts the strips fill rows 1 to 16.
    for (int part = 0; part < State().Count(xsPart); ++part) {
        auto strip = std::make_unique<TStrip>();
        // Each strip's source is tied to its part index and shares the window source's display.
        strip->Source =
            std::make_unique<TXGValueSource>(State(), xeMixer, Source().Display(), part);
        strip->Name = new QLabel;
        strip->Name->setObjectName(QString("strip%1").arg(part + 1));
        // Wide enough for most voice names; longer ones are cut short (the hint holds them).
        strip->Name->setFixedWidth(
            strip->Name->fontMetrics().horizontalAdvance("Part 16 - Acoustic Grand Pi"));
        layout_->addWidget(strip->Name, part + 1, nameColumn);
        // The channel box gets no caption and its check box loses its text, because the "Channel"
        // header labels the column.
        auto* channel = new TXGReceiveChannelBox(*strip->Source, State(), part, QString());
        channel->setObjectName("ReceiveChannel");
        channel->EnabledBox()->setText(QString());
        channel->EnabledBox()->setToolTip("The part receives");
        layout_->addWidget(channel, part + 1, channelColumn);
        for (size_t r = 0; r < rows.size(); ++r)
            layout_->addWidget(stripBar(*strip->Source, rows[r]), part + 1,
                               firstBarColumn + static_cast<int>(r));
        // Pushed before naming, since nameStrip finds the label through strips_ and would return
        // early otherwise.
        strips_.push_back(std::move(strip));
        nameStrip(part);
    }
    // Stretching the row after the last strip (row 17 for 16 parts) keeps the strips packed at the
    // top.
    layout_->setRowStretch(State().Count(xsPart) + 1, 1);
}

// The label's first line is the part name, bold and elided to the label width. When tracks play
// the part, their names follow on a small second line, joined by ", ". The tooltip holds the full,
// uncut texts.
void TXGMixerForm::nameStrip(int part) {
    QLabel* name = StripName(part);
    // Parts outside the strips, such as those in a memory notice before or after a rebuild, are
    // ignored.
    if (!name) return;
    const QString whole = QString::fromStdString(State().PartName(part));
    QStringList tracks;
    for (const std::string& track : State().TracksOfPart(part))
        tracks << QString::fromStdString(OneLineText(FileTextToUtf8(track)));
    const QFontMetrics metrics = name->fontMetrics();
    QFont bold = name->font();
    bold.setBold(true);
    // Measured with bold metrics because the name is drawn bold. It is HTML-escaped after eliding,
    // so markup characters show literally and the escapes do not count toward the width.
    QString text =
        QFontMetrics(bold).elidedText(whole, Qt::ElideRight, name->width()).toHtmlEscaped();
    // A part the song plays is marked with its tracks' names.
    if (!tracks.isEmpty())
        text =
            "<b>" + text + "</b><br><small>" +
            metrics.elidedText(tracks.join(", "), Qt::ElideRight, name->width()).toHtmlEscaped() +
            "</small>";
    name->setText(text);
    name->setToolTip(whole + (tracks.isEmpty() ? QString() : "\nPlayed by " + tracks.join(", ")));
}

QLabel* TXGMixerForm::StripName(int part) const {
    // Null for a negative part or one at or beyond StripCount.
    return part >= 0 && part < StripCount() ? strips_[static_cast<size_t>(part)]->Name : nullptr;
}

// Searches only the part's row, from the channel column on, skipping the name label. The first
// widget whose object name matches wins; null when none does.
QWidget* TXGMixerForm::StripControl(int part, const char* name) const {
    QLabel* strip = StripName(part);
    if (!strip) return nullptr;
    const int row = part + 1;
    for (int column = channelColumn; column < layout_->columnCount(); ++column)
        if (QLayoutItem* item = layout_->itemAtPosition(row, column))
            if (item->widget() && item->widget()->objectName() == name) return item->widget();
    return nullptr;
}

void TXGMixerForm::AdaptToPort() {
    TXGEditorWindow::AdaptToPort();
    // Strips are rebuilt only when the part count differs, so existing controls survive a port
    // change of the same size. Names are always redone, since part and track names may differ on
    // the new port.
    if (StripCount() != State().Count(xsPart)) buildStrips();
    for (int part = 0; part < StripCount(); ++part)
        nameStrip(part);
}

}  // namespace cadenzo
