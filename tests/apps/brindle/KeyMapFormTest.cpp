// The key-map editor's window: its title and files, the questions it asks, editing the selected
// keys through the MIDI Message page, click notes, the Track No group, clips imported and edited
// in the sequencer, and its working folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <thread>

#include "apps/brindle/BrindleContext.h"
#include "apps/brindle/KeyMapEdits.h"
#include "apps/brindle/KeyMapForm.h"
#include "apps/brindle/KeyboardCtrl.h"
#include "apps/seqwidgets/OutputStatusPanel.h"
#include "apps/widgets/MidiDataEdit.h"
#include "apps/widgets/NumberSpin.h"
#include "core/ByteStream.h"
#include "core/FileIO.h"
#include "live/KeyMap.h"
#include "seq/Track.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"

namespace cadenzo {
namespace {

// The key number of the first key with a virtual-key code.
int keyOf(int code) {
    // Walks the layout in order and returns at the first key whose code matches, so a code carried
    // by several keys always resolves to the earliest one.
    for (const TKeyboardKey& key : KeyboardLayout())
        if (key.Code == code) return key.Number;
    // A code absent from the layout gives 0, and the helpers below pass that on as a key number
    // without checking it.
    return 0;
}

// Each test gets a fresh temporary folder that serves as the form's folder. It also gets a context
// whose output port captures every sent message into sent.txt there, and a form whose questions
// are answered by fakes.
class KeyMapFormTest : public testing::Test {
protected:
    // Members are built in declaration order, so dir_ exists before context_ and form_ take paths
    // from it, and prompts_ is bound only after form_ exists.
    KeyMapFormTest()
        : context_(test::CaptureOnly(dir_.filePath("sent.txt")), {}),
          form_(std::make_unique<TKeyMapForm>(context_, dir_.path())) {
        // No real program is launched: each call is recorded as one "program arguments" string and
        // reported as started, which the sequencer-editing tests read back.
        form_->StartProgram = [this](const QString& program, const QStringList& arguments) {
            started_ << program + " " + arguments.join(" ");
            return true;
        };
        // Shown at a fixed size so that key rectangles have a layout to click into and the status
        // label has pixels to grab.
        form_->resize(1000, 560);
        form_->show();
    }

    QString path(const char* name) const { return dir_.filePath(name); }
    TKeyboardCtrl& keyboard() const { return *form_->Keyboard(); }
    // Clicks the centre of the key's rectangle; Ctrl toggles a key and Shift extends a range in
    // the selection tests.
    void click(int code, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::mouseClick(&keyboard(), Qt::LeftButton, modifiers,
                          keyboard().KeyRect(keyOf(code)).center().toPoint());
    }
    // Sets the selection directly rather than by clicking, so no click-note or selection gesture
    // runs.
    void select(std::initializer_list<int> codes) const {
        keyboard().ClearSelection();
        for (int code : codes)
            keyboard().SetSelected(keyOf(code), true);
    }
    // The live map the form edits and plays; tests write it directly, which does not mark the form
    // modified.
    TKeyMap& map() { return context_.Live.KeyMap; }
    // Releases are held back a moment for the press that would make them a repeat.
    void letGo() {
        // Fails the test if releases are still pending when QTest's default wait runs out.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !context_.Live.ReleasesPending(); }));
    }

    QTemporaryDir dir_;
    TBrindleContext context_;
    std::unique_ptr<TKeyMapForm> form_;
    // Every question is answered Cancel unless a test queues answers in SaveNames or YesNoCancel;
    // Asked and Errors record what the form showed.
    test::TFakePrompts& prompts_ = test::FakePromptsOf(*form_, TPrompts::Cancel);
    QStringList started_;
};

// Lines come back in the order they were sent, each as hex bytes such as "92 30 64".
std::vector<std::string> capturedLines(const QString& path) {
    std::vector<std::string> lines;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));  // without the time
    return lines;
}

TEST_F(KeyMapFormTest, KeysPlayTheMapAsItIsEditedThroughTheEditorsOwnPorts) {
    // An empty name starts untitled with the current map and opens the outputs.
    form_->Start({});
    ASSERT_TRUE(context_.Outputs.IsOpen());
    EXPECT_EQ(form_->OutputStatus()->text(), "Open");
    QApplication::setActiveWindow(form_.get());
    // Channel 2 shows as the low nibble of each status: 0x92 for presses, 0x82 for note-offs.
    context_.Seq.KeyboardTrack().Channel = 2;
    QWidget* target = form_->centralWidget();
    QTest::keyClick(target, Qt::Key_Z);  // the shipped map: C3 (48), velocity 100
    letGo();
    select({'Z'});
    // Two steps raise Z's note from 48 (0x30) to 50 (0x32). Its release then becomes a note-on
    // with velocity 0, hence the fourth captured line "92 32 00".
    form_->DataEdit()->Data1Spin()->stepBy(2);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Z);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);  // a shortcut: not played
    letGo();
    // First pass: press 48 at velocity 100 (0x64), then release as note-off at velocity 64 (0x40).
    // Second pass: press and release of the edited note.
    EXPECT_EQ(capturedLines(dir_.filePath("sent.txt")),
              (std::vector<std::string>{"92 30 64", "82 30 40", "92 32 64", "92 32 00"}));

    // Played with a list box in focus, a letter does not also choose an item there.
    form_->EntryTypeBox()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form_->EntryTypeBox());
    QTest::keyClick(form_->EntryTypeBox(), Qt::Key_C);  // C: "Clip Selector" in the box
    letGo();
    EXPECT_EQ(form_->EntryTypeBox()->currentIndex(), 0);
    EXPECT_EQ(KeyEntryType(map().Press['Z']), ketMessage);
    // Six lines means C played its own press and release, two more than the four above.
    EXPECT_EQ(capturedLines(dir_.filePath("sent.txt")).size(), 6u);

    form_->Action("optionsKeyboard")->trigger();  // off
    QTest::keyClick(target, Qt::Key_Z);
    // With the keyboard switched off, Z sends nothing, so the count stays at six.
    EXPECT_EQ(capturedLines(dir_.filePath("sent.txt")).size(), 6u);
}

// The keyboard plays here by the sequencer's rules: a key X11 repeats sounds once, F1 plays the
// piano rather than opening the help, and a key let go in another window ends its note.
TEST_F(KeyMapFormTest, TheComputerKeyboardPlaysByTheSequencersRules) {
    form_->Start({});
    QApplication::setActiveWindow(form_.get());
    context_.Seq.KeyboardTrack().Channel = 2;
    QWidget* target = form_->Keyboard();
    target->setFocus();
    // Sent straight to the widget rather than through QTest, so that each event can carry a chosen
    // timestamp.
    const auto deliver = [](QWidget* to, QEvent::Type type, int key, ulong timestamp) {
        QKeyEvent event(type, key, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(to, &event);
    };
    deliver(target, QEvent::KeyPress, Qt::Key_Z, 1000);
    // Four release/press pairs, each pair sharing one timestamp (1500, 1540, 1580, 1620): the
    // pattern of a held key repeating. None of them may sound a new note.
    for (ulong t = 1500; t <= 1620; t += 40) {
        deliver(target, QEvent::KeyRelease, Qt::Key_Z, t);
        deliver(target, QEvent::KeyPress, Qt::Key_Z, t);
    }
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The final release arrives while another window is active, yet it must still produce the
    // note-off.
    deliver(&other, QEvent::KeyRelease, Qt::Key_Z, 2000);
    letGo();
    QApplication::setActiveWindow(form_.get());
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F1);
    letGo();
    EXPECT_EQ(form_->findChild<QTextBrowser*>(), nullptr);  // no help window
    std::vector<std::string> played;
    for (const std::string& line : capturedLines(dir_.filePath("sent.txt")))
        if (line[0] == '9' || line[0] == '8' || line == "c2 00") played.push_back(line);
    EXPECT_EQ(played, (std::vector<std::string>{"92 30 64", "82 30 40", "c2 00"}));
}

// The output status is coloured as it says: green while open.
TEST_F(KeyMapFormTest, TheOutputStatusShowsItsColour) {
    form_->Start({});
    ASSERT_EQ(form_->OutputStatus()->text(), "Open");
    const QImage shown = form_->OutputStatus()->grab().toImage();
    // Samples one pixel from the left edge at half height, where the label's colour shows.
    EXPECT_EQ(shown.pixelColor(1, shown.height() / 2), QColor(0, 200, 0));
}

TEST_F(KeyMapFormTest, StartedWithoutAFileShowsUntitledThoughItLoadedTheCurrentMap) {
    TKeyMap current;
    current.Press['Q'] = KeyEntry(0x91, 33, 44);
    // Saved as current.kbm in the form's folder, which is the file that Start with no name loads.
    current.SaveKeyMap(path("current.kbm").toStdString());
    form_->Start({});
    EXPECT_EQ(form_->windowTitle(), "Key Map Editor - Untitled[*]");
    EXPECT_EQ(map().Press['Q'], KeyEntry(0x91, 33, 44));
    EXPECT_FALSE(form_->Modified());
    EXPECT_TRUE(form_->RecentFiles().Items().empty());

    // Save asks for a name; cancelled, nothing is written and the map stays untitled.
    EXPECT_FALSE(form_->Save());
    // The fake records a save question as "save:" followed by its filter; a cancelled Save returns
    // false.
    EXPECT_EQ(prompts_.Asked, QStringList{"save: Keyboard Map Files|kbm|"});
    prompts_.SaveNames = {path("mine.kbm")};
    EXPECT_TRUE(form_->Save());
    // After saving, the caption shows only the file's base name and no longer carries the modified
    // mark.
    EXPECT_EQ(form_->Caption(), "Key Map Editor - mine.kbm");
    EXPECT_TRUE(QFile::exists(path("mine.kbm")));
}

TEST_F(KeyMapFormTest, StartedWithAFileTakesItsName) {
    TKeyMap given;
    given.Press['Z'] = KeyEntry(0x90, 48, 100);
    given.SaveKeyMap(path("given.kbm").toStdString());
    form_->Start(path("given.kbm"));
    EXPECT_EQ(form_->Caption(), "Key Map Editor - given.kbm");
    EXPECT_EQ(form_->FileName(), path("given.kbm"));
    EXPECT_EQ(map().Press['Z'], KeyEntry(0x90, 48, 100));

    // A name that is not there yet is a new, empty map saved under it.
    form_->Start(path("new.kbm"));
    EXPECT_EQ(form_->Caption(), "Key Map Editor - new.kbm");
    EXPECT_EQ(map().Press['Z'], 0u);
    EXPECT_TRUE(prompts_.Errors.isEmpty());
    EXPECT_TRUE(form_->Save());
    EXPECT_TRUE(QFile::exists(path("new.kbm")));
}

TEST_F(KeyMapFormTest, NewDefaultWritesTheShippedMapWhenTheFileIsMissing) {
    // keymap.dfl lives in the form's folder; the fresh temporary folder guarantees it starts
    // missing.
    ASSERT_FALSE(QFile::exists(path("keymap.dfl")));
    form_->NewDefault();
    TKeyMap shipped;
    TKeyMap::MakeDefault(shipped);
    EXPECT_EQ(map().Press, shipped.Press);
    EXPECT_TRUE(QFile::exists(path("keymap.dfl")));
    // Changed there, the file is what New Default loads next time.
    shipped.Press['A'] = KeyEntry(0xC0, 7, 0);
    shipped.SaveKeyMap(path("keymap.dfl").toStdString());
    form_->NewDefault();
    EXPECT_EQ(map().Press['A'], KeyEntry(0xC0, 7, 0));
    EXPECT_EQ(form_->Caption(), "Key Map Editor - Untitled");
}

TEST_F(KeyMapFormTest, ABrokenFileIsRefusedWithoutLosingTheMap) {
    map().Press['A'] = KeyEntry(0x90, 60, 100);
    // The map edited just above must survive a failed open, and exactly one error must name the
    // file.
    form_->OpenFile(path("missing.kbm"));
    EXPECT_EQ(map().Press['A'], KeyEntry(0x90, 60, 100));
    ASSERT_EQ(prompts_.Errors.size(), 1);
    EXPECT_TRUE(prompts_.Errors[0].contains("missing.kbm"));
}

TEST_F(KeyMapFormTest, AsksToSaveByNameAndCancelKeepsTheWindowOpen) {
    form_->Start({});
    // Written directly, not through the form, so the form does not count it as a change.
    map().Press['A'] = 1;
    // Transposing by zero leaves every entry as it was and does not mark the map modified, so
    // closing asks nothing.
    form_->TransposeNotes(0);  // nothing: the map is still unchanged
    EXPECT_TRUE(form_->close());
    EXPECT_TRUE(prompts_.Asked.isEmpty());

    form_->show();
    select({'A'});
    form_->DeleteSelection();
    ASSERT_TRUE(form_->Modified());
    EXPECT_TRUE(form_->isWindowModified());  // the desktop's mark in the caption
    prompts_.YesNoCancel = {TPrompts::Cancel};
    EXPECT_FALSE(form_->close());
    // An untitled map is asked about as "untitled file"; once named, the question carries the full
    // path instead.
    EXPECT_EQ(prompts_.Asked, QStringList{"question: Save changes to untitled file"});

    prompts_.SaveNames = {path("named.kbm")};
    ASSERT_TRUE(form_->SaveAs());
    EXPECT_FALSE(form_->isWindowModified());
    select({'Z'});
    form_->DeleteSelection();
    prompts_.Asked.clear();
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(prompts_.Asked, QStringList{"question: Save changes to " + path("named.kbm")});
    prompts_.YesNoCancel = {TPrompts::No};
    // Answering No closes without saving the second deletion.
    EXPECT_TRUE(form_->close());
}

TEST_F(KeyMapFormTest, CtrlQEndsTheProgramAsInTheOtherPrograms) {
    form_->Start({});
    QApplication::setActiveWindow(form_.get());
    QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Ctrl+Q hides the window here; the test checks only that it is no longer visible.
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(KeyMapFormTest, DeleteEmptiesTheSelectedKeysAndSelectNotesFindsTheNoteKeys) {
    form_->NewDefault();
    // 0x70 is deleted together with Z; the test also checks that both its press and Z's press and
    // release are empty afterwards.
    select({'Z', 0x70});
    form_->DeleteSelection();
    EXPECT_EQ(map().Press['Z'], 0u);
    EXPECT_EQ(map().Release['Z'], 0u);
    EXPECT_EQ(map().Press[0x70], 0u);
    EXPECT_NE(map().Press['X'], 0u);

    form_->SelectNotes();
    const std::vector<int> notes = NoteKeys(map());
    // SelectNotes selects exactly the keys NoteKeys reports, and the loop checks that each of them
    // presses a note-on.
    EXPECT_EQ(keyboard().SelectedCodes().size(), notes.size());
    for (int code : keyboard().SelectedCodes())
        EXPECT_TRUE(IsNoteOnEntry(map().Press[size_t(code)])) << code;
    // Z was just emptied, so it no longer counts as a note key.
    EXPECT_FALSE(keyboard().IsSelected(keyOf('Z')));
    EXPECT_FALSE(keyboard().IsSelected(keyOf(0x71)));  // F2: a program change

    form_->ClearSelected();
    EXPECT_EQ(keyboard().SelectionCount(), 0);
}

TEST_F(KeyMapFormTest, TheMessagePageEditsEverySelectedKeyOfTheChosenTable) {
    form_->NewEmpty();
    map().Press['A'] = KeyEntry(0x90, 60, 100);
    map().Press['S'] = KeyEntry(0x90, 62, 100);
    map().Press['D'] = KeyEntry(0x90, 2, 100, ketClipTrigger);
    click('A');
    // Ctrl-click adds S to A, giving two selected keys. The page shows the first of them, A.
    click('S', Qt::ControlModifier);
    EXPECT_EQ(form_->DataEdit()->Data1(), 60);  // the first selected key
    // Five steps raise both keys' velocity from 100 to 105, keeping each key's own note.
    form_->DataEdit()->Data2Spin()->stepBy(5);
    EXPECT_EQ(map().Press['A'], KeyEntry(0x90, 60, 105));
    EXPECT_EQ(map().Press['S'], KeyEntry(0x90, 62, 105));
    // Their releases follow.
    EXPECT_EQ(map().Release['A'], KeyEntry(0x90, 60, 0));
    EXPECT_TRUE(form_->Modified());

    // Data 2 of a clip trigger does not change.
    click('D');
    // Stepping Data 2 on the clip-trigger key D leaves all of its fields, including 100,
    // untouched.
    form_->DataEdit()->Data2Spin()->stepBy(1);
    EXPECT_EQ(map().Press['D'], KeyEntry(0x90, 2, 100, ketClipTrigger));

    // An empty key takes the note the page shows for it, as changed.
    click('F');
    EXPECT_EQ(map().Press['F'], 0u);
    // Clicking the empty key F leaves it empty. One step up from the 60 still shown gives F note
    // 61, and its release follows at velocity 0.
    form_->DataEdit()->Data1Spin()->stepBy(1);
    EXPECT_EQ(map().Press['F'], KeyEntry(0x90, 61, 100));
    EXPECT_EQ(map().Release['F'], KeyEntry(0x90, 61, 0));

    // The Up table is edited on its own.
    form_->UpButton()->setChecked(true);
    click('A');
    EXPECT_EQ(form_->DataEdit()->Data1(), 60);
    form_->DataEdit()->ChannelSpin()->stepBy(2);
    EXPECT_EQ(map().Release['A'], KeyEntry(0x92, 60, 0));
    EXPECT_EQ(map().Press['A'], KeyEntry(0x90, 60, 105));
}

TEST_F(KeyMapFormTest, ClickNotesLayOutAscendingNotesAndSeveralKeysEndThem) {
    form_->NewEmpty();
    map().Press['Z'] = KeyEntry(0x90, 60, 100);
    map().Release['Z'] = KeyEntry(0x80, 60, 64);
    // Z is clicked before Click Notes is switched on, so it is only selected and becomes the
    // reference for the notes that follow.
    click('Z');
    form_->Action("optionsClickNotes")->trigger();
    ASSERT_TRUE(form_->Action("optionsClickNotes")->isChecked());
    for (int code : {'Z', 'X', 'C', 'C', 'V', 'B'})  // Z and C again: they keep their notes
        click(code);
    // X, C, V and B take 61, 62, 63 and 64 in click order. Each copies Z's press velocity (100)
    // and its release (note-off, velocity 64).
    int expected = 61;
    for (int code : {'X', 'C', 'V', 'B'}) {
        EXPECT_EQ(map().Press[size_t(code)], KeyEntry(0x90, uint8_t(expected), 100)) << code;
        EXPECT_EQ(map().Release[size_t(code)], KeyEntry(0x80, uint8_t(expected), 64)) << code;
        ++expected;
    }
    EXPECT_EQ(map().Press['Z'], KeyEntry(0x90, 60, 100));
    // A Ctrl-click turns Click Notes off, so the next plain click on M assigns no note.
    click('N', Qt::ControlModifier);
    EXPECT_FALSE(form_->Action("optionsClickNotes")->isChecked());
    click('M');
    EXPECT_EQ(map().Press['M'], 0u);
}

// Clicked after a key without a release, each key's note still ends, as the note-off style says.
TEST_F(KeyMapFormTest, ClickNotesAfterAKeyWithoutAReleaseEndEveryNote) {
    // Each case sets a release style and gives the status and velocity the clicked keys' releases
    // must get, because Z itself has no release to copy.
    const struct {
        const char* What;
        TReleaseStyle Style;
        uint8_t Status, Velocity;  // of the clicked keys' releases
    } cases[] = {
        {"note-offs", {true, 50}, 0x82, 50},
        {"note-ons with velocity 0", {false, 50}, 0x92, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        form_->NewEmpty();
        // Click Notes is switched off while Z is clicked, so Z is only selected; each case starts
        // from an empty map.
        form_->SetClickNotes(false);
        form_->ReleaseStyle = c.Style;
        map().Press['Z'] = KeyEntry(0x92, 60, 100);
        click('Z');
        form_->SetClickNotes(true);
        uint8_t note = 61;
        for (int code : {'X', 'C', 'V'}) {
            click(code);
            EXPECT_EQ(map().Press[size_t(code)], KeyEntry(0x92, note, 100)) << code;
            // Style {true, 50} gives note-offs 0x82 at velocity 50. Style {false, 50} gives
            // note-ons 0x92 at velocity 0, so the 50 goes unused there.
            EXPECT_EQ(map().Release[size_t(code)], KeyEntry(c.Status, note, c.Velocity)) << code;
            ++note;
        }
    }
}

TEST_F(KeyMapFormTest, SelectionGesturesOfTheKeyboard) {
    click('Q');
    click('T', Qt::ShiftModifier);  // Q W E R T by number
    EXPECT_EQ(keyboard().SelectedCodes(), (std::vector<int>{'Q', 'W', 'E', 'R', 'T'}));
    click('W', Qt::ControlModifier);
    EXPECT_FALSE(keyboard().IsSelected(keyOf('W')));
    // A rubber band from the empty space left of Caps Lock over A and S.
    const QRectF a = keyboard().KeyRect(keyOf('A')), s = keyboard().KeyRect(keyOf('S'));
    // Starts 3 pixels left of Caps Lock (code 0x14), on the height of A's centre, where no key
    // lies, so the press begins a rubber band instead of a click.
    const QPoint from(int(keyboard().KeyRect(keyOf(0x14)).left()) - 3, int(a.center().y()));
    QTest::mousePress(&keyboard(), Qt::LeftButton, {}, from);
    // The move is built by hand so that it carries the held left button the rubber band needs.
    QMouseEvent move(QEvent::MouseMove, QPointF(s.center()), keyboard().mapToGlobal(s.center()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&keyboard(), &move);
    QTest::mouseRelease(&keyboard(), Qt::LeftButton, {}, s.center().toPoint());
    // The rubber band replaces the earlier Q..T selection with exactly the three keys it crossed.
    EXPECT_EQ(keyboard().SelectedCodes(), (std::vector<int>{0x14, 'A', 'S'}));
    EXPECT_EQ(int(KeyboardLayout().size()), TKeyboardCtrl::KeyCount);
}

// A one-track song with a named track of two notes.
void writeSong(const QString& file, const std::string& trackName = "Lead") {
    // Header: "MThd", a length of 6, format 0, one track, 96 ticks a quarter.
    TByteWriter out;
    for (char c : {'M', 'T', 'h', 'd'})
        out.WriteByte(uint8_t(c));
    out.WriteBigEndian32(6);
    out.WriteBigEndian16(0);
    out.WriteBigEndian16(1);
    out.WriteBigEndian16(96);
    // Delta 0, meta type 3 (the track name), then the name's length; the name must be under 128
    // bytes for that single length byte to be valid.
    std::vector<uint8_t> track = {0, 0xFF, 0x03, uint8_t(trackName.size())};
    track.insert(track.end(), trackName.begin(), trackName.end());
    // Volume controller 7 set to 90. Then note 64 at velocity 80, released 96 ticks later. Then
    // note 67 at once, released 96 later. Then end of track.
    track.insert(track.end(), {0, 0xB0, 7,  90, 0,  0x90, 64, 80, 96, 0x80, 64,   64,
                               0, 0x90, 67, 80, 96, 0x80, 67, 64, 0,  0xFF, 0x2F, 0});
    for (char c : {'M', 'T', 'r', 'k'})
        out.WriteByte(uint8_t(c));
    out.WriteBigEndian32(uint32_t(track.size()));
    out.WriteBytes(track);
    // The whole file is written in one atomic replace.
    WriteFileAtomically(file.toStdString(), out.TakeBytes());
}

TEST_F(KeyMapFormTest, TrackNoGivesTheSelectedKeysAClip) {
    form_->NewEmpty();
    // Without clips no key can be given one: the map would name a clip it does not hold.
    form_->Pages()->setCurrentIndex(1);
    select({'A'});
    EXPECT_FALSE(form_->ChangeTrackBox()->isEnabled());
    // With no clips, SetClipIndex refuses and A keeps -1, which means no clip.
    EXPECT_FALSE(SetClipIndex(map(), {'A'}, 0));
    EXPECT_EQ(map().ClipIndex['A'], -1);
    writeSong(path("lead.mid"));
    // Imported twice from the same song, giving clips 0 and 1.
    ASSERT_TRUE(form_->ImportClip(path("lead.mid"), 0, true, true));
    ASSERT_TRUE(form_->ImportClip(path("lead.mid"), 0, false, false));
    form_->Pages()->setCurrentIndex(1);
    select({'A', 'S'});
    // Checking the box gives both selected keys the number shown, 0. Stepping the number then
    // moves both of them to 1.
    form_->ChangeTrackBox()->click();
    EXPECT_EQ(map().ClipIndex['A'], 0);
    EXPECT_EQ(map().ClipIndex['S'], 0);
    form_->TrackNumber()->stepBy(1);
    EXPECT_EQ(map().ClipIndex['A'], 1);
    EXPECT_EQ(map().ClipIndex['S'], 1);
    select({'S'});
    // Selecting S alone shows its clip number, 1. Unchecking the box then clears only S and
    // disables the number.
    EXPECT_EQ(form_->TrackNumber()->value(), 1);
    form_->ChangeTrackBox()->click();
    EXPECT_EQ(map().ClipIndex['S'], -1);
    EXPECT_EQ(map().ClipIndex['A'], 1);
    EXPECT_FALSE(form_->TrackNumber()->isEnabled());
    EXPECT_EQ(form_->DeleteButton()->toolTip(), "Delete track");

    // Moved, then deleted, the clips take the keys' indexes with them.
    form_->ClipList()->OnMove({1}, 0);
    EXPECT_EQ(map().ClipIndex['A'], 0);
    form_->ClipList()->setCurrentItem(form_->ClipList()->topLevelItem(1));
    // Deleting row 1, which holds the former clip 0, leaves A on 0. Deleting row 0 then leaves A
    // with no clip.
    form_->DeleteSelection();
    EXPECT_EQ(map().ClipCount(), 1);
    EXPECT_EQ(form_->ClipList()->topLevelItemCount(), 1);
    EXPECT_EQ(map().ClipIndex['A'], 0);
    form_->ClipList()->setCurrentItem(form_->ClipList()->topLevelItem(0));
    form_->DeleteSelection();
    EXPECT_EQ(map().ClipIndex['A'], -1);
    form_->Pages()->setCurrentIndex(0);
    // The Delete button's tooltip follows the current page: "Delete track" on page 1, "Delete
    // message" on page 0.
    EXPECT_EQ(form_->DeleteButton()->toolTip(), "Delete message");
}

TEST_F(KeyMapFormTest, ASavedMapReadsBackWithItsKeysAndClips) {
    form_->NewEmpty();
    writeSong(path("lead.mid"));
    // With these flags, the import takes the song's track name, sets the base note to 64 (its
    // first note) and drops the volume control.
    ASSERT_TRUE(form_->ImportClip(path("lead.mid"), 0, true, true));
    EXPECT_EQ(form_->ClipList()->topLevelItem(0)->text(1), "Lead");
    map().Press['A'] = KeyEntry(0x90, 64, 100, ketClipTrigger);
    map().ClipIndex['A'] = 0;
    map().Press['B'] = KeyEntry(0x92, 70, 99);
    map().Release['B'] = KeyEntry(0x82, 70, 64);
    prompts_.SaveNames = {path("saved.kbm")};
    ASSERT_TRUE(form_->Save());

    TKeyMap read;
    ASSERT_TRUE(read.LoadKeyMap(path("saved.kbm").toStdString()));
    EXPECT_TRUE(read.LoadProblems().empty());
    EXPECT_EQ(read.Press, map().Press);
    EXPECT_EQ(read.Release, map().Release);
    EXPECT_EQ(read.ClipIndex, map().ClipIndex);
    ASSERT_EQ(read.ClipCount(), 1);
    EXPECT_EQ(read.Clip(0).Name, "Lead");
    EXPECT_EQ(read.Clip(0).RealTime.BaseNote, 64);
    int notes = 0;
    for (const TTrackEvent* e : read.Clip(0)) {
        EXPECT_NE(e->Category(), catControls);
        if (e->IsNoteOn()) {
            // Source times are multiplied by 8 (768 / 96): the second note, at tick 96, lands on
            // 768.
            EXPECT_EQ(e->Time, notes * 768);  // 96 ticks became 768
            ++notes;
        }
    }
    EXPECT_EQ(notes, 2);
}

TEST_F(KeyMapFormTest, AnEditedClipComesBackFromTheSequencer) {
    const QString folder = form_->WorkingFolder();
    // The working folder's name is "KME" followed by five uppercase hex digits.
    EXPECT_TRUE(QRegularExpression("^KME[0-9A-F]{5}$").match(QDir(folder).dirName()).hasMatch())
        << folder.toStdString();
    ASSERT_TRUE(QDir(folder).exists());
    form_->NewEmpty();
    writeSong(path("lead.mid"));
    ASSERT_TRUE(form_->ImportClip(path("lead.mid"), 0, true, true));
    form_->Pages()->setCurrentIndex(1);
    form_->ClipList()->setCurrentItem(form_->ClipList()->topLevelItem(0));
    ASSERT_TRUE(form_->EditClip());
    // The exported file is named from the map's name (here "Untitled"), "Keymap Track", the clip's
    // index and the clip's name.
    const QString exported = QDir(folder).filePath("Untitled Keymap Track 0 Lead.mid");
    EXPECT_EQ(form_->ExportedClipFile(), exported);
    ASSERT_TRUE(QFile::exists(exported));
    EXPECT_EQ(started_.value(0), "cadenzo " + exported);
    // Nothing comes back while the exported file is as the form wrote it.
    EXPECT_FALSE(form_->ReadBackEditedClip());  // not saved there yet

    // The sequencer saves it played at half speed.
    std::unique_ptr<TTrack> edited =
        ReadClipFile(ReadWholeFile(exported.toStdString()), TMidiEnvironment::Default());
    // Doubling the times moves the second note from 768 to 1536 ticks.
    edited->RescaleTimes(768, 1536);
    // The pause lets the rewritten file carry a later modification time than the export.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteFileAtomically(exported.toStdString(), ClipFileBytes(*edited, 768));
    form_->Save();  // untitled: asks and is cancelled; the map stays changed
    EXPECT_TRUE(form_->ReadBackEditedClip()) << prompts_.Errors.join("\n").toStdString();
    std::vector<int32_t> starts;
    for (const TTrackEvent* e : map().Clip(0))
        if (e->IsNoteOn()) starts.push_back(e->Time);
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 1536}));
    // The exported file is removed once it has been read back, and the map is left marked as
    // changed.
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_TRUE(form_->Modified());

    prompts_.YesNoCancel = {TPrompts::No};
    form_->close();
    form_.reset();
    // Destroying the form removes its working folder.
    EXPECT_FALSE(QDir(folder).exists());
}

QStringList clipNames(const TKeyMap& map) {
    QStringList names;
    for (int clip = 0; clip < map.ClipCount(); ++clip)
        names << QString::fromStdString(map.Clip(clip).Name);
    return names;
}

// The clip edited in the sequencer comes back over the clip that went out, wherever deleting
// and dragging clips has put it since; once that clip or its map is gone, nothing comes back.
TEST_F(KeyMapFormTest, AnEditedClipComesBackOverTheClipThatWentOutWhereverItIsNow) {
    // Each song's track name matches its file name, so the clip list reads as the names A, B and
    // C.
    for (const char* name : {"A", "B", "C", "Other"})
        writeSong(path(name) + ".mid", name);
    form_->NewEmpty();
    ASSERT_TRUE(form_->ImportClip(path("Other.mid"), 0, false, false));
    ASSERT_TRUE(form_->SaveToFile(path("other.kbm")));
    const auto selectClip = [this](int row) {
        form_->ClipList()->setCurrentItem(form_->ClipList()->topLevelItem(row));
    };
    const auto deleteClip = [this, selectClip](int row) {
        selectClip(row);
        form_->DeleteSelection();
    };
    // Moves the clip at row from to row to, as a drag in the list would.
    const auto dragClip = [this](int from, int to) { form_->ClipList()->OnMove({from}, to); };
    const struct {
        const char* What;
        // The change is made while clip 1, "B", is out for editing.
        std::function<void()> Change;  // made while clip 1, "B", is out for editing
        bool ReadBack;
        QStringList Clips;  // afterwards; "Edited" is B as the sequencer saved it
    } cases[] = {
        {"an earlier clip deleted", [&] { deleteClip(0); }, true, {"Edited", "C"}},
        {"a later clip deleted", [&] { deleteClip(2); }, true, {"A", "Edited"}},
        {"dragged below the next", [&] { dragClip(1, 2); }, true, {"A", "C", "Edited"}},
        {"the last dragged to the top", [&] { dragClip(2, 0); }, true, {"C", "A", "Edited"}},
        {"itself deleted", [&] { deleteClip(1); }, false, {"A", "C"}},
        {"a new map", [&] { form_->NewEmpty(); }, false, {}},
        {"another map opened", [&] { form_->OpenFile(path("other.kbm")); }, false, {"Other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        form_->NewEmpty();
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE(form_->ImportClip(path(name) + ".mid", 0, false, false));
        form_->Pages()->setCurrentIndex(1);
        selectClip(1);
        ASSERT_TRUE(form_->EditClip());
        const QString exported = form_->ExportedClipFile();

        c.Change();
        // Where the exported clip is no longer in any map, its file is already deleted by the time
        // the change returns.
        EXPECT_EQ(QFile::exists(exported), c.ReadBack);  // a forgotten clip's file goes
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The song is written after the pause so its modification time can be later than the
        // export's, and it is renamed "Edited" so the returned clip can be told apart.
        writeSong(exported, "Edited");  // the sequencer saves it, renamed
        EXPECT_EQ(form_->ReadBackEditedClip(), c.ReadBack);
        EXPECT_EQ(clipNames(map()), c.Clips);
        EXPECT_TRUE(prompts_.Errors.isEmpty()) << prompts_.Errors.join("\n").toStdString();
    }
}

}  // namespace
}  // namespace cadenzo
