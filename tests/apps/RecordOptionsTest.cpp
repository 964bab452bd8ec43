// The recording options in the main window: "Record Controls Enabled" in the Options menu and
// "Record Controls" in the options dialog drive the transport and are kept in the settings,
// as is the metronome's introduction.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/options/OptionsForm.h"
#include "platform/Clipboard.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"

namespace cadenzo {
namespace {

// One run of the program over a settings store that outlives it; its one port a capture file.
struct TProgram {
    TProgram(QSettings& store, const QString& folder)
        : context(test::CaptureOnly(folder + "/sent.txt"), {},
                  std::make_unique<TMemoryClipboard>()),
          form(context, store) {
        test::FakePromptsOf(form);
        form.Start();
    }
    TCadenzoContext context;
    TCadenzoForm form;
};

TEST(RecordOptions, TheMenuItemAndTheOptionsSwitchDriveTheTransportAndAreKept) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    {
        TProgram program(store, dir.path());
        TTransport& transport = *program.context.Transport;
        QAction* item = program.form.Action("optionsRecordControls");
        EXPECT_FALSE(transport.RecordControls);
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        EXPECT_TRUE(transport.RecordControls);
        TOptionsForm* dialog = program.form.OpenOptions(opKeyboard);
        auto* recordControls = dialog->findChild<QCheckBox*>("recordControls");
        auto* intro = dialog->findChild<QCheckBox*>("metronomeIntro");
        ASSERT_TRUE(recordControls && intro);
        EXPECT_TRUE(recordControls->isChecked());  // the dialog shows it

        recordControls->setChecked(false);
        intro->setChecked(true);
        ASSERT_TRUE(dialog->Apply());
        EXPECT_FALSE(transport.RecordControls);
        EXPECT_FALSE(item->isChecked());  // the menu agrees
        EXPECT_TRUE(transport.MetronomeIntro);

        item->trigger();
        EXPECT_TRUE(transport.RecordControls);
        program.form.close();
    }
    TProgram again(store, dir.path());
    EXPECT_TRUE(again.context.Transport->RecordControls);
    EXPECT_TRUE(again.form.Action("optionsRecordControls")->isChecked());
    EXPECT_TRUE(again.context.Transport->MetronomeIntro);
}

// Pressing Record with the introduction on says so until the song starts; Stop ends it.
TEST(RecordOptions, TheStatusBarSaysCountInWhileTheIntroductionPlays) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    TProgram program(store, dir.path());
    program.context.Transport->MetronomeIntro = true;
    program.form.Action("playRecord")->trigger();
    ASSERT_TRUE(program.context.Transport->CountingIn());
    EXPECT_EQ(program.form.statusBar()->currentMessage(), "Count-in...");
    program.form.Action("playStop")->trigger();
    EXPECT_FALSE(program.context.Transport->Recording);
    EXPECT_EQ(program.form.statusBar()->currentMessage(), "");
}

}  // namespace
}  // namespace cadenzo
