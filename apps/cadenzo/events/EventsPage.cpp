/*
 * Builds the Events page: a filter toolbar above an event grid of one track of the sequence. The
 * toolbar's checkable buttons and its two chosen-type boxes write into the grid model's filter;
 * the grid is then rebuilt and the check marks are read back from the filter, since one click can
 * turn "All" off. A subscription to the sequence rebuilds the grid when the song, tracks or kinds
 * change. The edit commands act on the grid's track and its selected or current events, then move
 * the current row to the event that results.
 */
#include "apps/cadenzo/events/EventsPage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "apps/cadenzo/dialogs/EventDialogs.h"
#include "apps/cadenzo/events/EventGrid.h"
#include "apps/cadenzo/events/EventGridModel.h"
#include "apps/widgets/Prompts.h"
#include "core/TrackEvent.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// What each filter button shows, for its tip.
const char* filterTip(int bit) {
    // Indexed by filter bit, so the entries have to follow the bit numbers; bit must lie in 0 to
    // EventFilterBitCount - 1.
    static const char* const tips[EventFilterBitCount] = {
        "Show every event",
        "Show every channel message",
        "Show system-exclusive messages",
        "Show every meta event",
        "Show notes",
        "Show program changes and bank selects",
        "Show the first chosen type of message",
        "Show tempo changes",
        "Show control changes",
        "Show data entry, RPN and NRPN controllers",
        "Show time signatures",
        "Show the second chosen type of message",
    };
    return tips[bit];
}

// A narrow list box: closed, it shows the short name of the chosen type; open, the whole
// names.
class TChosenTypeBox final : public QComboBox {
public:
    // The item role holding the short name; the display role keeps the whole name, which the open
    // list shows.
    static constexpr int ShortTextRole = Qt::UserRole + 1;
    using QComboBox::QComboBox;

    // As wide as the longest short name needs.
    void FitShortTexts() {
        // Measures the widest short name and lets the style add the frame and arrow around it.
        // Call it after the items are added: items added later are not measured.
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(
                widest, fontMetrics().horizontalAdvance(itemData(i, ShortTextRole).toString()));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QSize contents(widest, fontMetrics().height());
        setFixedWidth(
            style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this).width());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The closed box is drawn as the style would draw it, but with the current item's short
        // name in place of its whole text; with no current item the label is empty.
        option.currentText = itemData(currentIndex(), ShortTextRole).toString();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

}  // namespace

TEventsPage::TEventsPage(TMidiSeq& seq, TClipboard& clipboard, QWidget* parent)
    : QWidget(parent), seq_(seq), clipboard_(clipboard), grid_(new TEventGrid(seq, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildToolBar reads the grid's chosen types, so it can run only after grid_ is made in the
    // initializer list.
    layout->addWidget(buildToolBar());
    layout->addWidget(grid_, 1);
    connect(grid_, &TEventGrid::propertiesRequested, this, &TEventsPage::propertiesRequested);
    connect(grid_, &TEventGrid::currentEventChanged, this, &TEventsPage::currentEventChanged);
    seqChanges_ = seq_.Subscribe([this](const TSequenceChange& change) {
        // The Time column follows the tempo map, so any change of events is drawn anew.
        if (change.Song || change.Tracks || change.Kinds) grid_->Rebuild();
    });
    // syncToolBar reads filterActions_ for each bit, so it has to follow buildToolBar.
    syncToolBar();
    offerCommands();
}

// Lays out All, then the channel-message kinds, then One and Two each followed by its type box,
// then the system-exclusive and meta kinds, with separators between the groups. Each button is
// checkable and kept in filterActions_ under its bit.
QToolBar* TEventsPage::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("eventFilterBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    bar->layout()->setSpacing(0);
    // The [&] capture serves only while buildToolBar runs; the slot copies this and bit, so it
    // stays valid after the function returns.
    const auto addButton = [&](int bit) {
        QAction* action = bar->addAction(QString::fromLatin1(FilterButtonText(bit)));
        action->setCheckable(true);
        action->setToolTip(QString::fromLatin1(filterTip(bit)));
        connect(action, &QAction::triggered, this,
                [this, bit](bool on) { filterButtonTriggered(bit, on); });
        filterActions_[bit] = action;
    };
    addButton(fbAll);
    bar->addSeparator();
    for (int bit : {fbMidi, fbNotes, fbCC, fbVPP, fbNRPN})
        addButton(bit);
    bar->addSeparator();
    addButton(fbOne);
    bar->addWidget(buildChosenTypeBox(0));
    addButton(fbTwo);
    bar->addWidget(buildChosenTypeBox(1));
    bar->addSeparator();
    for (int bit : {fbSysEx, fbMeta, fbTempo, fbSig})
        addButton(bit);
    return bar;
}

// Fills the box with every choice, the whole name as display text and the short name under
// ShortTextRole, and selects the grid's current choice for which.
QComboBox* TEventsPage::buildChosenTypeBox(int which) {
    auto* box = new TChosenTypeBox(this);
    box->setMaxVisibleItems(20);
    const std::vector<TChosenType>& choices = ChosenTypeChoices();
    const TChosenType chosen = grid_->ChosenType(which);
    for (size_t i = 0; i < choices.size(); ++i) {
        box->addItem(QString::fromStdString(ChosenTypeText(choices[i])));
        box->setItemData(static_cast<int>(i),
                         QString::fromStdString(ChosenTypeShortText(choices[i])),
                         TChosenTypeBox::ShortTextRole);
        if (choices[i] == chosen) box->setCurrentIndex(static_cast<int>(i));
    }
    box->FitShortTexts();
    // The open list gets the width of its widest whole name plus two scroll bar widths,
    // independent of the box's narrow fixed width.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) +
                                 2 * box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const auto showChoice = [box, which] {
        box->setToolTip((which == 0 ? tr("\"One\" shows: %1") : tr("\"Two\" shows: %1"))
                            .arg(box->currentText()));
    };
    connect(box, &QComboBox::currentIndexChanged, box, showChoice);
    // The current index was set before the connect, so the tip is filled once by hand.
    showChoice();
    // activated comes only from a user's pick, not from setCurrentIndex, so only picks reach the
    // filter.
    connect(box, &QComboBox::activated, this,
            [this, which](int choice) { chosenTypePicked(which, choice); });
    chosenBoxes_[which] = box;
    return box;
}

// Turning a single kind on while "All" is on would change nothing visible: it turns "All" off.
void TEventsPage::filterButtonTriggered(int bit, bool on) {
    TEventFilter& filter = grid_->Model().Filter();
    filter.Set(bit, on);
    // With All on, checking Notes leaves Notes on and All off; checking All clears no other bit.
    // syncToolBar follows because All's mark changed without its action firing.
    if (on && bit != fbAll) filter.Set(fbAll, false);
    grid_->Rebuild();
    syncToolBar();
}

// Picking a type means wanting to see it: its button goes on.
void TEventsPage::chosenTypePicked(int which, int choice) {
    const std::vector<TChosenType>& choices = ChosenTypeChoices();
    // A choice out of range changes nothing; which 0 writes One, any other value writes Two.
    if (choice < 0 || choice >= static_cast<int>(choices.size())) return;
    TEventFilter& filter = grid_->Model().Filter();
    (which == 0 ? filter.One : filter.Two) = choices[static_cast<size_t>(choice)];
    filter.Set(which == 0 ? fbOne : fbTwo, true);
    filter.Set(fbAll, false);
    grid_->Rebuild();
    syncToolBar();
}

void TEventsPage::syncToolBar() {
    // setChecked does not emit triggered, so syncing the marks does not call filterButtonTriggered
    // again.
    for (int bit = 0; bit < EventFilterBitCount; ++bit)
        filterActions_[bit]->setChecked(grid_->FilterBit(bit));
}

QAction* TEventsPage::FilterAction(int bit) const {
    return bit >= 0 && bit < EventFilterBitCount ? filterActions_[bit] : nullptr;
}

QComboBox* TEventsPage::ChosenTypeBox(int which) const {
    return chosenBoxes_[which == 0 ? 0 : 1];
}

void TEventsPage::SetTrack(int index) {
    grid_->SetTrack(index);
}

int TEventsPage::TrackIndex() const {
    return grid_->TrackIndex();
}

TTrackEvent* TEventsPage::CurrentEvent() const {
    return grid_->CurrentEvent();
}

void TEventsPage::SelectAll() {
    grid_->SelectAllRows();
}

void TEventsPage::DeleteSelected() {
    TTrack* track = grid_->Track();
    if (!track) return;
    // nullptr as the clipboard makes a plain delete; CutSelected passes the page's clipboard
    // instead.
    seq_.DeleteEvents(*track, grid_->SelectedEvents(), nullptr);
}

void TEventsPage::CutSelected() {
    TTrack* track = grid_->Track();
    if (!track) return;
    seq_.DeleteEvents(*track, grid_->SelectedEvents(), &clipboard_);
}

void TEventsPage::CopySelected() {
    if (TTrack* track = grid_->Track())
        CopyEventRows(seq_, *track, grid_->SelectedEvents(), clipboard_);
}

bool TEventsPage::CanPaste() const {
    // Paste is offered only with a track shown and a clipboard holding events from the event list
    // or the system-exclusive list.
    return grid_->Track() && CanPasteEventRows(clipboard_);
}

void TEventsPage::Paste(TMidiSeq::TEventPasteMode mode) {
    TTrack* track = grid_->Track();
    if (!track) return;
    std::vector<TTrackEvent*> pasted;
    // Any std::exception from the paste is shown as a warning beside the page, and the current row
    // stays where it was.
    try {
        pasted = seq_.PasteEvents(*track, clipboard_, mode, grid_->CurrentEvent());
    } catch (const std::exception& e) {
        showError(tr("Paste"), tr("The events on the clipboard cannot be pasted: %1")
                                   .arg(QString::fromUtf8(e.what())));
        return;
    }
    // Before and after keep the cursor on the row they pasted at; a normal paste shows where
    // the events went.
    if (!pasted.empty() && mode == TMidiSeq::epNormal) grid_->SetCurrentEvent(pasted.front());
}

void TEventsPage::InsertEvent(std::unique_ptr<TTrackEvent> event) {
    TTrack* track = grid_->Track();
    // Without a track or an event nothing is inserted, and the unique_ptr frees the event. The
    // inserted event becomes the current row.
    if (!track || !event) return;
    grid_->SetCurrentEvent(seq_.InsertEvent(*track, std::move(event)));
}

void TEventsPage::ReplaceCurrent(std::unique_ptr<TTrackEvent> edited) {
    TTrackEvent* current = grid_->CurrentEvent();
    // With no current row, as on the empty row, the edited event is inserted as a new one instead.
    if (!current) {
        InsertEvent(std::move(edited));
        return;
    }
    TTrack* track = grid_->Track();
    if (!track || !edited) return;
    grid_->SetCurrentEvent(seq_.ReplaceEvent(*track, current, std::move(edited)));
}

void TEventsPage::showError(const QString& title, const QString& text) {
    ShowWarningBeside(this, QStringLiteral("eventsPageError"), title, text);
}

// --- the main window's commands -------------------------------------------------------------

void TEventsPage::FillEditMenu(QMenu* menu) {
    // The New submenu has one entry per kind of event, the text meta events by type 1 to 9; Paste
    // Before and Paste After follow after a separator.
    QMenu* newMenu = menu->addMenu("&New");
    newMenu->menuAction()->setObjectName("eventsNew");
    auto add = [this](QMenu* to, const QString& name, const QString& caption, auto run) {
        QAction* action = to->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    using K = TNewEventKind;
    add(newMenu, "newMidi", "&Midi", [this] { NewEvent(K::Midi); });
    add(newMenu, "newSysEx", "System E&xclusive", [this] { NewEvent(K::SysEx); });
    add(newMenu, "newSequenceNumber", "Sequence Number", [this] { NewEvent(K::SequenceNumber); });
    add(newMenu, "newChannelPrefix", "IMA Channeel Prefix", [this] { NewEvent(K::ChannelPrefix); });
    static const char* const texts[] = {"Text",        "&Copyright",   "Sequence/Track &Name",
                                        "&Instrument", "&Lyric",       "&Marker",
                                        "Cue &Point",  "Program Name", "Device Name"};
    // type runs 1 to 9 and picks texts[type - 1], so each caption goes with its text type: type 5
    // gets "&Lyric".
    for (int type = 1; type <= 9; ++type)
        add(newMenu, QString("newText%1").arg(type), texts[type - 1],
            [this, type] { NewEvent(K::Text, type); });
    add(newMenu, "newTempo", "&Tempo", [this] { NewEvent(K::Tempo); });
    add(newMenu, "newTimeSignature", "Time Signature", [this] { NewEvent(K::TimeSignature); });
    add(newMenu, "newKeySignature", "&Key Signature", [this] { NewEvent(K::KeySignature); });
    menu->addSeparator();
    add(menu, "eventsPasteBefore", "Paste &Before", [this] { Paste(TMidiSeq::epBefore); });
    add(menu, "eventsPasteAfter", "Paste A&fter", [this] { Paste(TMidiSeq::epAfter); });
}

void TEventsPage::NewEvent(TNewEventKind kind, int textType) {
    // A negative track index falls back to track 0. The dialog gets the current event and the
    // track's channel, or -1 when the track has none; a null result adds nothing.
    const TTrack& track = seq_.Track(std::max(TrackIndex(), 0));
    auto event = NewEventDialog(window(), seq_, kind, textType, CurrentEvent(),
                                track.HasChannel() ? track.Channel : -1);
    if (event) InsertEvent(std::move(event));
}

void TEventsPage::EditCurrent() {
    const TTrackEvent* current = CurrentEvent();
    if (!current) return;
    auto edited = EditEventDialog(window(), seq_, *current);
    if (edited) ReplaceCurrent(std::move(edited));
}

// Commands on a row need one; pastes need events to paste.
void TEventsPage::offerCommands() {
    // Select All has no condition; Paste Before and Paste After need a current row as well as
    // events on the clipboard that can be pasted.
    const auto row = [this] { return CurrentEvent() != nullptr; };
    Offer(
        TEditCommand::Cut, [this] { CutSelected(); }, row);
    Offer(
        TEditCommand::Copy, [this] { CopySelected(); }, row);
    Offer(
        TEditCommand::Delete, [this] { DeleteSelected(); }, row);
    Offer(
        TEditCommand::Properties, [this] { EditCurrent(); }, row);
    Offer(TEditCommand::SelectAll, [this] { SelectAll(); });
    Offer(
        TEditCommand::Paste, [this] { Paste(TMidiSeq::epNormal); }, [this] { return CanPaste(); });
    const auto rowAndPaste = [this] { return CurrentEvent() != nullptr && CanPaste(); };
    Offer(
        TEditCommand::PasteBefore, [this] { Paste(TMidiSeq::epBefore); }, rowAndPaste);
    Offer(
        TEditCommand::PasteAfter, [this] { Paste(TMidiSeq::epAfter); }, rowAndPaste);
}

}  // namespace cadenzo
