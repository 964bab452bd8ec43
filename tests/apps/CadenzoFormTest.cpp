#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/editors/ControlsPage.h"
#include "apps/cadenzo/editors/NotesPage.h"
#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/cadenzo/editors/TimeRuler.h"
#include "apps/cadenzo/events/EventGrid.h"
#include "apps/cadenzo/events/EventGridModel.h"
#include "apps/cadenzo/events/EventsPage.h"
#include "apps/cadenzo/measures/MeasureEdit.h"
#include "apps/cadenzo/measures/MeasuresPage.h"
#include "apps/cadenzo/tempo/SqTempoEdit.h"
#include "apps/cadenzo/tempo/TempoPage.h"
#include "apps/cadenzo/tracks/TrackControl.h"
#include "apps/cadenzo/tracks/TrackEditor.h"
#include "apps/cadenzo/tracks/TrackGridModel.h"
#include "apps/cadenzo/tracks/TracksPage.h"
#include "apps/cadenzo/xg/XGEditorState.h"
#include "apps/cadenzo/xg/XGEditors.h"
#include "apps/seqwidgets/MidiTimeEdit.h"
#include "core/FileIO.h"
#include "platform/midi/FluidSynthDevice.h"
#include "seq/ClipboardFormats.h"
#include "seq/Transport.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"
#include "tests/seq/Song.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

const std::string demoSong = std::string(CADENZO_DEMO_DIR) + "/demo-song.mid";

// A main window over a capture device, its settings in a folder of its own; the questions
// are answered by the test.
class CadenzoForm : public testing::Test {
protected:
    CadenzoForm()
        : store_(dir_.filePath("settings.ini"), QSettings::IniFormat),
          context_(test::CaptureOnly(dir_.filePath("sent.txt")), {},
                   std::make_unique<TMemoryClipboard>()),
          form_(context_, store_) {
        form_.ConfirmCantUndo = [this](int question, bool& skip) {
            cantUndoQuestions.push_back(question);
            return skip || goAhead;
        };
        form_.Start();
    }
    QString copyOfDemo(const QString& name) {
        const QString path = dir_.filePath(name);
        QFile::copy(QString::fromStdString(demoSong), path);
        return path;
    }
    // Changes the song as the musician does: a marker added to track 1 in the event list.
    void modify() {
        form_.EventsPage()->SetTrack(1);
        form_.EventsPage()->InsertEvent(std::make_unique<TStringEvent>(mtMarker, "Changed", 0));
        ASSERT_TRUE(context_.Seq->Modified);
    }
    // The Tracks page of a copy of the demo song (three tracks or more), shown.
    TTrackEditor& showTrackGrid(const QString& name) {
        EXPECT_TRUE(form_.OpenFile(copyOfDemo(name)));
        EXPECT_GE(context_.Seq->TrackCount(), 3);
        form_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
        EXPECT_TRUE(form_.ShowPage("tracks"));
        return form_.TracksPage()->Editor();
    }
    bool holdsTheChange() const {
        for (const TTrackEvent* e : context_.Seq->Track(1))
            if (const auto* text = dynamic_cast<const TStringEvent*>(e))
                if (text->Text == "Changed") return true;
        return false;
    }

    QTemporaryDir dir_;
    QSettings store_;
    TCadenzoContext context_;
    TCadenzoForm form_;
    test::TFakePrompts& prompts_ = test::FakePromptsOf(form_, TPrompts::Cancel);
    std::vector<int> cantUndoQuestions;
    bool goAhead = true;  // the answer to TCantUndoForm
};

TEST_F(CadenzoForm, AsksBeforeChangesAreLostAndOnlyCancelStops) {
    struct Case {
        TPrompts::TAnswer answer;
        QString saveName;  // for Yes on an untitled song; empty: the dialog is cancelled
        bool goesOn;
        bool saved;
    } cases[] = {
        {TPrompts::Yes, "", false, false},
        {TPrompts::Yes, "kept.mid", true, true},
        {TPrompts::No, "", true, false},
        {TPrompts::Cancel, "", false, false},
    };
    for (const Case& c : cases) {
        form_.NewSong();
        modify();
        EXPECT_TRUE(form_.isWindowModified());  // the caption's mark
        prompts_.Asked.clear();
        prompts_.YesNoCancel = {c.answer};
        const QString saveName = c.saveName.isEmpty() ? QString() : dir_.filePath(c.saveName);
        prompts_.SaveNames = {saveName};
        EXPECT_EQ(form_.AskToSave(), c.goesOn) << c.answer;
        ASSERT_GE(prompts_.Asked.size(), 1);
        EXPECT_EQ(prompts_.Asked[0], "question: Save changes to untitled file");
        EXPECT_EQ(QFile::exists(saveName), c.saved);
        if (c.saved) {
            EXPECT_EQ(form_.Caption(), "Cadenzo - kept.mid");
            EXPECT_FALSE(form_.isWindowModified());
        }
    }
    // With a name the question names the file; an unmodified song asks nothing.
    const QString path = copyOfDemo("named.mid");
    ASSERT_TRUE(form_.OpenFile(path));
    prompts_.Asked.clear();
    EXPECT_TRUE(form_.AskToSave());
    EXPECT_TRUE(prompts_.Asked.isEmpty());
    modify();
    prompts_.YesNoCancel = {TPrompts::Cancel};
    EXPECT_FALSE(form_.AskToSave());
    EXPECT_EQ(prompts_.Asked.back(), "question: Save changes to " + path);
}

TEST_F(CadenzoForm, NewIsCancelledWhenTheSaveDialogIsCancelled) {
    ASSERT_TRUE(form_.OpenFile(copyOfDemo("song.mid")));
    form_.NewSong();
    modify();
    prompts_.YesNoCancel = {TPrompts::Yes};
    prompts_.SaveNames = {QString()};
    form_.Action("fileNew")->trigger();
    EXPECT_TRUE(context_.Seq->Modified);  // the changed song is still there
    EXPECT_TRUE(holdsTheChange());
}

TEST_F(CadenzoForm, TitlesAndRecentFiles) {
    EXPECT_EQ(form_.windowTitle(), "Cadenzo - Untitled[*]");
    EXPECT_FALSE(form_.Action("fileReopen")->isVisible());  // nothing to reopen at first start
    const QString path = copyOfDemo("Tune.mid");
    ASSERT_TRUE(form_.OpenFile(path));
    EXPECT_EQ(form_.Caption(), "Cadenzo - Tune.mid");
    ASSERT_TRUE(form_.OpenFile(copyOfDemo("other.mid")));
    ASSERT_TRUE(form_.OpenFile(path));  // again: one entry, at the top
    EXPECT_EQ(form_.RecentFiles().Items().front(), path.toStdString());
    EXPECT_EQ(form_.RecentFiles().Items().size(), 2u);
    EXPECT_TRUE(form_.Action("fileReopen")->isVisible());

    // A file that cannot be read leaves a new song and says why.
    const QString broken = dir_.filePath("broken.mid");
    WriteFileAtomically(broken.toStdString(), {'M', 'T', 'h', 'd', 0, 0});
    EXPECT_FALSE(form_.OpenFile(broken));
    EXPECT_EQ(form_.Caption(), "Cadenzo - Untitled");
    ASSERT_EQ(prompts_.Errors.size(), 1);
    EXPECT_TRUE(prompts_.Errors[0].startsWith("Open: " + broken))
        << prompts_.Errors[0].toStdString();
}

TEST_F(CadenzoForm, ADamagedSongOffersToOpenWhatCanBeReadUntitledAndModified) {
    std::vector<uint8_t> bytes = ReadWholeFile(demoSong);
    bytes.resize(bytes.size() - 100);  // into the last track
    const QString damaged = dir_.filePath("damaged.mid");
    WriteFileAtomically(damaged.toStdString(), bytes);
    EXPECT_FALSE(form_.OpenFile(damaged));  // the offer declined: the error as before
    EXPECT_EQ(prompts_.Errors,
              QStringList{"Open: " + damaged + "\nRead Error [Open what can be read]"});

    prompts_.Errors.clear();
    prompts_.Offers = {true};
    ASSERT_TRUE(form_.OpenFile(damaged));
    EXPECT_EQ(form_.windowTitle(), "Cadenzo - Untitled[*]");
    EXPECT_TRUE(form_.Modified());
    EXPECT_TRUE(context_.Seq->Track(1).HasNotes());
    ASSERT_EQ(prompts_.Errors.size(), 2);
    EXPECT_TRUE(prompts_.Errors[1].startsWith("Open: Left out of " + damaged + ":\nTrack "))
        << prompts_.Errors[1].toStdString();
    // Saving asks where: the damaged file is not the song's.
    prompts_.SaveNames = {""};
    EXPECT_FALSE(form_.Save());
    EXPECT_EQ(prompts_.SaveTitles, QStringList{"Save As"});
    EXPECT_EQ(ReadWholeFile(damaged.toStdString()), bytes);
}

// The desktop's box: the offer is a button of its own beside Close.
// A column set or an XG set-up opened from the desktop goes where it belongs: into the track
// grid, or into the new song's XG set-up; neither is read as a song.
TEST_F(CadenzoForm, AColumnSetOrAnXGSetUpNamedAtStartIsLoadedWhereItBelongs) {
    std::vector<TTrackControl> columns = DefaultTrackControls();
    columns.pop_back();  // not the default set
    form_.TracksPage()->Editor().SetColumns(columns);
    const QString columnSet = dir_.filePath("narrow.tcs");
    form_.TracksPage()->Editor().SaveColumnSet(columnSet.toStdString());
    const QString setup = dir_.filePath("part3.SYX");
    WriteFileAtomically(setup.toStdString(),
                        std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 50, 0xF7});
    for (const QString& path : {columnSet, setup}) {
        SCOPED_TRACE(path.toStdString());
        QSettings store(dir_.filePath("other.ini"), QSettings::IniFormat);
        TCadenzoContext context(test::CaptureOnly(dir_.filePath("other.txt")), {},
                                std::make_unique<TMemoryClipboard>());
        TCadenzoForm form(context, store);
        const QStringList& errors = test::FakePromptsOf(form).Errors;
        form.Start(path);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        EXPECT_TRUE(context.Seq->FileName.empty());
        const bool isColumnSet = path == columnSet;
        EXPECT_EQ(form.TracksPage()->Editor().Columns() == columns, isColumnSet);
        EXPECT_EQ(form.XGEditors().State().Memory().GetValue(xtmultipart, 0x0B, 0, 2),
                  isColumnSet ? 100 : 50);
        context.Transport->Shutdown();
    }
}

TEST(QtPrompts, ShowErrorOfferingTellsWhichButtonWasClicked) {
    TQtPrompts prompts(nullptr);
    for (const bool take : {true, false}) {
        QTimer::singleShot(0, [take] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                if ((b->text() == "Open what can be read") == take) b->click();
        });
        EXPECT_EQ(prompts.ShowErrorOffering("Open", "Read Error", "Open what can be read"), take);
    }
}

TEST_F(CadenzoForm, ExportToFormat0WritesNothingForAFormat0Song) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    ASSERT_EQ(context_.Seq->Format, 1);
    const QString saveName = dir_.filePath("export.mid");
    prompts_.SaveNames = {saveName};
    form_.Action("fileExport0")->trigger();
    EXPECT_EQ(prompts_.SaveTitles, QStringList{"Export To Format 0"});
    const std::vector<uint8_t> exported = ReadWholeFile(saveName.toStdString());
    ASSERT_GT(exported.size(), 14u);
    EXPECT_EQ(exported[9], 0);  // the header's format

    // A format-0 song: refused with the reason before any file is chosen; the file that is
    // there keeps its bytes.
    form_.Action("fileConvert0")->trigger();
    ASSERT_EQ(context_.Seq->Format, 0);
    WriteFileAtomically(saveName.toStdString(), {'k', 'e', 'e', 'p'});
    prompts_.SaveTitles.clear();
    form_.Action("fileExport0")->trigger();
    EXPECT_TRUE(prompts_.SaveTitles.isEmpty());
    EXPECT_EQ(prompts_.Errors, QStringList{"Export To Format 0: The song is already format 0"});
    EXPECT_EQ(ReadWholeFile(saveName.toStdString()), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

// File > Render offers the song's name as a WAV file and writes the format of the name chosen;
// a name of no sound format is refused in words and nothing is written.
TEST_F(CadenzoForm, RendersTheSongToTheFormatOfTheNameChosen) {
    if (!QFile::exists(TFluidSynthDevice::DefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    test::TSong song;
    song.Tempo(0, 240).On(1).Note(0, 60, 480);
    const QString songPath = dir_.filePath("short.mid");
    WriteFileAtomically(songPath.toStdString(), song.Bytes());
    ASSERT_TRUE(form_.OpenFile(songPath));
    prompts_.SaveNames = {dir_.filePath("short.ogg"), dir_.filePath("short.mp3")};
    form_.Action("fileRender")->trigger();
    EXPECT_EQ(prompts_.Asked.last(),
              "save: Sound Files|wav,flac,ogg|" + dir_.filePath("short.wav"));
    const std::vector<uint8_t> ogg = ReadWholeFile(dir_.filePath("short.ogg").toStdString());
    ASSERT_GT(ogg.size(), 1000u);
    EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
    EXPECT_TRUE(prompts_.Errors.isEmpty()) << prompts_.Errors.join("\n").toStdString();

    form_.Action("fileRender")->trigger();
    EXPECT_EQ(prompts_.Errors, QStringList{"Render: \"" + dir_.filePath("short.mp3") +
                                           "\" names no sound file format; the name must end "
                                           "in .wav, .flac, .ogg"});
    EXPECT_FALSE(QFile::exists(dir_.filePath("short.mp3")));
}

TEST_F(CadenzoForm, AsksBeforeConvertingAndNoLeavesTheSong) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    goAhead = false;
    form_.Action("fileConvert0")->trigger();
    form_.Action("fileConvert1")->trigger();
    EXPECT_EQ(cantUndoQuestions, (std::vector<int>{0, 1}));
    EXPECT_EQ(context_.Seq->Format, 1);
    goAhead = true;
    form_.Action("fileConvert0")->trigger();
    EXPECT_EQ(context_.Seq->Format, 0);
}

TEST_F(CadenzoForm, WritesTheSettingsOnCloseEvenWhenTheCloseIsCancelled) {
    ASSERT_TRUE(form_.OpenFile(copyOfDemo("song.mid")));
    modify();
    prompts_.YesNoCancel = {TPrompts::Cancel};
    QCloseEvent close;
    QApplication::sendEvent(&form_, &close);
    EXPECT_FALSE(close.isAccepted());
    store_.sync();
    EXPECT_TRUE(store_.contains("Window State/Width"));
    // The window's place for this screen, where the next start opens it.
    store_.beginGroup("Cadenzo Window");
    EXPECT_EQ(store_.childKeys().size(), 1);
    store_.endGroup();
    EXPECT_EQ(store_.value("Recent Files/0").toString(), dir_.filePath("song.mid"));
}

TEST_F(CadenzoForm, ShowsThePlayStateTheUndoCaptionAndTheOutputs) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    EXPECT_EQ(form_.OutputStatusText(), "Closed");
    auto* stop = form_.findChild<QToolButton*>("stopButton");
    EXPECT_FALSE(stop->isEnabled());
    form_.Action("playPlay")->trigger();
    EXPECT_EQ(context_.Transport->PlayState(), psPlaying);
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(form_.OutputStatusText(), "Open");
    form_.Action("playPlay")->trigger();  // Space again: pause
    EXPECT_EQ(context_.Transport->PlayState(), psPaused);
    EXPECT_TRUE(form_.findChild<QToolButton*>("playButton")->isChecked());
    form_.Action("playStop")->trigger();
    EXPECT_EQ(context_.Transport->PlayState(), psStopped);
    EXPECT_FALSE(stop->isEnabled());

    form_.Action("playForward")->trigger();
    EXPECT_EQ(form_.PositionBox()->Time(), context_.Seq->EndOfSong());
    form_.Action("playRewind")->trigger();
    EXPECT_EQ(form_.PositionBox()->Time(), 0);

    EXPECT_EQ(form_.Action("editUndo")->text(), "&Undo");
    EXPECT_FALSE(form_.Action("editUndo")->isEnabled());
    context_.Seq->SetTrackString(context_.Seq->Track(1), tsTrackName, "Renamed");
    EXPECT_EQ(form_.Action("editUndo")->text(), "&Undo String Change");
    form_.Action("editUndo")->trigger();
    EXPECT_NE(context_.Seq->Track(1).Name, "Renamed");
}

// Redo takes back an Undo from the menu and from both of its keys, until a new edit is made.
TEST_F(CadenzoForm, RedoTakesBackUndoFromTheMenuAndBothKeysUntilANewEdit) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    QAction* redo = form_.Action("editRedo");
    EXPECT_EQ(redo->text(), "&Redo");
    EXPECT_FALSE(redo->isEnabled());
    TTrack& track = context_.Seq->Track(1);
    const std::string name = track.Name;
    context_.Seq->SetTrackString(track, tsTrackName, "Renamed");
    const std::vector<uint8_t> renamed = context_.Seq->SaveBytes();
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
        form_.Action("editUndo")->trigger();
        EXPECT_EQ(track.Name, name);
        EXPECT_EQ(redo->text(), "&Redo String Change");
        ASSERT_TRUE(redo->isEnabled());
        QTest::keyClick(&form_, key.key(), key.keyboardModifiers());
        EXPECT_EQ(track.Name, "Renamed");
        EXPECT_EQ(context_.Seq->SaveBytes(), renamed);
        EXPECT_FALSE(redo->isEnabled());
    }
    form_.Action("editUndo")->trigger();
    context_.Seq->SetTrackString(track, tsTrackName, "Other");
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(redo->text(), "&Redo");
}

TEST_F(CadenzoForm, AnotherTrackOpensAtItsFirstEvent) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    TEventsPage& page = *form_.EventsPage();
    page.SetTrack(1);
    TEventGrid& grid = page.Grid();
    grid.selectRow(grid.model()->rowCount() - 1);
    ASSERT_GT(grid.currentIndex().row(), 0);
    page.SetTrack(2);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    page.Grid().Rebuild();  // the same track keeps its place
    grid.selectRow(3);
    page.Grid().Rebuild();
    EXPECT_EQ(grid.currentIndex().row(), 3);
}

TEST_F(CadenzoForm, SaysWhyNothingPlaysWhenThePortsCannotOpen) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    context_.Transport->TakePorts = [] { return false; };
    form_.Action("playPlay")->trigger();
    EXPECT_EQ(context_.Transport->PlayState(), psStopped);
    ASSERT_EQ(prompts_.Errors.size(), 1);
    EXPECT_TRUE(prompts_.Errors[0].startsWith("Cadenzo: The output ports could not be opened"));
}

TEST_F(CadenzoForm, TheToolButtonsShowThePlayStateNeverOnlyTheLastClick) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    auto* play = form_.findChild<QToolButton*>("playButton");
    auto* record = form_.findChild<QToolButton*>("recordButton");
    auto* loop = form_.findChild<QToolButton*>("loopButton");
    // Nothing starts while the ports cannot be opened: every button stays up, and the reason is
    // told once in a message, then in the status bar.
    context_.Transport->TakePorts = [] { return false; };
    prompts_.Errors.clear();
    for (QToolButton* button : {play, record, loop}) {
        button->click();
        EXPECT_EQ(context_.Transport->PlayState(), psStopped);
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
    }
    EXPECT_EQ(prompts_.Errors.size(), 1);
    EXPECT_TRUE(form_.statusBar()->currentMessage().startsWith("The output ports could not"));
    EXPECT_FALSE(context_.Transport->Recording);

    // With the ports: Record and Loop are down while they run, and up again after Stop.
    context_.Transport->TakePorts = nullptr;
    record->click();
    EXPECT_TRUE(context_.Transport->Recording);
    EXPECT_TRUE(record->isChecked());
    form_.Action("playStop")->trigger();
    EXPECT_FALSE(record->isChecked());
    loop->click();
    EXPECT_EQ(context_.Transport->PlayState(), psLive);
    EXPECT_TRUE(loop->isChecked());
    loop->click();
    EXPECT_EQ(context_.Transport->PlayState(), psStopped);
    EXPECT_FALSE(loop->isChecked());

    // Pure mode has no loop: its button cannot be pressed either.
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong), true));
    EXPECT_FALSE(loop->isEnabled());
    loop->click();
    EXPECT_FALSE(loop->isChecked());
    EXPECT_EQ(context_.Transport->PlayState(), psStopped);
}

// The built-in synthesizer cannot play here (its SoundFont is missing): the other port plays
// on, or nothing plays when there is none; either way the musician is told once what is wrong
// and the status says it.
TEST(CadenzoFormPorts, AnUnavailableSynthesizerIsToldOnceAndKeepsNoOtherPortFromPlaying) {
    for (const bool withCapture : {true, false}) {
        SCOPED_TRACE(withCapture);
        QTemporaryDir dir;
        QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
        TOutputDeviceOptions devices;
        devices.SoundFont = dir.filePath("missing.sf2").toStdString();
        devices.SynthesizerAudio = false;
        devices.SystemPorts = false;
        if (withCapture) devices.CaptureFile = dir.filePath("sent.txt").toStdString();
        TCadenzoContext context(devices, {}, std::make_unique<TMemoryClipboard>());
        TCadenzoForm form(context, store);
        const QStringList& errors = test::FakePromptsOf(form).Errors;
        form.Start(QString::fromStdString(demoSong));
        for (int play = 0; play < 2; ++play) {
            form.Action("playPlay")->trigger();
            EXPECT_EQ(context.Transport->PlayState(), withCapture ? psPlaying : psStopped);
            form.Action("playStop")->trigger();
        }
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("Cadenzo: Cadenzo Synthesizer cannot play: the SoundFont"))
            << errors[0].toStdString();
        EXPECT_NE(errors[0].indexOf(withCapture ? "The other output ports play without it."
                                                : "Nothing plays."),
                  -1);
        EXPECT_EQ(form.OutputStatusText(), withCapture ? "Open" : "Error");
        context.Transport->Shutdown();
    }
}

TEST_F(CadenzoForm, SpacePlaysButStepsThePositionBoxThatHasTheFocus) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    form_.show();
    QApplication::setActiveWindow(&form_);
    QWidget* buttons = form_.PositionBox()->Buttons();
    buttons->setFocus();
    QTest::keyClick(buttons, Qt::Key_Space);
    EXPECT_EQ(context_.Transport->PlayState(), psStopped);
    EXPECT_GT(form_.PositionBox()->Time(), 0);  // stepped up instead
    form_.EventsPage()->Grid().setFocus();
    QTest::keyClick(&form_.EventsPage()->Grid(), Qt::Key_Space);
    EXPECT_EQ(context_.Transport->PlayState(), psPlaying);
    context_.Transport->Stop();
}

TEST_F(CadenzoForm, TheHelpWindowClosesOnEscAndCtrlWAndGoesWithTheProgram) {
    form_.show();
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        form_.Action("helpContents")->trigger();
        QPointer<QWidget> help = form_.HelpWindow();
        ASSERT_TRUE(help);
        QApplication::setActiveWindow(help);
        QTest::keySequence(help, keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !help; }, 2000)) << keys.toString().toStdString();
        EXPECT_TRUE(form_.isVisible());
    }
    // Exit (Ctrl+Q, in the help window too) ends the program: the help window goes with the
    // main window instead of keeping the application's event loop running.
    for (const bool fromHelp : {false, true}) {
        form_.show();
        QPointer<QWidget> help;
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        QTimer::singleShot(0, &form_, [&] {
            form_.Action("helpContents")->trigger();
            help = form_.HelpWindow();
            QWidget* front = fromHelp ? help.data() : &form_;
            QApplication::setActiveWindow(front);
            QTest::keySequence(front, QKeySequence(Qt::CTRL | Qt::Key_Q));
        });
        // Should the program not end, the loop is left without closing any window.
        QTimer neverEnded;
        neverEnded.setSingleShot(true);
        QObject::connect(&neverEnded, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        neverEnded.start(5000);
        EXPECT_EQ(QApplication::exec(), 0) << fromHelp;
        EXPECT_EQ(lastClosed.count(), 1) << fromHelp;
        EXPECT_FALSE(form_.isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !help; }, 2000)) << fromHelp;
    }
}

TEST_F(CadenzoForm, TheTrackChooserAndTheEventListShowATextTheSameWay) {
    // "Stürmisch" as an older program wrote it: in Latin-1.
    test::TSong song;
    song.On(1).Name("St\xFCrmisch").Note(0, 60, 480);
    const QString path = dir_.filePath("mahler.mid");
    WriteFileAtomically(path.toStdString(), song.Bytes());
    ASSERT_TRUE(form_.OpenFile(path));

    const QString name = QString::fromUtf8("St\xC3\xBCrmisch");
    auto* chooser = form_.findChild<QComboBox*>("trackChooser");
    ASSERT_GE(chooser->count(), 2);
    EXPECT_TRUE(chooser->itemText(1).startsWith("1 - " + name))
        << chooser->itemText(1).toStdString();
    chooser->setCurrentIndex(1);
    const TEventGridModel& model = form_.EventsPage()->Grid().Model();
    ASSERT_GT(model.ShownCount(), 0);
    ASSERT_TRUE(model.EventAt(0)->IsMeta());
    EXPECT_EQ(model.data(model.index(0, TEventGridModel::colData), Qt::DisplayRole).toString(),
              name);
    // Shown decoded, kept as read: saving writes the same bytes.
    ASSERT_TRUE(form_.Save());
    const std::string latin1 = "St\xFCrmisch";
    const std::vector<uint8_t> saved = ReadWholeFile(path.toStdString());
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(latin1), std::string::npos);
}

// The Edit menu's common commands act on the Measures page's selection; the Tempo page has none.
TEST_F(CadenzoForm, EditCommandsWorkOnTheMeasuresPageAndAreOffOnTheTempoPage) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    ASSERT_TRUE(form_.ShowPage("Measures"));
    TMeasureEdit& grid = form_.MeasuresPage()->Editor();
    grid.Select({0, 1, 1, 1});  // measures 1 and 2 of track 1
    for (const char* name : {"editCut", "editCopy", "editDelete", "editSelectAll"})
        EXPECT_TRUE(form_.Action(name)->isEnabled()) << name;
    form_.Action("editCopy")->trigger();

    ASSERT_TRUE(form_.ShowPage("Tempo"));
    for (const char* name : {"editCut", "editCopy", "editPaste", "editDelete", "editSelectAll"})
        EXPECT_FALSE(form_.Action(name)->isEnabled()) << name;

    ASSERT_TRUE(form_.ShowPage("Measures"));
    ASSERT_TRUE(form_.Action("editPaste")->isEnabled());
    const int steps = context_.Seq->UndoCount();
    grid.Select({4, 1, 4, 1});
    form_.Action("editPaste")->trigger();
    EXPECT_EQ(context_.Seq->UndoCount(), steps + 1);
    EXPECT_EQ(context_.Seq->UndoCaption(), "&Undo Paste Replace Measures");  // the page's type
}

// Properties on the Measures page opens the dialog of the current row's track; the conductor's
// row opens none, as "Track Properties..." opens none for the conductor.
TEST_F(CadenzoForm, PropertiesOnTheMeasuresPageConductorRowOpensNoDialog) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    ASSERT_TRUE(form_.ShowPage("Measures"));
    TMeasureEdit& grid = form_.MeasuresPage()->Editor();
    QStringList opened;
    for (int row : {0, 1}) {
        grid.Select({0, 0, row, row});
        QTimer::singleShot(0, [&opened] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << dialog->windowTitle();
                dialog->reject();
            }
        });
        form_.MeasuresPage()->Run(TEditCommand::Properties);  // as the Edit menu runs it
        QCoreApplication::processEvents();
        EXPECT_EQ(form_.MeasuresPage()->CanRun(TEditCommand::Properties), row > 0);
    }
    EXPECT_EQ(opened, QStringList{"Track Properties"});
}

// The sequence keeps the view mode of the page in front; walking through the pages of an
// opened song changes nothing in it.
TEST_F(CadenzoForm, TheViewModeFollowsThePageInFrontAndAPageChangeEditsNothing) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    const struct {
        const char* page;
        TViewMode mode;
    } pages[] = {{"tracks", vmTrackList}, {"tempo", vmTempo},       {"measures", vmMeasures},
                 {"notes", vmNotes},      {"controls", vmControls}, {"sysex", vmSysEx},
                 {"events", vmEventList}, {"controls", vmControls}, {"notes", vmNotes}};
    for (const auto& [page, mode] : pages) {
        ASSERT_TRUE(form_.ShowPage(page));
        EXPECT_EQ(context_.Seq->ViewMode(), mode) << page;
        EXPECT_EQ(context_.Seq->UserViewMode, mode) << page;
    }
    EXPECT_EQ(context_.Seq->UndoCount(), 0);
    EXPECT_FALSE(form_.Modified());
}

TEST_F(CadenzoForm, PureModeShowsOnlyTheEventsPage) {
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong), true));
    QTabWidget* pages = form_.Pages();
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->isTabVisible(i), pages->tabText(i) == "Events") << i;
    EXPECT_FALSE(form_.Action("playLoop")->isEnabled());
    EXPECT_FALSE(form_.Action("playLoopSelected")->isEnabled());
    ASSERT_TRUE(form_.OpenFile(QString::fromStdString(demoSong)));
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_TRUE(form_.Action("playLoopSelected")->isEnabled());
}

// Coming back to the sequencer takes the ports again, also when another program asked for them
// while the sequencer was in front (the key-map editor started from the Tools menu does).
TEST_F(CadenzoForm, ComingBackTakesThePortsEvenAfterAnotherProgramAskedForThem) {
    ASSERT_TRUE(context_.Live.Sharing.AcquirePorts(false));
    ASSERT_TRUE(context_.Live.Sharing.ReleasePorts());  // as answering the other program does
    EXPECT_EQ(form_.OutputStatusText(), "Closed");
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(context_.Outputs.IsOpen());
    EXPECT_EQ(form_.OutputStatusText(), "Open");
}

// A song opens on its first track with notes on every page, whichever track the song before
// showed; a new song on its one track.
TEST_F(CadenzoForm, ASongOpensOnItsFirstTrackWithNotes) {
    TMidiSeq written;
    test::TSong song(480);
    song.On(1).Name("Setup").Control(0, 7, 100).On(2).Channel(1).Note(0, 60, 480);
    song.LoadInto(written);
    const QString path = dir_.filePath("second.mid");
    written.SaveFile(path.toStdString());
    form_.findChild<QComboBox*>("trackChooser")->setCurrentIndex(0);
    ASSERT_TRUE(form_.OpenFile(path));
    EXPECT_EQ(form_.NotesPage()->NoteEdit().TrackIndex(), 2);
    EXPECT_EQ(form_.ControlsPage()->Editor().TrackIndex(), 2);
    EXPECT_EQ(form_.EventsPage()->TrackIndex(), 2);
    EXPECT_EQ(context_.Transport->CurrentTrack(), 2);

    form_.findChild<QComboBox*>("trackChooser")->setCurrentIndex(0);
    form_.NewSong();
    EXPECT_EQ(form_.NotesPage()->NoteEdit().TrackIndex(), 1);
}

// Edit > Select All selects every event the page shows of the track: every note on the Notes
// page, every controller event on the Controls page; Select Row stays with the row.
TEST_F(CadenzoForm, SelectAllOnTheNotesAndControlsPagesSelectsEveryEventShown) {
    TMidiSeq written;
    test::TSong song(480);
    song.On(1).Note(0, 60, 240).Note(480, 64, 240).Note(960, 67, 240);
    song.Control(600, 7, 90).Control(700, 10, 30).Bend(800, 9000);
    song.LoadInto(written);
    const QString path = dir_.filePath("all.mid");
    written.SaveFile(path.toStdString());
    ASSERT_TRUE(form_.OpenFile(path));
    form_.findChild<QComboBox*>("trackChooser")->setCurrentIndex(1);
    const TTrack& track = context_.Seq->Track(1);
    auto selected = [&](auto which) {
        int count = 0;
        for (const TTrackEvent* e : track)
            if (which(*e)) count += e->IsSelected() ? 1 : 0;
        return count;
    };
    auto isNote = [](const TTrackEvent& e) { return e.IsNoteOn(); };
    auto isControl = [](const TTrackEvent& e) {
        return (e.Status & 0xF0) == 0xB0 || (e.Status & 0xF0) == 0xE0;
    };
    ASSERT_TRUE(form_.ShowPage("notes"));
    form_.Action("editSelectAll")->trigger();
    EXPECT_EQ(selected(isNote), 3);
    ASSERT_TRUE(form_.ShowPage("controls"));
    form_.Action("editSelectAll")->trigger();
    EXPECT_EQ(selected(isControl), 3);
    EXPECT_EQ(selected(isNote), 0);
}

// The rulers over the Notes, Controls and Tempo pages follow their page's time axis, and a
// click on one moves the play position there.
TEST_F(CadenzoForm, AClickOnThePagesRulersMovesThePlayPosition) {
    ASSERT_TRUE(form_.OpenFile(copyOfDemo("song.mid")));
    form_.show();
    struct TCase {
        const char* Page;
        TSqTimeControl* View;
        TTimeRuler* Ruler;
    };
    auto* tempo = form_.findChild<TTempoPage*>();
    ASSERT_NE(tempo, nullptr);
    const std::vector<TCase> cases{
        {"notes", &form_.NotesPage()->NoteEdit(), &form_.NotesPage()->Ruler()},
        {"controls", &form_.ControlsPage()->Editor(), &form_.ControlsPage()->Ruler()},
        {"tempo", &tempo->TempoEdit(), &tempo->Ruler()},
    };
    int32_t tick = 960;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        ASSERT_TRUE(form_.ShowPage(c.Page));
        QApplication::processEvents();
        c.View->SetZoomShift(2);
        c.View->SetOrigin(480);
        EXPECT_EQ(c.Ruler->Origin(), 480);
        EXPECT_EQ(c.Ruler->LeftMargin(), c.View->LeftMargin());
        QTest::mouseClick(c.Ruler, Qt::LeftButton, {}, QPoint(c.Ruler->XOf(tick), 5));
        EXPECT_EQ(context_.Transport->Position(), tick);
        tick += 480;
    }
}

TEST_F(CadenzoForm, AClickOnARowOfTheTrackGridMakesItsTrackTheCurrentTrack) {
    TTrackEditor& grid = showTrackGrid("rows.mid");
    int nameColumn = 0;
    while (grid.Model().Column(nameColumn).ControlType != tcname)
        ++nameColumn;
    const QRect cell = grid.visualRect(grid.Model().index(2, nameColumn));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form_.findChild<QComboBox*>("trackChooser")->currentIndex(), 2);
    EXPECT_EQ(form_.EventsPage()->TrackIndex(), 2);
    EXPECT_EQ(context_.Transport->CurrentTrack(), 2);
}

// A Solo cell plays its row's track alone (making it the current track) as Play > Solo does;
// the menu and the cells follow one another and the current track.
TEST_F(CadenzoForm, TheTrackGridsSoloColumnPlaysItsTrackAlone) {
    TTrackEditor& grid = showTrackGrid("solo.mid");
    std::vector<TTrackControl> columns = grid.Columns();
    const int solo = static_cast<int>(columns.size());
    columns.push_back({dtOnOff, solo, tcsolo, 0, "Solo", 0});
    grid.SetColumns(columns);
    const auto soloed = [&] {
        QStringList rows;
        for (int row = 1; row < grid.Model().rowCount(); ++row)
            if (grid.Model().index(row, solo).data().toString() == "Soloed")
                rows << QString::number(row);
        return rows.join(' ');
    };
    const auto click = [&](int row) {
        const QRect cell = grid.visualRect(grid.Model().index(row, solo));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };
    TTransport& transport = *context_.Transport;
    click(2);
    EXPECT_EQ(transport.PlayMode(), pmSolo);
    EXPECT_EQ(transport.CurrentTrack(), 2);
    EXPECT_EQ(form_.findChild<QComboBox*>("trackChooser")->currentIndex(), 2);
    EXPECT_TRUE(form_.Action("playSolo")->isChecked());
    EXPECT_EQ(soloed(), "2");

    form_.findChild<QComboBox*>("trackChooser")->setCurrentIndex(1);
    EXPECT_EQ(soloed(), "1");
    form_.Action("playSolo")->trigger();
    EXPECT_EQ(transport.PlayMode(), pmNormal);
    EXPECT_EQ(soloed(), "");
    form_.Action("playSolo")->trigger();
    EXPECT_EQ(soloed(), "1");
    click(1);
    EXPECT_EQ(transport.PlayMode(), pmNormal);
    EXPECT_FALSE(form_.Action("playSolo")->isChecked());
    EXPECT_EQ(soloed(), "");
}

}  // namespace
}  // namespace cadenzo
