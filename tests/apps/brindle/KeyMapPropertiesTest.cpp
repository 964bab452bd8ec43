// The key-map editor's track properties: the keyboard track's and each clip's, opened from the
// menus and the tool bar; what the dialog changes in a clip changes how the clip plays and marks
// the map changed, Cancel changes nothing. The tempo box sets the pace at which clips play.
// The editor runs on a simulated clock here, so that the captured times are exact.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "apps/brindle/BrindleContext.h"
#include "apps/brindle/KeyMapEdits.h"
#include "apps/brindle/KeyMapForm.h"
#include "apps/seqwidgets/MidiTimeEdit.h"
#include "apps/seqwidgets/TrackPropertyDlg.h"
#include "core/ByteStream.h"
#include "core/FileIO.h"
#include "live/KeyMap.h"
#include "platform/midi/CaptureDevice.h"
#include "seq/SimulatedDriver.h"
#include "seq/Track.h"
#include "tests/apps/FakePrompts.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

constexpr int Trigger = 'A';  // plays clip 0 untransposed

// One capture port that notes the simulated clock's time of each message.
TPlaySession::TPortBuilder capturePort(const QString& file) {
    return TPlaySession::Devices([file](const TMonotonicClock& clock) {
        std::vector<std::unique_ptr<TMidiDevice>> devices;
        devices.push_back(std::make_unique<TCaptureDevice>(file.toStdString(), clock));
        return devices;
    });
}

// "Riff": note 60 for an eighth, then note 64 a quarter later (768 ticks a quarter).
std::unique_ptr<TTrack> riff() {
    auto clip = std::make_unique<TTrack>(TMidiEnvironment::Default());
    clip->Append(new TStringEvent(3, "Riff", 0));
    clip->Append(test::NoteOn(0, 0, 60).release());
    clip->Append(test::NoteOff(384, 0, 60).release());
    clip->Append(test::NoteOn(768, 0, 64).release());
    clip->Append(test::NoteOff(1152, 0, 64).release());
    clip->Append(test::EndOfTrack(1152).release());
    clip->LinkNotes();
    return clip;
}

std::vector<uint8_t> chunkOf(const TTrack& track) {
    TByteWriter out;
    track.WriteChunk(out);
    return out.TakeBytes();
}

struct TNote {
    int64_t Us;
    int Key;
    bool operator==(const TNote&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TNote& n) {
    return out << n.Key << "@" << n.Us;
}

// The note-ons captured from the from-th on, with their times in microseconds after the first.
std::vector<TNote> noteOns(const QString& path, size_t from = 0) {
    std::vector<TNote> notes;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int64_t us;
        unsigned status, key, velocity;
        words >> us >> std::hex >> status >> key >> velocity;
        if ((status & 0xF0) == 0x90 && velocity > 0) notes.push_back({us, int(key)});
    }
    notes.erase(notes.begin(), notes.begin() + int(std::min(from, notes.size())));
    const int64_t first = notes.empty() ? 0 : notes.front().Us;
    for (TNote& note : notes)
        note.Us -= first;
    return notes;
}

// What a properties dialog showed when it opened.
struct TShown {
    QString Title, Page, Name;
};

class KeyMapPropertiesTest : public testing::Test {
protected:
    KeyMapPropertiesTest()
        : context_(capturePort(dir_.filePath("sent.txt")), TSessionClock::Simulated),
          form_(std::make_unique<TKeyMapForm>(context_, dir_.path())) {
        test::FakePromptsOf(*form_);
        form_->StartProgram = [](const QString&, const QStringList&) { return true; };
        form_->RunPropertiesDialog = [this](TTrackPropertyDlg& dialog) {
            shown_.push_back({dialog.windowTitle(),
                              dialog.PageControl().tabText(dialog.PageControl().currentIndex()),
                              dialog.NameEdit().text()});
            if (edit_) edit_(dialog);
            if (dialog.result() != QDialog::Accepted) dialog.reject();
            return dialog.result();
        };
        // A map as a file holds it: the trigger key and two clips.
        TKeyMap file;
        file.Press[Trigger] = KeyEntry(0, 0, 0, ketClipTrigger);
        file.ClipIndex[Trigger] = 0;
        file.AddClip(riff());
        file.AddClip(riff());
        file.Clip(1).Delete(0);  // the second clip has no name
        file.SaveKeyMap(path("riffs.kbm").toStdString());
        form_->Start(path("riffs.kbm"));
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }

    QString path(const char* name) const { return dir_.filePath(name); }
    TKeyMap& map() { return context_.Live.KeyMap; }
    void run(int ms) { context_.Live.Session.Driver().Run(ms); }
    void selectClip(int index) {
        form_->Pages()->setCurrentIndex(1);
        form_->ClipList()->setCurrentItem(form_->ClipList()->topLevelItem(index));
    }
    // A key held for ms milliseconds of the simulated clock: the notes it played.
    std::vector<TNote> play(int ms, Qt::Key key = Qt::Key_A) {
        const size_t before = noteOns(path("sent.txt")).size();
        QTest::keyPress(form_->centralWidget(), key);
        run(ms);
        QTest::keyRelease(form_->centralWidget(), key);
        return noteOns(path("sent.txt"), before);
    }

    QTemporaryDir dir_;
    TBrindleContext context_;
    std::unique_ptr<TKeyMapForm> form_;
    std::vector<TShown> shown_;
    std::function<void(TTrackPropertyDlg&)> edit_;
};

template <typename T>
T* withText(QWidget& dialog, const QString& text) {
    for (T* control : dialog.findChildren<T*>())
        if (control->text() == text) return control;
    return nullptr;
}

// The time entry beside a label ("Start Time", "EndTime").
TMidiTimeEdit* timeEdit(QWidget& dialog, const QString& label) {
    QLabel* found = withText<QLabel>(dialog, label);
    return found ? qobject_cast<TMidiTimeEdit*>(found->buddy()) : nullptr;
}

TEST_F(KeyMapPropertiesTest, EachCommandOpensTheDialogOfItsTrack) {
    const TShown keyboard{"Keyboard Track Properties", "Keyboard", ""};
    const TShown riffClip{"Keymap Track 0 Properties", "Real Time", "Riff"};
    const TShown unnamedClip{"Keymap Track 1 Properties", "Real Time", ""};
    struct {
        int page;  // 0 "MIDI Message", 1 "Tracks"
        int clip;  // selected on the Tracks page, -1 none
        const char* command;
        TShown expected;
    } cases[] = {
        {0, 0, "editKeyboardProperties", keyboard}, {1, 1, "editKeyboardProperties", keyboard},
        {0, 0, "editProperties", keyboard},         {1, -1, "editProperties", keyboard},
        {1, 0, "editProperties", riffClip},         {1, 1, "trackProperties", unnamedClip},
        {0, 0, "propertiesButton", keyboard},       {1, 0, "propertiesButton", riffClip},
    };
    for (const auto& c : cases) {
        shown_.clear();
        form_->ClipList()->clearSelection();
        if (c.clip >= 0) selectClip(c.clip);
        form_->Pages()->setCurrentIndex(c.page);
        if (QString(c.command) == "propertiesButton") {
            EXPECT_EQ(form_->PropertiesButton()->toolTip(),
                      c.page == 1 ? "Track properties" : "Keyboard properties");
            form_->PropertiesButton()->click();
        } else {
            ASSERT_TRUE(form_->Action(c.command)->isEnabled()) << c.command;
            form_->Action(c.command)->trigger();
        }
        ASSERT_EQ(shown_.size(), 1u) << c.command << " page " << c.page;
        EXPECT_EQ(shown_[0].Title, c.expected.Title) << c.command << " page " << c.page;
        EXPECT_EQ(shown_[0].Page, c.expected.Page) << c.command << " page " << c.page;
        EXPECT_EQ(shown_[0].Name, c.expected.Name) << c.command << " page " << c.page;
    }
    form_->ClipList()->clearSelection();
    EXPECT_FALSE(form_->Action("trackProperties")->isEnabled());
    EXPECT_FALSE(form_->Modified());
}

TEST_F(KeyMapPropertiesTest, ALoopSetInTheDialogRepeatsTheClipAndIsSaved) {
    // Unlooped, the held key plays each note once: 60 at once, 64 a quarter (500 ms) later.
    EXPECT_EQ(play(1600), (std::vector<TNote>{{0, 60}, {500'000, 64}}));

    edit_ = [](TTrackPropertyDlg& dialog) {
        withText<QCheckBox>(dialog, "Looping Enabled")->setChecked(true);
        timeEdit(dialog, "Start Time")->SetTime(0);
        timeEdit(dialog, "EndTime")->SetTime(768);  // the first note alone
        dialog.accept();
    };
    ASSERT_TRUE(form_->ClipProperties(0));
    EXPECT_TRUE(form_->Modified());
    EXPECT_TRUE(map().Clip(0).RealTime.LoopingEnabled);
    EXPECT_EQ(map().Clip(0).Name, "Riff");

    const std::vector<TNote> looped = play(1600);
    ASSERT_EQ(looped.size(), 4u);  // 60 every quarter, 64 never
    for (size_t i = 0; i < looped.size(); ++i) {
        EXPECT_EQ(looped[i].Key, 60);
        EXPECT_EQ(looped[i].Us, int64_t(i) * 500'000);
    }

    ASSERT_TRUE(form_->Save());
    EXPECT_FALSE(form_->Modified());
    TKeyMap saved;
    ASSERT_TRUE(saved.LoadKeyMap(path("riffs.kbm").toStdString()));
    EXPECT_TRUE(saved.Clip(0).RealTime.LoopingEnabled);
    EXPECT_EQ(saved.Clip(0).RealTime.LoopEnd, 768);
}

TEST_F(KeyMapPropertiesTest, TheTransposeReferenceChosenInTheDialogDecidesTheNotesPlayed) {
    // A note key plays the current clip transposed when "Transpose Enabled" is on.
    map().Press['Z'] = KeyEntry(0x90, 62, 100);
    map().ClipIndex['Z'] = 0;
    form_->Action("optionsTranspose")->trigger();
    edit_ = [](TTrackPropertyDlg& dialog) {
        withText<QRadioButton>(dialog, "Chromatic")->setChecked(true);
        QComboBox& base = dialog.BaseNoteBox();
        base.setCurrentIndex(base.findData(64));
        dialog.accept();
    };
    ASSERT_TRUE(form_->ClipProperties(0));
    EXPECT_EQ(map().Clip(0).RealTime.BaseNote, 64);
    // 62 pressed against the reference 64: two semitones down.
    EXPECT_EQ(play(600, Qt::Key_Z), (std::vector<TNote>{{0, 58}, {500'000, 62}}));
}

TEST_F(KeyMapPropertiesTest, CancelOrAnUnchangedOkLeavesTheClipAsItWas) {
    // A clip read from the map's file and one imported from a song at 96 ticks a quarter, with
    // a volume before its first note.
    auto song = riff();
    song->InsertSorted(test::Control(0, 0, 7, 90).release());
    song->RescaleTimes(768, 96);
    WriteFileAtomically(path("song.mid").toStdString(), ClipFileBytes(*song, 96));
    ASSERT_TRUE(form_->ImportClip(path("song.mid"), 0, false, false));
    ASSERT_TRUE(form_->Save());
    const std::function<void(TTrackPropertyDlg&)> ways[] = {
        [](TTrackPropertyDlg& dialog) {  // everything changed, then Cancel
            dialog.NameEdit().setText("Other");
            dialog.ChannelBox().setValue(9);
            dialog.ProgramBox().setValue(20);
            withText<QCheckBox>(dialog, "Looping Enabled")->setChecked(true);
            withText<QCheckBox>(dialog, "Syncronization Enabled")->setChecked(true);
            dialog.reject();
        },
        [](TTrackPropertyDlg& dialog) { dialog.accept(); },  // nothing changed
    };
    for (int clip : {0, 2})
        for (const auto& way : ways) {
            const std::vector<uint8_t> before = chunkOf(map().Clip(clip));
            edit_ = way;
            EXPECT_FALSE(form_->ClipProperties(clip)) << clip;
            EXPECT_EQ(chunkOf(map().Clip(clip)), before) << clip;
            EXPECT_FALSE(form_->Modified()) << clip;
        }
}

TEST_F(KeyMapPropertiesTest, TheTempoBoxSetsThePaceOfClipsAtOnceEvenWhileOneSounds) {
    // A quarter (768 ticks) apart: 1 s at 60 beats a minute.
    form_->TempoBox()->setValue(60);
    EXPECT_EQ(play(1200), (std::vector<TNote>{{0, 60}, {1'000'000, 64}}));
    form_->TempoBox()->setValue(120);
    EXPECT_EQ(play(700), (std::vector<TNote>{{0, 60}, {500'000, 64}}));

    // At 120 for 100 ms (153.6 ticks), then 614.4 ticks at 60 (800 ms).
    const size_t before = noteOns(path("sent.txt")).size();
    QTest::keyPress(form_->centralWidget(), Qt::Key_A);
    run(100);
    form_->TempoBox()->setValue(60);
    run(1000);
    QTest::keyRelease(form_->centralWidget(), Qt::Key_A);
    const std::vector<TNote> notes = noteOns(path("sent.txt"), before);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NEAR(double(notes[1].Us - notes[0].Us), 900'000, 2'000);

    // Borrowing the song for an import or a clip's properties keeps the tempo.
    edit_ = [](TTrackPropertyDlg& dialog) { dialog.reject(); };
    form_->ClipProperties(0);
    EXPECT_EQ(context_.Seq.TempoTrack().TempoValueAt(0), 1'000'000u);
}

TEST_F(KeyMapPropertiesTest, TheKeyboardPageSetsTheSwitchesTheOptionsMenuShows) {
    edit_ = [](TTrackPropertyDlg& dialog) {
        withText<QCheckBox>(dialog, "Transpose Enabled")->setChecked(true);
        withText<QCheckBox>(dialog, "Transpose Sync Enabled")->setChecked(true);
        withText<QCheckBox>(dialog, "Keyboard Channel Override")->setChecked(false);
        withText<QCheckBox>(dialog, "Keyboard Enabled")->setChecked(false);
        dialog.ChannelBox().setValue(6);
        dialog.accept();
    };
    form_->KeyboardProperties();
    EXPECT_TRUE(map().TransposeEnabled);
    EXPECT_TRUE(context_.Live.KeyboardPlayer.TransposeSync);
    EXPECT_FALSE(context_.Seq.KeyboardTrack().ChannelOverride);
    EXPECT_EQ(context_.Seq.KeyboardTrack().Channel, 5);
    EXPECT_FALSE(context_.Transport.KeyboardEnabled);
    for (const char* option : {"optionsTranspose", "optionsTransposeSync"})
        EXPECT_TRUE(form_->Action(option)->isChecked()) << option;
    for (const char* option : {"optionsChannelOverride", "optionsKeyboard"})
        EXPECT_FALSE(form_->Action(option)->isChecked()) << option;
    EXPECT_TRUE(play(600).empty());   // the keyboard is off
    EXPECT_FALSE(form_->Modified());  // nothing of the file changed

    // The keyboard track's channel survives a clip's properties (the song is lent and reset).
    edit_ = [](TTrackPropertyDlg& dialog) { dialog.reject(); };
    form_->ClipProperties(1);
    EXPECT_EQ(context_.Seq.KeyboardTrack().Channel, 5);
}

TEST_F(KeyMapPropertiesTest, EditTrackAndStripControlsWorkOnTheClipAsEdited) {
    map().Clip(0).InsertSorted(test::Control(0, 0, 7, 90).release());
    edit_ = [](TTrackPropertyDlg& dialog) {
        dialog.NameEdit().setText("Hook");
        dialog.accept();
    };
    ASSERT_TRUE(form_->ClipProperties(0));
    EXPECT_EQ(form_->ClipList()->topLevelItem(0)->text(1), "Hook");
    selectClip(0);
    ASSERT_TRUE(form_->EditClip());
    EXPECT_TRUE(form_->ExportedClipFile().endsWith("riffs Keymap Track 0 Hook.mid"));
    const int before = map().Clip(0).Count();
    form_->Action("trackStripControls")->trigger();
    EXPECT_EQ(map().Clip(0).Count(), before - 1);
}

}  // namespace
}  // namespace cadenzo
