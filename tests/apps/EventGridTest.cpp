// The Events page: its filter, the grid's rows and texts, and the edits of the event list
// (delete, cut, copy, paste, insert, replace) with their undo.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "apps/cadenzo/events/EventFilter.h"
#include "apps/cadenzo/events/EventGrid.h"
#include "apps/cadenzo/events/EventGridModel.h"
#include "apps/cadenzo/events/EventsPage.h"
#include "core/ByteStream.h"
#include "core/ClipLists.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;
using TEvents = std::vector<std::unique_ptr<TTrackEvent>>;

// Builds a list from any number of owned events; the fold expression pushes them in argument
// order, so the list keeps the order they were written in, which `loadSong` needs because events
// must be in time order.
template <typename... T>
TEvents events(std::unique_ptr<T>... e) {
    TEvents list;
    (list.push_back(std::move(e)), ...);
    return list;
}

// A text meta event (`mtText`) at the given tick, used beside the builders from `EventBuilders.h`.
std::unique_ptr<TStringEvent> Text(int32_t time, const std::string& text) {
    return std::make_unique<TStringEvent>(mtText, text, time);
}

// A format-1 song at 480 ticks per quarter: the conductor holds the given events (a 120 BPM
// tempo at 0 when none is given), track 1 the others. Events must be in time order.
void loadSong(TMidiSeq& seq, TEvents track1, TEvents conductor = {}, int division = 480) {
    TSong song(division);
    song.Tracks(2);
    // Without a conductor the song still gets one tempo of 500000 microseconds per quarter, which
    // is 120 BPM, so every test can turn ticks into seconds: at 480 ticks per quarter, tick 960 is
    // one second in.
    if (conductor.empty()) conductor = events(Tempo(0, 500000));
    for (auto& e : conductor)
        song.Add(0, std::move(e));
    for (auto& e : track1)
        song.Add(1, std::move(e));
    song.LoadInto(seq);
    // As the main window keeps it while the Events page shows.
    seq.UserViewMode = vmEventList;
    // `SetViewMode` is called after `UserViewMode` is set, so the page sees the song in the
    // event-list view it edits.
    seq.SetViewMode(vmEventList);
}

// The track without its end of track, one brief line per event.
std::vector<std::string> contents(const TTrack& track) {
    std::vector<std::string> lines;
    // Skipping the end of track lets the expected lists name only the events a test put in or
    // changed.
    for (const TTrackEvent* e : track)
        if (!e->IsEndOfTrack()) lines.push_back(brief(*e));
    return lines;
}

// The header of an event payload of one content kind: one chunk at 480 ticks per quarter.
std::vector<uint8_t> payloadHeader(uint8_t kind) {
    // Only the header is written, with no chunk bytes after it; tests append their own chunk or
    // use it as is to get a payload of the wrong kind.
    TClipHeader header;
    header.ContentKind = kind;
    header.Resolution = 480;
    header.ListCount = 1;
    TByteWriter out;
    header.WriteTo(out);
    return out.TakeBytes();
}

// --- the filter -----------------------------------------------------------------------------

struct TFilterCase {
    // `Name` names the instantiated test, `Bits` is the filter's button mask built with `bit`, and
    // `Shown` lists the names from `sampleEvents` that should pass, in that function's order.
    const char* Name;
    uint16_t Bits;
    std::vector<std::string> Shown;
};

class EventFilterTest : public testing::TestWithParam<TFilterCase> {};

// One event of each sort the buttons tell apart, by name.
std::vector<std::pair<std::string, std::unique_ptr<TTrackEvent>>> sampleEvents() {
    // The order here is the order every `Shown` list must follow, since the test collects names
    // while walking this list.
    std::vector<std::pair<std::string, std::unique_ptr<TTrackEvent>>> list;
    list.emplace_back("noteOn", NoteOn(0, 0, 60));
    list.emplace_back("noteOff", NoteOff(0, 0, 60));
    list.emplace_back("keyPressure", KeyPressure(0, 0, 60, 5));
    list.emplace_back("bankMsb", Control(0, 0, 0, 1));
    list.emplace_back("bankLsb", Control(0, 0, 32, 1));
    list.emplace_back("modulation", Control(0, 0, 1, 1));
    list.emplace_back("volume", Control(0, 0, 7, 100));
    list.emplace_back("dataEntry", Control(0, 0, 6, 2));
    list.emplace_back("dataLsb", Control(0, 0, 38, 0));
    list.emplace_back("dataIncrement", Control(0, 0, 96, 0));
    list.emplace_back("nrpnLsb", Control(0, 0, 98, 0));
    list.emplace_back("rpnMsb", Control(0, 0, 101, 0));
    list.emplace_back("program", Program(0, 0, 5));
    list.emplace_back("channelPressure", TTrackEvent::Create(0, 0xD0, 9, 0));
    list.emplace_back("bend", PitchBend(0, 0, 8192));
    list.emplace_back("sysex", SysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    list.emplace_back("tempo", Tempo(0, 500000));
    list.emplace_back("signature", Signature(0, 3, 4));
    list.emplace_back("text", Text(0, "verse"));
    list.emplace_back("end", EndOfTrack(0));
    return list;
}

// Turns a filter bit number into its mask; the number must be below 16 to fit the `uint16_t` the
// filter keeps.
constexpr uint16_t bit(int b) {
    return static_cast<uint16_t>(1u << b);
}

// `One` and `Two` are fixed for every case, so the `FirstChosenType` and `SecondChosenType` cases
// show exactly the volume control and the note-on.
TEST_P(EventFilterTest, ShowsWhatItsButtonsAccept) {
    TEventFilter filter;
    filter.Bits = GetParam().Bits;
    filter.One = {0xB0, 7};  // volume
    filter.Two = {0x90, 0};  // note-on messages
    std::vector<std::string> shown;
    for (const auto& [name, event] : sampleEvents())
        if (filter.Accepts(*event)) shown.push_back(name);
    EXPECT_EQ(shown, GetParam().Shown);
}

// With `fbAll` set, even the end of track passes, so this list is every name from `sampleEvents`.
const std::vector<std::string> kEverything = {
    "noteOn",  "noteOff",         "keyPressure", "bankMsb",
    "bankLsb", "modulation",      "volume",      "dataEntry",
    "dataLsb", "dataIncrement",   "nrpnLsb",     "rpnMsb",
    "program", "channelPressure", "bend",        "sysex",
    "tempo",   "signature",       "text",        "end"};

// The name generator turns each case's `Name` into the test's suffix, so a failure names the
// button set it tested.
INSTANTIATE_TEST_SUITE_P(
    Buttons, EventFilterTest,
    testing::Values(
        TFilterCase{"All", bit(fbAll), kEverything},
        TFilterCase{"AllIgnoresTheOthers", bit(fbAll) | bit(fbTempo), kEverything},
        TFilterCase{"Nothing", 0, {}},
        TFilterCase{"Midi",
                    bit(fbMidi),
                    {"noteOn", "noteOff", "keyPressure", "bankMsb", "bankLsb", "modulation",
                     "volume", "dataEntry", "dataLsb", "dataIncrement", "nrpnLsb", "rpnMsb",
                     "program", "channelPressure", "bend"}},
        TFilterCase{"Notes", bit(fbNotes), {"noteOn", "noteOff"}},
        TFilterCase{"VoicePatchPreset", bit(fbVPP), {"bankMsb", "bankLsb", "program"}},
        TFilterCase{"ControlChanges",
                    bit(fbCC),
                    {"bankMsb", "bankLsb", "modulation", "volume", "dataEntry", "dataLsb",
                     "dataIncrement", "nrpnLsb", "rpnMsb"}},
        TFilterCase{"ParameterNumbers",
                    bit(fbNRPN),
                    {"dataEntry", "dataLsb", "dataIncrement", "nrpnLsb", "rpnMsb"}},
        TFilterCase{"SysEx", bit(fbSysEx), {"sysex"}},
        TFilterCase{"Meta", bit(fbMeta), {"tempo", "signature", "text", "end"}},
        TFilterCase{"Tempo", bit(fbTempo), {"tempo"}},
        TFilterCase{"Signature", bit(fbSig), {"signature"}},
        TFilterCase{"FirstChosenType", bit(fbOne), {"volume"}},
        TFilterCase{"SecondChosenType", bit(fbTwo), {"noteOn"}},
        TFilterCase{"NotesAndTempo", bit(fbNotes) | bit(fbTempo), {"noteOn", "noteOff", "tempo"}},
        TFilterCase{"VoicePatchPresetAndParameterNumbers",
                    bit(fbVPP) | bit(fbNRPN),
                    {"bankMsb", "bankLsb", "dataEntry", "dataLsb", "dataIncrement", "nrpnLsb",
                     "rpnMsb", "program"}}),
    [](const testing::TestParamInfo<TFilterCase>& info) { return std::string(info.param.Name); });

// The choices are three entries ahead of the 128 controllers and three after them, so the entry
// for controller n sits at index 3 + n; for example, 3 + 7 is the volume control.
TEST(EventFilter, ChosenTypesListEveryStatusKindAndEveryController) {
    const auto& choices = ChosenTypeChoices();
    ASSERT_EQ(choices.size(), 3u + 128u + 3u);
    EXPECT_EQ(ChosenTypeText(choices.front()), "Note Off");
    EXPECT_EQ(ChosenTypeText(choices[3 + 7]), "CC 7 Channel Volume MSB");
    EXPECT_EQ(ChosenTypeText(choices.back()), "Pitch Wheel Change");
    // A chosen control change matches its own controller only, on any channel.
    EXPECT_TRUE(choices[3 + 7].Matches(*Control(0, 9, 7, 1)));
    EXPECT_FALSE(choices[3 + 7].Matches(*Control(0, 9, 10, 1)));
    EXPECT_TRUE(choices.back().Matches(*PitchBend(0, 15, 0)));
}

// --- the column texts ----------------------------------------------------------------------

TEST(EventGridTexts, TypeAndDataOfEachKindOfEvent) {
    // The environment is passed to `EventGridDataText` for every case below.
    const TMidiEnvironment& env = TMidiEnvironment::Default();
    struct TCase {
        std::unique_ptr<TTrackEvent> Event;
        const char* Type;
        const char* Data;
    };
    // Channel messages show each byte as `$` and uppercase hex without leading zeros (7 shows as
    // `$7`), and pitch bend 8192 splits into a low byte 0 and a high byte 0x40. A program change
    // still shows a third `$0`, and a tempo of 500000 shows as its hex value 0x7A120.
    // System-exclusive bytes show lowercase, two digits each, each with a trailing space.
    TCase cases[] = {
        {NoteOn(0, 0, 60, 100), "Note", "$90 $3C $64"},
        {NoteOff(0, 3, 60, 64), "Note", "$83 $3C $40"},
        {Control(0, 1, 7, 127), "CC", "$B1 $7 $7F"},
        {Program(0, 2, 5), "Prog", "$C2 $5 $0"},
        {PitchBend(0, 0, 8192), "Bend", "$E0 $0 $40"},
        {SysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), "SysEx", "f0 7e 7f 09 01 f7 "},
        {Tempo(0, 500000), "Tempo", "$7a120"},
        {Signature(0, 3, 8), "Sig", "$3 $3 $18 $8"},
        {Text(0, "verse"), "Text", "verse"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(brief(*c.Event));
        EXPECT_STREQ(EventTypeText(*c.Event), c.Type);
        EXPECT_EQ(EventGridDataText(*c.Event, env, 64), c.Data);
    }
    // A long message shows as many bytes as the cell takes.
    EXPECT_EQ(EventGridDataText(*SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0xF7}), env, 3), "f0 43 10 ");
    // Seconds are rounded to two decimals and preceded by a space, so 123.456 shows as ` 123.46`.
    EXPECT_EQ(SecondsText(0.5), " 0.50");
    EXPECT_EQ(SecondsText(123.456), " 123.46");
}

// --- the page -------------------------------------------------------------------------------

class EventsPageTest : public testing::Test {
protected:
    // Eight notes of track 1, keys 60..67 at ticks 0, 100, ... 700.
    void loadScale() {
        // The result is eight note-ons plus the end of track: nine rows, with the end of track at
        // row 8.
        TEvents notes;
        for (int i = 0; i < 8; ++i)
            notes.push_back(NoteOn(i * 100, 0, 60 + i));
        loadSong(seq, std::move(notes));
        page.SetTrack(1);
    }
    TEventGrid& grid() { return page.Grid(); }
    TEventGridModel& model() { return grid().Model(); }
    TTrack& track() { return seq.Track(page.TrackIndex()); }
    // Reads the display text the view would show for a cell, through the model's `data`.
    QString cell(int row, int column) { return model().index(row, column).data().toString(); }
    void setCurrentRow(int row) { grid().setCurrentIndex(model().index(row, 0)); }
    // The current row is set first, since moving it changes the selection; `ClearAndSelect` then
    // replaces whatever that left with whole rows from `first` to `last`.
    void selectRows(int first, int last) {
        setCurrentRow(first);
        grid().selectionModel()->select(
            QItemSelection(model().index(first, 0),
                           model().index(last, TEventGridModel::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Clearing the bits straight on the model, then setting one through the grid, leaves exactly
    // one button on, and the grid call is what rebuilds the shown rows.
    void onlyFilter(int filterBit) {
        model().Filter().Bits = 0;
        grid().SetFilterBit(filterBit, true);
    }
    // `ShownCount` is the number of real events shown, so the one empty row of an empty result
    // adds nothing here.
    std::vector<std::string> shownRows() {
        std::vector<std::string> rows;
        for (int row = 0; row < model().ShownCount(); ++row)
            rows.push_back(brief(*model().EventAt(row)));
        return rows;
    }

    // `page` is declared last because it is built from `seq` and `clipboard`, and members are
    // built in declaration order.
    TMidiSeq seq;
    TMemoryClipboard clipboard;
    TEventsPage page{seq, clipboard};
};

TEST_F(EventsPageTest, OnlyTempoShowsTheOneTempoChangeAmongNotesAndControls) {
    // 600000 microseconds per quarter is 100 BPM, and its hex, 0x927C0, is what the data column
    // shows.
    loadSong(seq, {},
             events(Control(0, 0, 7, 100), NoteOn(0, 0, 60), Tempo(480, 600000),
                    NoteOff(480, 0, 60), Control(960, 0, 10, 30)));
    page.SetTrack(0);
    onlyFilter(fbTempo);
    // Only one of the five conductor events passes, and it becomes the current event.
    ASSERT_EQ(model().rowCount(), 1);
    ASSERT_EQ(model().ShownCount(), 1);
    EXPECT_EQ(cell(0, TEventGridModel::colType), "Tempo");
    EXPECT_EQ(cell(0, TEventGridModel::colDescription), "Tempo 100 BPM");
    EXPECT_EQ(cell(0, TEventGridModel::colData), "$927c0");
    EXPECT_EQ(page.CurrentEvent(), model().EventAt(0));
}

TEST_F(EventsPageTest, VoicePatchPresetShowsBankSelectButNotModulation) {
    // Controllers 0 and 32 and the program change pass the VPP button; controller 1 (modulation)
    // and the note do not.
    loadSong(seq, events(Control(0, 0, 0, 8), Control(0, 0, 1, 20), Control(0, 0, 32, 1),
                         Program(0, 0, 40), NoteOn(10, 0, 60)));
    page.SetTrack(1);
    onlyFilter(fbVPP);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"0 B0 00 08", "0 B0 20 01", "0 C0 28"}));
}

// With nothing passing, the model still has one row, but `EventAt(0)` is null, so each edit and
// copy must find no event and leave the track, clipboard and undo list as they were.
TEST_F(EventsPageTest, AnEmptyResultShowsOneEmptyRowAndEditsNothing) {
    loadScale();
    onlyFilter(fbSig);
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(model().ShownCount(), 0);
    EXPECT_EQ(model().EventAt(0), nullptr);
    for (int column = 0; column < TEventGridModel::ColumnCount; ++column)
        EXPECT_EQ(cell(0, column), "") << column;
    EXPECT_EQ(page.CurrentEvent(), nullptr);
    const auto before = contents(track());
    page.DeleteSelected();
    page.CutSelected();
    page.CopySelected();
    EXPECT_FALSE(clipboard.HasFormat(EventFormat));
    EXPECT_EQ(contents(track()), before);
    EXPECT_EQ(seq.UndoCount(), 0);
}

TEST_F(EventsPageTest, CellsShowTimePositionChannelAndDescription) {
    // 480 ticks per quarter at 120 BPM: tick 960 is one second in, the third beat of 4/4.
    loadSong(seq, events(Control(0, 2, 7, 100), NoteOn(960, 2, 60, 100)));
    // The control at tick 0 takes row 0, so the note is row 1.
    page.SetTrack(1);
    const int row = 1;
    EXPECT_EQ(cell(row, TEventGridModel::colTime), " 1.00");
    // The position `0.2.0` counts from zero: 960 ticks is two quarters, so measure 0 and beat 2,
    // with 0 ticks left. The channel column counts from one, so channel 2 shows as `3`.
    EXPECT_EQ(cell(row, TEventGridModel::colPosition), "0.2.0");
    EXPECT_EQ(cell(row, TEventGridModel::colType), "Note");
    EXPECT_EQ(cell(row, TEventGridModel::colChannel), "3");
    EXPECT_EQ(cell(row, TEventGridModel::colDescription), "Note On C5 100");
    EXPECT_EQ(cell(row, TEventGridModel::colData), "$92 $3C $64");
    const QStringList titles = {"Time", "Position", "Type", "Ch", "Description", "Data"};
    for (int column = 0; column < titles.size(); ++column)
        EXPECT_EQ(model().headerData(column, Qt::Horizontal).toString(), titles[column]);
}

TEST_F(EventsPageTest, RebuildReturnsToTheSameEventOrKeepsTheRow) {
    // Rows alternate control and note; with the end of track there are eight rows, 0 to 7.
    loadSong(seq, events(Control(0, 0, 7, 100), NoteOn(100, 0, 60), Control(200, 0, 7, 90),
                         NoteOn(300, 0, 62), Control(400, 0, 7, 80), NoteOn(500, 0, 64),
                         Control(600, 0, 7, 70)));
    page.SetTrack(1);
    setCurrentRow(5);
    TTrackEvent* note = page.CurrentEvent();
    ASSERT_EQ(brief(*note), "500 90 40 64");
    QSignalSpy changed(&page, &TEventsPage::currentEventChanged);
    // Only the notes at 100, 300 and 500 pass, so the same note object comes back as the current
    // event, now at row 2.
    onlyFilter(fbNotes);
    EXPECT_EQ(page.CurrentEvent(), note);
    EXPECT_EQ(grid().currentIndex().row(), 2);
    EXPECT_GE(changed.count(), 1);
    // Shown no more: the cursor stays on its row, within the shorter list.
    onlyFilter(fbSig);
    // With no events shown, the only row is the empty row 0.
    EXPECT_EQ(grid().currentIndex().row(), 0);
    grid().SetFilterBit(fbAll, true);
    // Row 7 is the end of track. Under the CC filter only the four volume controls pass, so the
    // cursor keeps its row only as far as the new last row, 3.
    setCurrentRow(7);
    onlyFilter(fbCC);
    EXPECT_EQ(grid().currentIndex().row(), 3);
}

// `Track` is the whole expected track after pasting, as `contents` gives it.
struct TPasteCase {
    const char* Name;
    TMidiSeq::TEventPasteMode Mode;
    std::vector<std::string> Track;  // the track afterwards
};

class EventsPagePasteTest : public EventsPageTest,
                            public testing::WithParamInterface<TPasteCase> {};

TEST_P(EventsPagePasteTest, PastesTheCopiedRowsWhereTheModeSays) {
    // Rows 0 to 2 (keys 60 to 62) are copied, and row 5 (tick 500, key 65) is current when
    // pasting.
    loadScale();
    const auto before = contents(track());
    selectRows(0, 2);
    page.CopySelected();
    ASSERT_TRUE(page.CanPaste());
    setCurrentRow(5);
    page.Paste(GetParam().Mode);
    EXPECT_EQ(contents(track()), GetParam().Track);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Paste");
    seq.Undo();
    EXPECT_EQ(contents(track()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EventsPagePasteTest,
    testing::Values(TPasteCase{"BeforeRowFive",
                               TMidiSeq::epBefore,
                               {"0 90 3C 64", "100 90 3D 64", "200 90 3E 64", "300 90 3F 64",
                                "400 90 40 64", "500 90 3C 64", "500 90 3D 64", "500 90 3E 64",
                                "500 90 41 64", "600 90 42 64", "700 90 43 64"}},
                    TPasteCase{"AfterRowFive",
                               TMidiSeq::epAfter,
                               {"0 90 3C 64", "100 90 3D 64", "200 90 3E 64", "300 90 3F 64",
                                "400 90 40 64", "500 90 41 64", "500 90 3C 64", "500 90 3D 64",
                                "500 90 3E 64", "600 90 42 64", "700 90 43 64"}},
                    TPasteCase{"AtTheirOwnTimes",
                               TMidiSeq::epNormal,
                               {"0 90 3C 64", "0 90 3C 64", "100 90 3D 64", "100 90 3D 64",
                                "200 90 3E 64", "200 90 3E 64", "300 90 3F 64", "400 90 40 64",
                                "500 90 41 64", "600 90 42 64", "700 90 43 64"}}),
    [](const testing::TestParamInfo<TPasteCase>& info) { return std::string(info.param.Name); });

TEST_F(EventsPageTest, CutTakesTheRowsToTheClipboardAndUndoBringsThemBack) {
    loadScale();
    const auto before = contents(track());
    // Rows 2 to 4 are ticks 200, 300 and 400.
    selectRows(2, 4);
    page.CutSelected();
    EXPECT_EQ(contents(track()),
              (std::vector<std::string>{"0 90 3C 64", "100 90 3D 64", "500 90 41 64",
                                        "600 90 42 64", "700 90 43 64"}));
    EXPECT_EQ(seq.UndoCaption(), "&Undo Cut");
    // The cursor stays on its row, now the next event.
    EXPECT_EQ(brief(*page.CurrentEvent()), "500 90 41 64");
    seq.Undo();
    EXPECT_EQ(contents(track()), before);
    // `ShownCount` counts the end of track too, so after undo every event of the track is shown
    // again.
    EXPECT_EQ(model().ShownCount(), track().Count());
    // What was cut pastes back at its own times.
    selectRows(2, 4);
    page.CutSelected();
    // The cut events land back at their own ticks, and the first of them, at tick 200, becomes
    // current.
    page.Paste(TMidiSeq::epNormal);
    EXPECT_EQ(contents(track()), before);
    EXPECT_EQ(brief(*page.CurrentEvent()), "200 90 3E 64");
}

TEST_F(EventsPageTest, DeleteRemovesTheCurrentRowOrTheSelectedRows) {
    loadScale();
    const auto before = contents(track());
    // Row 3 is the note at tick 300; deleting one row gives the singular caption.
    setCurrentRow(3);
    page.DeleteSelected();
    EXPECT_EQ(track().Count() - 1, 7);  // the end of track stays
    EXPECT_EQ(seq.UndoCaption(), "&Undo Delete Event");
    // After the first delete, rows 0 and 1 are ticks 0 and 100; deleting two rows gives the plural
    // caption.
    selectRows(0, 1);
    page.DeleteSelected();
    EXPECT_EQ(contents(track()),
              (std::vector<std::string>{"200 90 3E 64", "400 90 40 64", "500 90 41 64",
                                        "600 90 42 64", "700 90 43 64"}));
    EXPECT_EQ(seq.UndoCaption(), "&Undo Delete Events");
    // Deleting, unlike cutting, leaves the clipboard alone, and each delete is its own undo step,
    // so two undos restore the track.
    EXPECT_FALSE(clipboard.HasFormat(EventFormat));
    seq.Undo();
    seq.Undo();
    EXPECT_EQ(contents(track()), before);
}

TEST_F(EventsPageTest, SelectAllCopiesEveryShownRow) {
    loadSong(seq, events(NoteOn(0, 0, 60), Control(10, 0, 7, 1), NoteOn(20, 0, 62)));
    page.SetTrack(1);
    // The notes filter hides the control at tick 10, so `SelectAll` selects two rows and only they
    // are copied.
    onlyFilter(fbNotes);
    page.SelectAll();
    page.CopySelected();
    TMidiSeq other;
    loadSong(other, {});
    // Pasting into a separate song checks that the clipboard holds the two notes on their own, not
    // their source rows.
    const auto pasted = other.PasteEvents(other.Track(1), clipboard, TMidiSeq::epNormal, nullptr);
    EXPECT_EQ(contents(other.Track(1)), (std::vector<std::string>{"0 90 3C 64", "20 90 3E 64"}));
    EXPECT_EQ(pasted.size(), 2u);
    // Copying leaves no row marks behind.
    for (const TTrackEvent* e : track())
        EXPECT_FALSE(e->Flags & efRowMark);
}

TEST_F(EventsPageTest, PasteIntoAnotherSongRescalesAndTakesTheTracksPort) {
    // Ticks 480 and 960 at 480 per quarter are one and two quarters.
    loadSong(seq, events(NoteOn(480, 1, 60), Control(960, 1, 7, 90)));
    page.SetTrack(1);
    selectRows(0, 1);
    page.CopySelected();

    TMidiSeq target;
    // The target runs at 960 ticks per quarter, so the pasted ticks double to 960 and 1920. The
    // channel (`91`, `B1`) stays, while each pasted event takes port 2 from the target track.
    loadSong(target, events(NoteOn(0, 1, 50)), {}, 960);
    target.SetTrackPort(target.Track(1), 2);
    TEventsPage targetPage(target, clipboard);
    targetPage.SetTrack(1);
    targetPage.Paste(TMidiSeq::epNormal);
    std::vector<std::string> pasted;
    for (const TTrackEvent* e : target.Track(1)) {
        // The target's own note (key 50) and events that are not channel messages are skipped,
        // leaving just what was pasted.
        if (!e->IsChannelMessage() || e->Data1 == 50) continue;
        pasted.push_back(brief(*e));
        EXPECT_EQ(e->Port, 2) << brief(*e);
    }
    EXPECT_EQ(pasted, (std::vector<std::string>{"960 91 3C 64", "1920 B1 07 5A"}));
}

TEST_F(EventsPageTest, WhatTheEventListDoesNotTakeIsNotPasted) {
    loadScale();
    EXPECT_FALSE(page.CanPaste());
    // A payload whose content kind is `ckControls` is one the event list does not take, so
    // `CanPaste` stays false.
    clipboard.Put(EventFormat, payloadHeader(TClipHeader::ckControls));
    EXPECT_FALSE(page.CanPaste());
    // A message of the system-exclusive list is taken.
    TMidiSeq other;
    loadSong(other, events(SysEx(30, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})));
    // The row mark flags the one event that `CopyEvents` is given the `efRowMark` bit to copy.
    other.Track(1).First()->Flags |= efRowMark;
    ASSERT_TRUE(
        CopyEvents(other, other.Track(1), TClipHeader::ckSysEx, efRowMark, false, 1, clipboard));
    EXPECT_TRUE(page.CanPaste());
    page.Paste(TMidiSeq::epNormal);
    EXPECT_TRUE(page.CurrentEvent()->IsSysEx());
}

TEST_F(EventsPageTest, AnUnreadableClipboardIsReportedAndChangesNothing) {
    loadScale();
    page.show();
    const auto before = contents(track());
    std::vector<uint8_t> payload = payloadHeader(TClipHeader::ckEventList);
    // A chunk that claims more bytes than follow.
    payload.insert(payload.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 40, 0, 0x90, 60});
    clipboard.Put(EventFormat, payload);
    ASSERT_TRUE(page.CanPaste());
    // The failed paste adds no undo step and reports itself in a message box named
    // `eventsPageError`, whose text begins with a fixed sentence.
    page.Paste(TMidiSeq::epBefore);
    EXPECT_EQ(contents(track()), before);
    EXPECT_EQ(seq.UndoCount(), 0);
    auto* box = page.findChild<QMessageBox*>("eventsPageError");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith("The events on the clipboard cannot be pasted: "))
        << box->text().toStdString();
    box->close();
}

TEST_F(EventsPageTest, InsertedEventsGoInAtTheirTimeAsCreateEvent) {
    loadScale();
    // Tick 250 falls between 200 and 300, so the new note goes in at index 3, after the notes at
    // 0, 100 and 200, and becomes current.
    page.InsertEvent(NoteOn(250, 0, 72));
    EXPECT_EQ(brief(*page.CurrentEvent()), "250 90 48 64");
    EXPECT_EQ(track().IndexOf(page.CurrentEvent()), 3);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Create Event");
    seq.Undo();
    EXPECT_EQ(track().Count() - 1, 8);
}

TEST_F(EventsPageTest, ReplacingTheCurrentEventKeepsItAndMovesItToItsTime) {
    loadScale();
    setCurrentRow(1);
    TTrackEvent* current = page.CurrentEvent();
    // The edit works on a clone; `ReplaceCurrent` copies its values into the existing event, so
    // the pointer held in `current` stays valid.
    auto edited = TTrackEvent::Clone(*current);
    edited->Time = 650;
    edited->Data2 = 20;
    page.ReplaceCurrent(std::move(edited));
    EXPECT_EQ(page.CurrentEvent(), current);
    EXPECT_EQ(brief(*current), "650 90 3D 14");
    // At tick 650 the event moves after the notes at 0, 200, 300, 400, 500 and 600, to index 6;
    // its velocity, 20, shows as hex 14.
    EXPECT_EQ(track().IndexOf(current), 6);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Set Event Properties");
    seq.Undo();
    EXPECT_EQ(brief(*current), "100 90 3D 64");
    EXPECT_EQ(track().IndexOf(current), 1);

    // An edit that changes the kind of event swaps the event within the one command.
    setCurrentRow(2);
    // A text event cannot take a note's place by copying values, so a different event stands in
    // the track while the caption stays the same single command.
    page.ReplaceCurrent(Text(200, "bridge"));
    EXPECT_EQ(brief(*page.CurrentEvent()), "200 FF01 bridge");
    EXPECT_EQ(seq.UndoCaption(), "&Undo Set Event Properties");
    seq.Undo();
    EXPECT_EQ(contents(track())[2], "200 90 3E 64");
}

TEST_F(EventsPageTest, InPureModeTempoEditsReachTheTempoMapAtOnce) {
    // Format 0 opens pure: one track holding tempo and notes; 480 ticks per quarter.
    TSong(480, 0).Tempo(0, 120).Add(NoteOn(0, 0, 60)).Add(NoteOn(1920, 0, 62)).LoadInto(seq);
    ASSERT_TRUE(seq.Pure);
    seq.UserViewMode = vmEventList;
    seq.SetViewMode(vmEventList);
    page.SetTrack(0);
    EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 2.0);

    // 60 BPM from tick 960 (one second in): the next 960 ticks take two seconds.
    page.InsertEvent(Tempo(960, 1000000));
    TTrackEvent* tempo = page.CurrentEvent();
    EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 3.0);
    // The last shown row is the end of track, so the last note is one row above it.
    const int lastRow = model().ShownCount() - 2;  // before the end of track
    EXPECT_EQ(brief(*model().EventAt(lastRow)), "1920 90 3E 64");
    EXPECT_EQ(cell(lastRow, TEventGridModel::colTime), " 3.00");

    auto faster = TTrackEvent::Clone(*tempo);
    // 250000 microseconds per quarter is 240 BPM: ticks 960 to 1920 take 0.5 seconds, so the total
    // is 1 + 0.5 = 1.5.
    static_cast<TTempoEvent&>(*faster).SetMicrosecondsPerQuarter(250000);
    page.ReplaceCurrent(std::move(faster));
    EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 1.5);

    // The tempo is still current, so deleting it returns tick 1920 to 2.0 seconds and takes it out
    // of the tempo track.
    page.DeleteSelected();
    EXPECT_DOUBLE_EQ(seq.SecondsAt(1920), 2.0);
    EXPECT_LT(seq.TempoTrack().IndexOf(tempo), 0);

    // Three quarters a measure: tick 1920 (four quarters in) is the second beat of measure 1.
    EXPECT_EQ(seq.PositionText(1920), "1.0.0");
    page.InsertEvent(Signature(0, 3, 4));
    EXPECT_EQ(seq.PositionText(1920), "1.1.0");
}

TEST_F(EventsPageTest, EnterAndDoubleClickAskForTheEventsProperties) {
    loadScale();
    page.resize(700, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The spy counts `propertiesRequested` signals; Return on a row with an event gives one.
    QSignalSpy asked(&page, &TEventsPage::propertiesRequested);
    setCurrentRow(2);
    QTest::keyClick(&grid(), Qt::Key_Return);
    EXPECT_EQ(asked.count(), 1);
    const QRect cellRect = grid().visualRect(model().index(4, TEventGridModel::colDescription));
    // As a user double-clicks: a click, then the second press.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cellRect.center());
    // A single click moves the cursor to row 4 before the double click asks again.
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_EQ(grid().currentIndex().row(), 4);
    EXPECT_EQ(asked.count(), 2);
    // The empty row has no event to show.
    onlyFilter(fbSysEx);
    // Under the SysEx filter this scale shows only the empty row, so Return asks for nothing.
    QTest::keyClick(&grid(), Qt::Key_Return);
    EXPECT_EQ(asked.count(), 2);
}

TEST_F(EventsPageTest, ToolBarButtonsSetTheFilter) {
    loadSong(seq, events(NoteOn(0, 0, 60), Control(10, 0, 7, 1), PitchBend(20, 0, 100)),
             events(Tempo(0, 500000)));
    page.SetTrack(1);
    QStringList texts;
    for (QAction* action : page.findChild<QToolBar*>("eventFilterBar")->actions())
        if (!action->isSeparator() && !action->text().isEmpty()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"All", "MIDI", "Notes", "CC", "VPP", "N+RPN", "One", "Two",
                                  "SysEx", "Meta", "Tempo", "Sig"}));
    EXPECT_TRUE(page.FilterAction(fbAll)->isChecked());

    page.FilterAction(fbNotes)->trigger();
    EXPECT_FALSE(page.FilterAction(fbAll)->isChecked());
    // The bits hold the notes button alone, so the control and the bend are hidden.
    EXPECT_EQ(model().Filter().Bits, bit(fbNotes));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"0 90 3C 64"}));

    // Picking a type for "One" turns its button on.
    QComboBox* one = page.ChosenTypeBox(0);
    const int volume = one->findText("CC 7 Channel Volume MSB");
    ASSERT_GE(volume, 0);
    one->setCurrentIndex(volume);
    // `setCurrentIndex` does not emit `activated`, which Qt sends only on a user's pick, so the
    // test emits it by hand as the box would.
    emit one->activated(volume);
    EXPECT_TRUE(page.FilterAction(fbOne)->isChecked());
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"0 90 3C 64", "10 B0 07 01"}));

    page.FilterAction(fbAll)->trigger();
    // With all shown again, the count matches the track, the end of track included.
    EXPECT_EQ(model().ShownCount(), track().Count());
}

TEST_F(EventsPageTest, ScrollingALongTrackAsksForCellsButRebuildsNothing) {
    TEvents many;
    // Odd indices are volume controls and even ones are notes, 10 ticks apart, so the track has
    // 20000 events in time order.
    for (int i = 0; i < 20000; ++i)
        many.push_back(i % 2 ? Control(i * 10, 0, 7, i % 128) : NoteOn(i * 10, 0, 60 + i % 12));
    loadSong(seq, std::move(many));
    page.SetTrack(1);
    page.resize(800, 500);
    page.show();
    // The rebuild count is read after showing, so only the scrolling below is measured.
    const int rebuilds = model().RebuildCount();
    QScrollBar* bar = grid().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10000);
    // Steps 0 to 20 cover 21 positions from the top to the bottom, each repainted so the view asks
    // the model for the cells it shows.
    for (int step = 0; step <= 20; ++step) {
        bar->setValue(bar->maximum() * step / 20);
        grid().viewport()->repaint();
        const int top = grid().rowAt(0);
        ASSERT_GE(top, 0);
        EXPECT_EQ(cell(top, TEventGridModel::colTime).toStdString(),
                  SecondsText(seq.SecondsAt(model().EventAt(top)->Time)));
    }
    // An unchanged count shows the cells were produced on demand without rebuilding the row list.
    EXPECT_EQ(model().RebuildCount(), rebuilds);
}

TEST_F(EventsPageTest, TheDataCellShowsAsManySysExBytesAsFit) {
    loadScale();
    page.resize(900, 300);
    page.show();
    QHeaderView* header = grid().horizontalHeader();
    // Without turning off last-section stretching, the data column would take the leftover width
    // and ignore `resizeSection`.
    header->setStretchLastSection(false);
    header->resizeSection(TEventGridModel::colData, 100);
    const int narrow = model().SysExBytesShown();
    header->resizeSection(TEventGridModel::colData, 400);
    EXPECT_GT(model().SysExBytesShown(), narrow);
    // One byte takes two hex digits and a space, so the bytes shown times this width must fit in
    // the 400-pixel column.
    const int perByte = grid().fontMetrics().horizontalAdvance("00 ");
    EXPECT_LE(model().SysExBytesShown() * perByte, 400);
}

// --- the shared corpus ---------------------------------------------------------------------

std::filesystem::path corpusFile(const char* name) {
    // `CADENZO_CORPUS_DIR` is a build-time path; the files sit in its `valid` folder.
    return std::filesystem::path(CADENZO_CORPUS_DIR) / "valid" / name;
}

TEST_F(EventsPageTest, ShowsTheGeneralMidiResetOfARealFile) {
    const auto path = corpusFile("jazz__test-sysex-7e-09-01-gm1-enable.mid");
    // The test is skipped, not failed, when the corpus is absent.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the shared corpus is not beside the checkout";
    ASSERT_TRUE(seq.LoadFile(path.string()));
    seq.SetViewMode(vmEventList);
    page.resize(900, 300);
    page.show();
    page.SetTrack(0);
    // The file holds seven events: texts, the reset and the end of track.
    EXPECT_EQ(model().ShownCount(), 7);
    EXPECT_EQ(model().ShownCount(), track().Count());
    onlyFilter(fbSysEx);
    ASSERT_EQ(model().ShownCount(), 1);
    EXPECT_EQ(cell(0, TEventGridModel::colType), "SysEx");
    EXPECT_EQ(cell(0, TEventGridModel::colDescription), "GM Level 1 Reset");
    EXPECT_EQ(cell(0, TEventGridModel::colData), "f0 7e 7f 09 01 f7 ");
}

TEST_F(EventsPageTest, ShowsSecondsThroughTheTempoOfARealFile) {
    const auto path = corpusFile("jazz__test-karaoke-kar.mid");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the shared corpus is not beside the checkout";
    ASSERT_TRUE(seq.LoadFile(path.string()));
    seq.SetViewMode(vmEventList);
    page.SetTrack(1);
    // At a division of 100, a quarter is 100 ticks; at 90 BPM it lasts 60 / 90 ≈ 0.667 seconds, so
    // tick 400, four quarters, is 2.67 seconds.
    ASSERT_EQ(seq.Division, 100);
    // 90 BPM: a quarter of 100 ticks lasts two thirds of a second; tick 400 is the second
    // measure of 4/4, 2.67 seconds in.
    int row = 0;
    // The loop finds the first shown event at or after tick 400; the next assertions require that
    // it sits exactly at 400.
    while (row < model().ShownCount() && model().EventAt(row)->Time < 400)
        ++row;
    ASSERT_LT(row, model().ShownCount());
    EXPECT_EQ(model().EventAt(row)->Time, 400);
    EXPECT_EQ(cell(row, TEventGridModel::colTime), " 2.67");
    EXPECT_EQ(cell(row, TEventGridModel::colPosition), "1.0.0");
    EXPECT_EQ(cell(row, TEventGridModel::colType), "Text");
}

}  // namespace
}  // namespace cadenzo
